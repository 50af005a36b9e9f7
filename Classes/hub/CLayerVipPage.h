// The VIP and recharge page: the player's VIP level with the progress to the
// next one, the pay packages of the pay table (the monthly card first when it
// is open) and, on a second view, the privileges of VIP 1 to 15 page by page.
//
// A tap on a package buys it through the payment controller, over Google Play
// at once when the configured "androidPublishedVersion" is below the host's
// package version, otherwise after the player picks a payment method. Touch
// dispatch is off from the purchase until the controller's callback; the
// recharge outcomes arrive on the event bus (10091 booked, 85 refused, 87 the
// monthly card refused) and turn it on again as well.
//
// The first-purchase flags are sized by the pay table (missing flags are 0)
// and read with a bounds check; the monthly-card cell carries its own mark,
// so a pay item with id 6 is never taken for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/GameListener.h"
#include "hub/HubWindowLayer.h"

namespace engine {
class LabelBMFont;
class LabelTTF;
class ProgressTimer;
class ScrollView;
class Sprite;
}  // namespace engine

// One pay item of the package list.
class VipPackageCell : public engine::Layer {
public:
    using Callback = std::function<void(int payId, bool monthlyCard)>;
    static constexpr float kWidth = 419.f;
    static constexpr float kHeight = 137.f;

    static VipPackageCell* create(int payId, bool monthlyCard, int firstBuyFlag, int priority, Callback callback);
    const char* getDescriptionClass() const override { return "VipPackageCell"; }

    int getPayId() const { return payId_; }
    bool isMonthlyCard() const { return monthlyCard_; }
    // The description shown under the name.
    const std::string& getIntroText() const { return intro_; }

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

private:
    bool init(int payId, bool monthlyCard, int firstBuyFlag, int priority, Callback callback);
    bool onBackground(engine::Touch* touch) const;

    int payId_ = 0;
    bool monthlyCard_ = false;
    int firstBuyFlag_ = 0;
    Callback callback_;
    engine::Node* background_ = nullptr;
    std::string intro_;
    bool moved_ = false;
    float startX_ = 0.f;
};

class CLayerVipPage : public HubWindowLayer, public GameListener {
public:
    static constexpr int kMaxVipLevel = 15;

    // Window factory (the argument is not used).
    static CLayerVipPage* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerVipPage"; }

    void onEnter() override;
    void onExit() override;
    void handleMessage(int id, std::string payload) override;

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // The header: VIP level, progress bar and the points still missing.
    void upperPartShow();
    void showPackageList();
    void showVipIntrodution();
    // Packages <-> privileges.
    void switchPage();
    void turnLeft();
    void turnRight();
    void enableButtonTouch();
    void close();

    // A tap on a package cell.
    void button_event(int payId, bool monthlyCard);
    void create_purchase_method_layer(int payId);
    void paywithGooglePlay();
    void paywithZeph();

    // What the page shows, for its users and tests.
    bool isShowingPrivileges() const { return showingPrivileges_; }
    int getPrivilegePage() const { return privilegePage_; }
    const std::vector<int>& getFirstBuyFlags() const { return firstBuyFlags_; }
    int getSelectedPackage() const { return selectedPackage_; }
    engine::Node* getPaymentMethodLayer() const { return methodLayer_; }
    // The cells of the package list in slot order.
    std::vector<VipPackageCell*> getPackageCells() const;

private:
    friend class HubWindowLayer;
    bool initWithUI();
    void readPlayer();
    engine::Node* privilegeGroup(bool next);
    void updatePageNumbers();
    // Moves the privileges by `step` pages (one way or the other).
    void turnBy(int step);
    void removeMethodLayer();

    engine::Node* root_ = nullptr;
    engine::Node* header_ = nullptr;
    engine::Node* lower_ = nullptr;
    engine::ScrollView* packages_ = nullptr;
    engine::Sprite* toggleLabel_ = nullptr;
    engine::ScrollView* privileges_ = nullptr;
    engine::LabelBMFont* pageNumber_ = nullptr;
    engine::LabelBMFont* previousNumber_ = nullptr;
    engine::LabelBMFont* nextNumber_ = nullptr;
    engine::Node* previousGroup_ = nullptr;
    engine::Node* nextGroup_ = nullptr;

    int vipLevel_ = 0;
    int monthlyCardDays_ = 0;
    int vipPoints_ = 0;
    int privilegePage_ = 1;
    int selectedPackage_ = -1;
    bool monthlyCardShown_ = false;
    int monthlyCardPayId_ = 0;
    bool showingPrivileges_ = false;
    bool turningEnabled_ = true;
    bool forwarding_ = false;
    int payIdToBuy_ = -1;
    engine::Node* methodLayer_ = nullptr;
    std::vector<int> firstBuyFlags_;
};
