// One of the six equipment pieces that a general's official rank requires, on
// the equipment page of the general detail screen: the item's icon in its
// rarity frame, drawn grey with a state mark while the piece is not equipped,
// the item tooltip while pressed, and a highlight on the slot tapped last (at
// most one slot on screen is highlighted).
#pragma once

#include <functional>

#include "engine/engine.h"

class GeneralRequirementEquip : public engine::Layer {
public:
    enum State : int {
        State_Equipped = 0,   // equipped, or a preview: no mark, no grey copies
        State_Missing = 1,    // not equipped, not owned and not forgeable now
        State_Owned = 2,      // not equipped, owned
        State_Forgeable = 3,  // not equipped, not owned, every forging material held
    };
    // The official post whose pieces a preview slot shows.
    static constexpr int kPreviewPost = 12;
    static constexpr const char* kUnselectNotification = "GeneralRequirementEquipUnSelected";
    static constexpr const char* kHighlightFrame = "ji_ce_pei_zhi_xuan_zhong_1.png";

    // The mark picture of a state ("" for state 0).
    static const char* markFor(int state);

    static GeneralRequirementEquip* create(const int& generalID, const int& slotIndex,
                                           std::function<void(int)> onSelect, bool preview);
    ~GeneralRequirementEquip() override;
    const char* getDescriptionClass() const override { return "GeneralRequirementEquip"; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void setTouchPriority(int priority) override { priority_ = priority; }

    // Re-reads the required item and the slot state.
    void refreshStatus();
    // Shows another item (the state is not recomputed).
    void itemChange(const int& itemID);
    // The equip animation over the slot; the highlight comes back at its end
    // when the slot is still selected.
    void playRefreshAnimate();
    // Makes this slot the highlighted one.
    void selected();
    // Removes the highlight.
    void unSelected(engine::Ref* object);
    int getItemID() const { return itemId_; }

    int getState() const { return state_; }
    bool isSelected() const { return selected_; }
    engine::Sprite* getMarkSprite() const { return mark_; }
    engine::Sprite* getIcon() const { return icon_; }
    engine::Sprite* getFrame() const { return frame_; }
    engine::Sprite* getGreyIcon() const { return greyIcon_; }
    engine::Sprite* getGreyFrame() const { return greyFrame_; }
    engine::Sprite* getHighlight() const { return highlight_; }

private:
    bool initWith(int generalID, int slotIndex, std::function<void(int)> onSelect, bool preview);
    // The piece the slot shows now: of the post-12 list for a preview, else
    // of the display record's requirements (0 when the slot has none).
    int requiredItem() const;
    // The frame picture of the item shown.
    std::string frameName() const;
    std::string iconName() const;
    void addGreyCopies();
    bool inFrame(engine::Touch* touch) const;

    int generalId_ = 0;
    int slotIndex_ = 0;
    int itemId_ = 0;
    int priority_ = 0;
    bool preview_ = false;
    int state_ = State_Equipped;
    engine::Sprite* mark_ = nullptr;
    engine::Sprite* icon_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* greyIcon_ = nullptr;
    engine::Sprite* greyFrame_ = nullptr;
    engine::Sprite* highlight_ = nullptr;
    bool selected_ = false;
    std::function<void(int)> onSelect_;
    bool holding_ = false;
};
