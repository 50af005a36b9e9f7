// The forge panel of the detail window's left column: the piece to forge
// above the materials of its exchange recipe (owned and needed counts each)
// and a forge button. A successful exchange plays the materials flying into
// the piece, then posts "ExchangeAnimateEnd", on which the column shows the
// equip-slot panel of the slot again.
#pragma once

#include <vector>

#include "data/RewardRecords.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

// One material of a recipe: its icon (a tap opens the item source) and the
// owned / needed counts, the owned one red while short.
class ExchangeItemAvatar : public engine::Node {
public:
    static ExchangeItemAvatar* create(int itemId, int touchPriority);
    const char* getDescriptionClass() const override { return "ExchangeItemAvatar"; }
    void onEnter() override;
    void onExit() override;

    void setCount(int owned, int needed);
    // "ItemCountChange": the owned count read again.
    void countChange();

    int getItemId() const { return itemId_; }
    int getNeeded() const { return needed_; }
    engine::LabelTTF* getOwnedLabel() const { return owned_; }
    engine::LabelTTF* getNeededLabel() const { return neededLabel_; }
    CommonUtils::ButtonNode* getIconButton() const { return icon_; }

private:
    bool initWith(int itemId, int touchPriority);

    int itemId_ = 0;
    int needed_ = 0;
    engine::LabelTTF* owned_ = nullptr;
    engine::LabelTTF* neededLabel_ = nullptr;
    CommonUtils::ButtonNode* icon_ = nullptr;
};

class CDExchangeLayer : public engine::Layer {
public:
    static constexpr const char* kAnimateEndNotification = "ExchangeAnimateEnd";
    static constexpr const char* kTwoMaterialArrow = "arrow_black_07.png";
    static constexpr const char* kOtherArrow = "arrow_black_06.png";

    // The slot is not used by the panel. None for an item the table lacks.
    static CDExchangeLayer* create(int itemId, int slot, int touchPriority);
    const char* getDescriptionClass() const override { return "CDExchangeLayer"; }
    void onEnter() override;
    void onExit() override;

    // The forge button: one exchange when the materials allow it, else the toast "素材不足".
    void equipIdAble();
    // "SYSTEM_EXCHANGE_SUCCESS": the counts again and the show.
    void exchangeSuccess();
    void animateEnd();

    const std::vector<ExchangeItemAvatar*>& getMaterials() const { return avatars_; }
    engine::Sprite* getArrow() const { return arrow_; }
    CommonUtils::ButtonNode* getForgeButton() const { return forge_; }

private:
    bool initWith(int itemId, int touchPriority);
    void initWithUI();

    int itemId_ = 0;
    int priority_ = 0;
    int recipe_ = 0;
    std::vector<ExchangeItemAvatar*> avatars_;
    std::vector<_CReward> materials_;
    engine::Sprite* arrow_ = nullptr;
    CommonUtils::ButtonNode* forge_ = nullptr;
};
