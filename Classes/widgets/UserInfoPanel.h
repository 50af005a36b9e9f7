// The top information bar: small self-refreshing counters of the player's
// resources (copper money, gems, energy, the VIP level, the arena currency)
// and, on the hub, the player's portrait with name and level. Each screen
// creates the counters it wants and places them itself. The counters read the
// profile and rewrite their labels on "SYSTEM_USERINFO_CHANGE"; the money and
// gem counters' plus opens the gold mint or the VIP page, the energy
// counter's plus buys energy and holding the energy counter shows the energy
// popup. Touch handlers and observers exist only while a counter is in the
// running scene, asked just before the window the counter stands in. A script
// presses a plus by name: "money/plus", "gems/plus", "energy/plus".
#pragma once

#include "base/Seam.h"
#include "data/RewardRecords.h"
#include "engine/engine.h"

namespace HollinCommonData {

// The icon picture of a currency ("" for another value).
const char* currencyIcon(int type);

}  // namespace HollinCommonData

class UserInfoPanel : public engine::Layer {
public:
    static constexpr const char* kChangeNotification = "SYSTEM_USERINFO_CHANGE";
    static constexpr const char* kNumberFont = "num_zhu_ye_bai_01.fnt";
    static constexpr float kBackgroundWidth = 202.f;
    static constexpr float kBackgroundHeight = 39.f;

    // The windows that the plus buttons open: the gold mint and the VIP page,
    // hub screens above the widgets; the app installs their factories.
    struct Windows {
        hollin::Seam<engine::Layer*(engine::Ref*, int)> goldMint{"UserInfoPanel goldMint", nullptr};
        hollin::Seam<engine::Layer*(engine::Ref*, int)> vipPage{"UserInfoPanel vipPage", nullptr};
    };
    static Windows& windows();

    ~UserInfoPanel() override;
    bool init() override;
    const char* getDescriptionClass() const override { return "UserInfoPanel"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual void initWithUI() {}
    // The plus action.
    virtual void clickEvent() {}
    // Re-reads the profile into the labels.
    virtual void infoChange() {}
    // Shows or hides both plus pictures and turns taps off.
    virtual void setButtonStatus(bool shown);

    engine::Sprite* getPlus() const { return plus_; }
    engine::Sprite* getPlusDown() const { return plusDown_; }
    engine::Scale9Sprite* getBackground() const { return background_; }
    bool isTapEnabled() const { return tapsEnabled_; }
    bool isTouchRegistered() const { return registered_; }

protected:
    // The icon at (11 - background width / 2, 0).
    engine::Sprite* addIcon(const char* frame, int z = 0);
    // A bitmap-font number label.
    engine::LabelBMFont* addNumber(const engine::Vec2& anchor, const engine::Vec2& at);
    bool inPlus(engine::Touch* touch) const;
    bool inBackground(engine::Touch* touch) const;
    void showPressedPlus(bool pressed);

    // How a touch that begins is handled; the base is the money and gem rule.
    virtual bool touchBegins(engine::Touch* touch);
    virtual void touchEnds(engine::Touch* touch);

    engine::Sprite* plus_ = nullptr;
    engine::Sprite* plusDown_ = nullptr;
    engine::Scale9Sprite* background_ = nullptr;
    bool touchOnPlus_ = false;
    bool touchOnBackground_ = false;
    bool tapsEnabled_ = false;
};

class UserInfoPanelMoney : public UserInfoPanel {
public:
    static UserInfoPanelMoney* create();
    const char* getDescriptionClass() const override { return "UserInfoPanelMoney"; }
    void initWithUI() override;
    // Opens the gold mint window.
    void clickEvent() override;
    void infoChange() override;
    // Also centres the number at (0, -5).
    void setButtonStatus(bool shown) override;
    engine::LabelBMFont* getValueLabel() const { return value_; }

private:
    engine::LabelBMFont* value_ = nullptr;
};

class UserInfoPanelRMB : public UserInfoPanel {
public:
    static UserInfoPanelRMB* create();
    const char* getDescriptionClass() const override { return "UserInfoPanelRMB"; }
    void initWithUI() override;
    // Opens the VIP page.
    void clickEvent() override;
    void infoChange() override;
    engine::LabelBMFont* getValueLabel() const { return value_; }

private:
    engine::LabelBMFont* value_ = nullptr;
};

class UserInfoPanelEnergy : public UserInfoPanel {
public:
    static constexpr const char* kOverFont = "num_zhu_ye_lan_01.fnt";

    static UserInfoPanelEnergy* create();
    const char* getDescriptionClass() const override { return "UserInfoPanelEnergy"; }
    void initWithUI() override;
    // Starts the energy purchase.
    void clickEvent() override;
    // The current energy in the blue font while it exceeds the maximum.
    void infoChange() override;
    void onExit() override;
    engine::LabelBMFont* getMaxLabel() const { return max_; }
    engine::LabelBMFont* getCurrentLabel() const { return current_; }

protected:
    // A touch on the plus presses it; one elsewhere on the background opens
    // the energy popup; either is claimed. Taps are never turned off.
    bool touchBegins(engine::Touch* touch) override;
    // Closes the popup; on the plus, buys energy.
    void touchEnds(engine::Touch* touch) override;

private:
    engine::LabelBMFont* max_ = nullptr;
    engine::LabelBMFont* current_ = nullptr;
};

// The counters without a tap action: they claim every touch and do nothing
// with it.
class UserInfoPanelDisplay : public UserInfoPanel {
public:
    engine::LabelBMFont* getValueLabel() const { return value_; }

protected:
    bool touchBegins(engine::Touch*) override { return true; }
    void touchEnds(engine::Touch*) override {}

    engine::LabelBMFont* value_ = nullptr;
};

class UserInfoPanelVIP : public UserInfoPanelDisplay {
public:
    const char* getDescriptionClass() const override { return "UserInfoPanelVIP"; }
    void initWithUI() override;
    void infoChange() override;
};

// Shows no plus.
class UserInfoPanelBattleMoney : public UserInfoPanelDisplay {
public:
    static UserInfoPanelBattleMoney* create();
    const char* getDescriptionClass() const override { return "UserInfoPanelBattleMoney"; }
    void initWithUI() override;
    void infoChange() override;
};

// The player's portrait on the hub: the focused legion's leader in a frame
// with the player's name and level. A tap runs the action it was given.
class UserInfoPanelAvatar : public engine::Layer {
public:
    static constexpr const char* kLegionNotification = "SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS";

    ~UserInfoPanelAvatar() override;
    const char* getDescriptionClass() const override { return "UserInfoPanelAvatar"; }
    using engine::Layer::init;
    // Builds the portrait; keeps a reference to the action.
    bool init(engine::CallFunc* action, int touchPriority);
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch*, engine::Event*) override {}
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual void infoChange();

    engine::Sprite* getFrame() const { return frame_; }
    engine::Sprite* getLeader() const { return leader_; }
    engine::LabelTTF* getNameLabel() const { return name_; }
    engine::LabelTTF* getNameShadow() const { return nameShadow_; }
    engine::LabelBMFont* getLevelLabel() const { return level_; }
    engine::CallFunc* getAction() const { return action_; }
    bool isTouchRegistered() const { return registered_; }

private:
    engine::LabelBMFont* level_ = nullptr;
    engine::Sprite* leader_ = nullptr;
    engine::LabelTTF* name_ = nullptr;
    engine::LabelTTF* nameShadow_ = nullptr;
    engine::Sprite* frame_ = nullptr;
    engine::RefPtr<engine::CallFunc> action_;
    bool pressed_ = false;
};
