// The recruiting screen: one panel per draw kind (the third only for VIP
// levels whose row opens it) with prices, free draws and their count-downs,
// the ten-draw discount of kind 2 and the draw buttons. Draws go through the
// recruiting model; refusals show a one-line message, successes open the draw
// show, whose "again" button draws once more through the same panel.
#pragma once

#include <string>

#include "engine/engine.h"
#include "model/QuestManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

// "免费次数" and the remaining / allowed free draws.
class QuestTextFreeCount : public engine::Node {
public:
    static QuestTextFreeCount* create();
    const char* getDescriptionClass() const override { return "QuestTextFreeCount"; }
    void setString(int left, int max);
    engine::LabelTTF* getValueLabel() const { return value_; }

private:
    bool initWidget();
    engine::LabelTTF* caption_ = nullptr;
    engine::LabelTTF* value_ = nullptr;
};

// The time to the next free draw and "后免费", or one text in their place.
class QuestTextFreeTime : public engine::Node {
public:
    static QuestTextFreeTime* create();
    const char* getDescriptionClass() const override { return "QuestTextFreeTime"; }
    void setString(int seconds);
    void setString(const std::string& text);
    engine::LabelTTF* getTimeLabel() const { return time_; }
    engine::LabelTTF* getCaptionLabel() const { return caption_; }

private:
    bool initWidget();
    engine::LabelTTF* time_ = nullptr;
    engine::LabelTTF* caption_ = nullptr;
};

class QuestSelectPanel : public engine::Node {
public:
    static constexpr float kWidth = 351.f;
    static constexpr float kHeight = 519.f;
    static constexpr int kCardPriority = static_cast<int>(0xC0000002);

    const char* getDescriptionClass() const override { return "QuestSelectPanel"; }
    void onEnter() override;
    void onExit() override;

    virtual bool init(engine::Ref* argument, int priority);
    using engine::Node::init;
    virtual void initWithUI();
    virtual void decorate() = 0;
    virtual void upDataTimeTitle(float) {}
    virtual void avatarList(QuestType kind);
    virtual void ButtonSelect(engine::Ref* sender, engine::ControlEvent event);
    virtual void postSelect(engine::Ref* value);
    virtual void select1() = 0;
    virtual void select10() = 0;

    QuestType getKind() const { return kind_; }
    const QuestInfo* getInfo() const { return QuestManager::Self()->getQuestInfo(kind_); }
    engine::Node* getPreviewRow() const { return previewRow_; }
    engine::ControlButton* getButton1() const { return button1_; }
    engine::ControlButton* getButton10() const { return button10_; }
    engine::Sprite* getButton10Text() const { return button10Text_; }
    engine::LabelTTF* getPriceLabel1() const { return price1_; }
    engine::LabelTTF* getPriceLabel2() const { return price2_; }
    engine::LabelBMFont* getCounterLabel() const { return counter_; }
    QuestTextFreeCount* getFreeCount() const { return freeCount_; }
    QuestTextFreeTime* getFreeTime() const { return freeTime_; }
    engine::Sprite* getHint() const { return hint_; }
    engine::Sprite* getHint2() const { return hint2_; }
    engine::LabelTTF* getCountDownLabel() const { return countDown_; }
    engine::Layer* getPanelLayer() const { return layer_; }

protected:
    // A point given from the panel's top-left, seen from its centre.
    static engine::Vec2 at(float x, float y);
    engine::ControlButton* makeButton(const std::string& normal, const std::string& pressed, const std::string& text,
                                      const engine::Size& size, const engine::Vec2& place, int tag);
    void setBackground(const std::string& frame);
    // Runs the time titles now, every second and on "QuestFreeInfoUpData".
    void startTimeTitles();
    // The free-draw titles of panels 1 and 2; `countDownWhenUsedUp`: with no
    // free draws left, count down to the next free time instead of the daily text.
    void freeTitles(bool countDownWhenUsedUp);
    void draw(bool ten, const std::string& money);
    void answered(bool ten, QuestError error, const QuestInfo* info, const std::vector<_ItemInfo>& items);
    // The refusal text of a code; null for a code the panel shows nothing for.
    const char* refusalText(bool ten, QuestError error) const;
    // After a successful draw, before the show opens.
    virtual void drawn(bool ten, const QuestInfo& info);

    int priority_ = 0;
    int controlPriority_ = 0;
    QuestType kind_ = QuestType_Money;
    engine::Layer* layer_ = nullptr;
    engine::Sprite* background_ = nullptr;
    engine::Node* previewRow_ = nullptr;
    engine::ControlButton* button1_ = nullptr;
    engine::ControlButton* button10_ = nullptr;
    engine::Sprite* button10Text_ = nullptr;
    engine::LabelTTF* price1_ = nullptr;
    engine::LabelTTF* price2_ = nullptr;
    engine::LabelTTF* countDown_ = nullptr;
    engine::LabelBMFont* counter_ = nullptr;
    QuestTextFreeCount* freeCount_ = nullptr;
    QuestTextFreeTime* freeTime_ = nullptr;
    engine::Sprite* hint_ = nullptr;
    engine::Sprite* hint2_ = nullptr;
    bool timed_ = false;
};

class QuestSelectPanel_1 : public QuestSelectPanel {
public:
    static QuestSelectPanel_1* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "QuestSelectPanel_1"; }
    void decorate() override;
    void upDataTimeTitle(float) override;
    void select1() override;
    void select10() override;
};

class QuestSelectPanel_2 : public QuestSelectPanel {
public:
    static QuestSelectPanel_2* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "QuestSelectPanel_2"; }
    void decorate() override;
    void upDataTimeTitle(float) override;
    void select1() override;
    void select10() override;
    void setDiscount(int unused = 0);

    // price10 x (discount / 10), in double precision, truncated toward zero.
    static int discountedPrice(int price10, const std::string& discount);

    engine::LabelTTF* getDiscountLabel() const { return discountPrice_; }
    engine::Sprite* getStrike() const { return strike_; }
    engine::Sprite* getGem1() const { return gem1_; }
    engine::Sprite* getGem2() const { return gem2_; }

protected:
    void drawn(bool ten, const QuestInfo& info) override;

private:
    engine::Sprite* gem1_ = nullptr;
    engine::Sprite* gem2_ = nullptr;
    engine::LabelTTF* discountPrice_ = nullptr;
    engine::Sprite* strike_ = nullptr;
};

class QuestSelectPanel_3 : public QuestSelectPanel {
public:
    const char* getDescriptionClass() const override { return "QuestSelectPanel_3"; }
    void decorate() override;
    void select1() override;
    void select10() override {}
    CItemAvatar* getLargeIcon() const { return large_; }

private:
    CItemAvatar* large_ = nullptr;
};

class CLayerQuest : public engine::Layer {
public:
    static CLayerQuest* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerQuest"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void backPage(engine::Ref* sender);

    bool isBuilt() const { return built_; }
    engine::Node* getCentre() const { return centre_; }
    QuestSelectPanel* getPanel(int kind) const;

private:
    bool initScreen(int priority);
    void build();

    int priority_ = 0;
    bool built_ = false;
    engine::Node* centre_ = nullptr;
    QuestSelectPanel* panels_[3] = {nullptr, nullptr, nullptr};
};
