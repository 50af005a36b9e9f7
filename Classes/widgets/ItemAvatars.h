// The small square pictures of items on almost every screen: rewards, shop
// goods, inventory entries, equipment, general cards, fragments, poker skills
// and strategies, and the player's portrait with a level badge.
//
// CItemAvatar is the full item card (icon, rarity frame, count, stars, the
// item tooltip while pressed, click and freeze callbacks); BaseItemAvatar and
// its subclasses are lighter icons for lists and loadouts; EquipAvatar is a
// bare icon with its frame; UserAvatar is a player's portrait. Pictures follow
// the rules of widgets/ItemPictures.h. GL thread only.
#pragma once

#include <string>

#include "engine/engine.h"
#include "shell/ChildOpacity.h"

class CItem;

class CItemAvatar : public engine::Layer, public engine::RGBAProtocol {
public:
    static constexpr const char* kCountFont = "Arial-BoldMT";

    static CItemAvatar* create(int itemID, int count, bool touchEnabled, bool ownedRarity, int touchPriority);

    const char* getDescriptionClass() const override { return "CItemAvatar"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    // Stores the priority the card registers with the next time it enters.
    void setTouchPriority(int priority) override { priority_ = priority; }

    virtual bool initWithUI(int itemID, int count, bool touchEnabled, bool ownedRarity, int touchPriority);
    HOLLIN_CHILD_OPACITY_PROTOCOL()
    virtual int getTouchIndex() const { return priority_; }
    virtual int getItemID() const { return itemId_; }
    virtual int getItemCount() const { return count_; }
    // Above 1 shows formatNumber(n) and stores n; anything smaller shows
    // nothing and keeps the stored count.
    virtual void setItemCount(int n);

    // Runs when a touch that began on the card ends on it (kept by reference).
    void setClickDelegate(engine::CallFunc* action);
    // Runs with the engine boolean false when a touch begins on the card and
    // with true when it ends (kept by reference).
    void changeFreezeStatus(engine::CallFuncO* action);
    // The tooltip parameter.
    void setGeneralID(int parameter) { tooltipParameter_ = parameter; }
    // Touch handling off or on; both take effect when the card next enters.
    void unTouch();
    void TouchEnable() { touchOn_ = true; }
    void setStar(int n);
    // The recruiting-show effects.
    void showSpot();
    void showCard();
    void showNew();
    void showGeneralFragImage();

    engine::Sprite* getFrame() const { return frame_; }
    engine::LabelTTF* getCountLabel() const { return countLabel_; }
    engine::Node* getStarRow() const { return starRow_; }
    int getTooltipParameter() const { return tooltipParameter_; }
    bool isTouchOn() const { return touchOn_; }
    bool isTouchRegistered() const { return registered_; }

protected:
    // Closes the tooltip of a held touch and ends the freeze.
    void releaseTouch();

    engine::Sprite* frame_ = nullptr;  // the rarity frame: touch area and tooltip anchor
    engine::LabelBMFont* greyCountLabel_ = nullptr;
    engine::LabelTTF* countLabel_ = nullptr;
    bool built_ = false;
    bool touchOn_ = false;
    bool ownedRarity_ = false;
    int tooltipParameter_ = 0;
    engine::RefPtr<engine::CallFunc> click_;
    engine::RefPtr<engine::CallFuncO> freeze_;
    engine::Node* starRow_ = nullptr;
    int priority_ = 0;
    int itemId_ = 0;
    int count_ = 0;
    const CItem* item_ = nullptr;
    bool holding_ = false;
};

// The grey card: background and icon greyed, the plain rarity frame, an empty
// bitmap-font count label; no fragment, stars or count.
class CGrayItemAvatar : public CItemAvatar {
public:
    static CGrayItemAvatar* create(int itemID, int count, bool touchEnabled, int touchPriority);
    const char* getDescriptionClass() const override { return "CGrayItemAvatar"; }
    using CItemAvatar::initWithUI;
    virtual bool initWithUI(int itemID, int ignored, bool touchEnabled, int touchPriority);
    engine::LabelBMFont* getGreyCountLabel() const { return greyCountLabel_; }
};

class BaseItemAvatar : public engine::NodeRGBA {
public:
    static BaseItemAvatar* create(int itemID);
    const char* getDescriptionClass() const override { return "BaseItemAvatar"; }
    virtual void setMark(bool shown);
    void showGeneralFragImage();
    int getItemID() const { return itemId_; }
    engine::Sprite* getMarkSprite() const { return mark_; }
    engine::Sprite* getFrame() const { return frame_; }

protected:
    // Background and icon (or fragment picture), the hidden mark and the
    // frame, by the item's type and table rarity.
    virtual bool initWithItem(int itemID);
    // The frame of the icon; general cards override it.
    virtual engine::Sprite* makeFrame(const CItem& item);

    int itemId_ = 0;
    engine::Sprite* mark_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    const CItem* item_ = nullptr;
};

class GeneralItemAvatar : public BaseItemAvatar {
public:
    static GeneralItemAvatar* create(int itemID);
    const char* getDescriptionClass() const override { return "GeneralItemAvatar"; }
    void setStar(int n);
    engine::Node* getStarRow() const { return starRow_; }
    engine::LabelTTF* getLevelLabel() const { return levelLabel_; }

protected:
    bool initWithItem(int itemID) override;
    engine::Sprite* makeFrame(const CItem& item) override;

    engine::Node* starRow_ = nullptr;
    engine::LabelTTF* levelLabel_ = nullptr;
};

class PokerSkillItemAvatar : public BaseItemAvatar {
public:
    static constexpr const char* kCostFont = "Arial-BoldMT";
    static PokerSkillItemAvatar* create(int itemID);
    const char* getDescriptionClass() const override { return "PokerSkillItemAvatar"; }
    virtual bool init(int itemID);
    using BaseItemAvatar::init;
    virtual void setCost(int cost);
    engine::LabelTTF* getCostLabel() const { return costLabel_; }

protected:
    engine::LabelTTF* costLabel_ = nullptr;
};

class StrategyItemAvatar : public PokerSkillItemAvatar {
public:
    static StrategyItemAvatar* create(int itemID);
    const char* getDescriptionClass() const override { return "StrategyItemAvatar"; }
    bool init(int itemID) override;
    using PokerSkillItemAvatar::init;
    // Writes and stores the cost.
    void setCost(int cost) override;
    // Red when the points fall short of the stored cost, turquoise otherwise.
    void setSP(int points);
    // Takes a colour and does nothing.
    void setColor(const engine::Color3B&) override {}
    int getCost() const { return cost_; }

private:
    int cost_ = 0;
};

class EquipAvatar : public engine::Node {
public:
    static EquipAvatar* create(const int& itemID);
    const char* getDescriptionClass() const override { return "EquipAvatar"; }
};

class UserAvatar : public engine::Node {
public:
    // The player's portrait from the item id of the player's picture (the
    // leader general of the focused legion) and the player's level.
    static UserAvatar* create(int itemID, int level);
    const char* getDescriptionClass() const override { return "UserAvatar"; }
};
