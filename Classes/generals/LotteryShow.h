// The draw show: after a successful recruiting draw a treasure chest opens in
// six timed steps, then the drawn items fly one by one out of the chest to
// their places, each turning from a white card into its item icon with its
// name. An item that is a new general (or that the server marks with one)
// stops the flow for the new-card reveal, which waits for a touch. After the
// last item two buttons offer another draw of the same kind or closing.
#pragma once

#include <vector>

#include "data/RewardRecords.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"
#include "widgets/ItemAvatars.h"

class LotteryShow;

// One drawn item: an item icon under a white cover that flies to its place.
class LotteryShowCell : public CItemAvatar {
public:
    static LotteryShowCell* create(const _ItemInfo* item, LotteryShow* show);
    const char* getDescriptionClass() const override { return "LotteryShowCell"; }
    // No touches while the show is frozen for a reveal; otherwise the icon's tooltip.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    virtual bool getIsNeedShow() const { return isNeedShow_; }
    virtual void setIsNeedShow(bool on) { isNeedShow_ = on; }

    // Together scale to 1, move to the place and turn to 720 degrees in
    // `duration`; then the cover fades, the name plate appears, and the new
    // badge and the card frame where they apply.
    void sendTo(const engine::Vec2& place, float duration);
    void showName();

    const _ItemInfo* getItem() const { return item_; }
    engine::LayerColor* getCover() const { return cover_; }
    engine::Node* getNamePlate() const { return namePlate_; }
    void forgetShow() { show_ = nullptr; }

    // The name colour of an item rarity.
    static engine::Color3B rarityColour(int rarity);

private:
    bool initCell(const _ItemInfo* item, LotteryShow* show);
    void showMarks();

    const _ItemInfo* item_ = nullptr;
    LotteryShow* show_ = nullptr;  // the show owns the cell
    engine::LayerColor* cover_ = nullptr;
    engine::Node* namePlate_ = nullptr;
    bool isNeedShow_ = false;
};

class LotteryShow : public engine::Layer {
public:
    static constexpr int kTouchPriority = static_cast<int>(0x80009C43);
    static constexpr int kCellPriority = static_cast<int>(0x80007533);
    static constexpr int kButtonPriority = static_cast<int>(0x80002713);
    static constexpr int kRevealZ = 0x7FFFFFFE;
    // Seconds between two items leaving the chest.
    static constexpr float kSendInterval = 0.2f;

    // The caller adds the show to the running scene. `again` (may be null)
    // runs after the show has removed itself when the player draws again.
    static LotteryShow* create(const std::vector<_ItemInfo>& items, int price, int kind, engine::CallFunc* again);
    ~LotteryShow() override;

    const char* getDescriptionClass() const override { return "LotteryShow"; }
    // Takes every touch (at kTouchPriority, while in the scene); the first one
    // after a reveal has finished closes it and sends its item on.
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // The reveal's done callback: the object is its closer.
    void callShowFinish(engine::Ref* object);
    bool getIsFreezing() const { return freezing_; }
    bool isWaiting() const { return waiting_; }

    // Where item i of n goes, relative to the centre node.
    static engine::Vec2 placeOf(size_t i, size_t n);

    const std::vector<_ItemInfo>& getItems() const { return items_; }
    const std::vector<engine::RefPtr<LotteryShowCell>>& getCells() const { return cells_; }
    size_t getNextItem() const { return next_; }
    int getStep() const { return step_; }
    int getShownPrice() const { return shownPrice_; }
    engine::Node* getCentre() const { return centre_; }
    engine::Node* getChest() const { return chest_; }
    CommonUtils::ButtonNode* getAgainButton() const { return againButton_; }
    CommonUtils::ButtonNode* getConfirmButton() const { return confirmButton_; }
    engine::Sprite* getAgainPicture() const { return againNormal_.get(); }

private:
    bool initShow(const std::vector<_ItemInfo>& items, int price, int kind, engine::CallFunc* again);
    void step(int i);
    void doSendItem();
    void addButton();
    CommonUtils::ButtonNode* makeButton(engine::Sprite* normal, engine::Sprite* pressed, const engine::Vec2& at,
                                        std::function<void()> released);
    void removeView(bool again);

    std::vector<_ItemInfo> items_;
    int kind_ = 0;
    int price_ = 0;
    int shownPrice_ = 0;
    engine::RefPtr<engine::CallFunc> again_;
    int step_ = -1;
    size_t next_ = 0;
    std::vector<engine::RefPtr<LotteryShowCell>> cells_;
    engine::Node* centre_ = nullptr;
    engine::LayerColor* dark_ = nullptr;
    engine::Node* chest_ = nullptr;
    engine::RefPtr<engine::Sprite> againNormal_, againPressed_, confirmNormal_, confirmPressed_;
    CommonUtils::ButtonNode* againButton_ = nullptr;
    CommonUtils::ButtonNode* confirmButton_ = nullptr;
    bool freezing_ = false;
    bool waiting_ = false;
    bool closing_ = false;
    engine::RefPtr<engine::CallFunc> closer_;
};
