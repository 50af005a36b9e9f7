// The general detail window: a header with the general's name, level and
// nation, a left column with his big portrait or the equip or forge panel of
// a picked equipment slot, and four tabs (equipment and official rank,
// skills, training, troops) over a page area. In preview mode it shows the
// table maxima of a general the player may not own and no development
// button. The window and its pages never change the player model: they send
// through GeneralInfoManager and redraw from the records it hands them.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "model/GeneralInfoManager.h"
#include "widgets/CommonUtils.h"

enum TrainButtonTab : int {
    TrainButtonTab_Equipment = 0,
    TrainButtonTab_Skills = 1,
    TrainButtonTab_Training = 2,
    TrainButtonTab_Troops = 3,
};

enum LEFT_SECTION_INDEX : int {
    LEFT_SECTION_PORTRAIT = 0,
    LEFT_SECTION_EQUIP = 1,
    LEFT_SECTION_EXCHANGE = 2,
};

class TrainRadioButton : public engine::Node {
public:
    static constexpr const char* kUnselectedNotification = "TrainRadioButton_Unselected";
    // The base name of a tab's title pictures ("_bai.png" white, "_hui.png" grey).
    static const char* titleBase(TrainButtonTab tab);

    static TrainRadioButton* create(TrainButtonTab tab, int touchPriority, std::function<void(TrainButtonTab)> handler);
    const char* getDescriptionClass() const override { return "TrainRadioButton"; }
    void onEnter() override;
    void onExit() override;

    // Every tab turns grey, then this one white with its backing.
    void selected();
    void unselected();

    bool isSelected() const { return backing_->isVisible(); }
    TrainButtonTab getTab() const { return tab_; }
    CommonUtils::ButtonNode* getButton() const { return button_; }

private:
    bool initWith(TrainButtonTab tab, int touchPriority, std::function<void(TrainButtonTab)> handler);
    void released();

    TrainButtonTab tab_ = TrainButtonTab_Equipment;
    CommonUtils::ButtonNode* button_ = nullptr;
    engine::Sprite* backing_ = nullptr;
    engine::Sprite* white_ = nullptr;
    engine::Sprite* grey_ = nullptr;
    std::function<void(TrainButtonTab)> handler_;
};

class TrainLeftSectionView : public engine::Node, public GeneralInfoDelegate {
public:
    static constexpr const char* kSlotSelectedNotification = "EquipInformationEquipSelected";
    static constexpr const char* kExchangeEndNotification = "ExchangeAnimateEnd";
    static constexpr float kFlipHalf = 0.16f;

    static TrainLeftSectionView* create(int generalId, int priority, bool preview);
    const char* getDescriptionClass() const override { return "TrainLeftSectionView"; }
    void onEnter() override;
    void onExit() override;
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override;

    // Switches to an index, flipping when the animate flag is set.
    void switchTo(LEFT_SECTION_INDEX index, engine::Ref* object);
    // Builds the content of the current index.
    void switchTo(engine::Ref* object);
    // A slot was picked on the equipment page.
    void setEquipPageIndex(int slot);
    // The forge ended: back to the equip panel of the remembered slot.
    void exchangeAnimateEnd();
    virtual LEFT_SECTION_INDEX getCurrentIndex() const { return index_; }

    engine::Node* getContent() const { return content_; }
    bool isAnimating() const { return animate_; }

private:
    bool initWith(int generalId, int priority, bool preview);
    // A flip's end: gives back the touch hold the flip took.
    void playEnd();

    int generalId_ = 0;
    int priority_ = 0;
    bool preview_ = false;
    LEFT_SECTION_INDEX index_ = LEFT_SECTION_PORTRAIT;
    int slot_ = -1;
    int forgedItem_ = 0;
    bool animate_ = false;
    engine::Node* content_ = nullptr;
    int flipHolds_ = 0;  // touch holds of the flips under way
};

class CLayerTrainSecPage : public engine::Layer, public GeneralInfoDelegate {
public:
    // The argument: [0] general id, [1] the opener's value (its own priority
    // minus 100), optionally [2] preview. Anything but an array fails.
    static engine::Layer* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerTrainSecPage"; }

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override;

    void switchToPage(TrainButtonTab tab);
    void close();

    int getGeneralId() const { return generalId_; }
    int getWindowPriority() const { return windowPriority_; }
    int getControlPriority() const { return controlPriority_; }
    bool isPreview() const { return preview_; }
    engine::Node* getPageArea() const { return pageArea_; }
    TrainLeftSectionView* getLeftColumn() const { return left_; }
    TrainRadioButton* getTab(TrainButtonTab tab) const { return tabs_[tab]; }
    engine::LabelTTF* getNameLabel() const { return name_; }
    engine::LabelTTF* getLevelLabel() const { return level_; }
    CommonUtils::ButtonNode* getBackButton() const { return back_; }

private:
    bool initWith(int generalId, int windowPriority, int controlPriority, bool preview);

    int generalId_ = 0;
    int windowPriority_ = 0;
    int controlPriority_ = 0;
    bool preview_ = false;
    engine::Node* pageArea_ = nullptr;
    TrainLeftSectionView* left_ = nullptr;
    TrainRadioButton* tabs_[4] = {};
    engine::LabelTTF* name_ = nullptr;
    engine::LabelTTF* level_ = nullptr;
    CommonUtils::ButtonNode* back_ = nullptr;
};
