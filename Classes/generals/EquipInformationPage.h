// The equipment, official rank and rarity page of the general detail window
// (tab 0): the six pieces the general's rank requires, the official button
// (equip every owned missing piece, or promote once all six are worn), the
// fragment bar with the rarity button, the animated figure, the power and the
// rank name. It redraws on the manager's updates of kinds 2 to 5 and on
// inventory changes; a promotion ends in its animation and the promotion
// popup, a rarity rise in the rarity popup.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/GeneralInfoManager.h"
#include "widgets/CommonUtils.h"

class CGeneralAvatar;
class GeneralRequirementEquip;

class EquipInformationPage : public engine::Node, public GeneralInfoDelegate {
public:
    static constexpr int kSlots = 6;
    static constexpr int kPreviewSlotPriority = 9999999;
    static constexpr float kRarityPopupDelay = 0.68f;
    static constexpr const char* kGetFragmentsCaption = "txt_huo_de_sui_pian.png";
    static constexpr const char* kRaiseCaption = "txt_ti_sheng.png";
    static constexpr const char* kEquipAllCaption = "txt_yi_jian_zhuang_bei.png";
    static constexpr const char* kPromoteCaption = "txt_sheng_guan.png";

    static EquipInformationPage* create(int generalId, int buttonPriority, bool preview);
    const char* getDescriptionClass() const override { return "EquipInformationPage"; }
    void onEnter() override;
    void onExit() override;
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override;

    void autoEquip();
    void starUp();
    void getGeneralSoul();
    void refreshData();
    void setSoulProgress();
    void setLimitBreakButton();
    void playOfficialAnimate();
    void rarityUpSuccessWindow(const std::string& text);

    // The floating texts of stat gains above 0, in the order attack, defence, hp.
    static std::vector<std::string> gainTexts(int attack, int defence, int hp);

    GeneralRequirementEquip* getSlot(int i) const { return slots_[i]; }
    CommonUtils::ButtonNode* getOfficialButton() const { return officialButton_; }
    CommonUtils::ButtonNode* getRarityButton() const { return rarityButton_; }
    engine::Sprite* getOfficialCaption() const { return officialCaption_; }
    engine::Sprite* getRarityCaption() const { return rarityCaption_; }
    engine::LabelBMFont* getFragmentLabel() const { return fragments_; }
    engine::ProgressTimer* getFragmentBar() const { return bar_; }
    engine::LabelBMFont* getPowerLabel() const { return power_; }
    engine::LabelTTF* getOfficialLabel() const { return official_; }
    engine::Sprite* getStar(int i) const { return stars_[i]; }
    CGeneralAvatar* getFigure() const { return figure_; }
    // Touch holds the page still owes back (a promotion or rarity rise in show).
    int getPendingHolds() const { return pendingHolds_; }

private:
    bool initWith(int generalId, int buttonPriority, bool preview);
    const GeneralInfo& record() const;
    bool allEquipped() const;
    void takeSnapshot() { snapshot_ = record(); }
    void openItemSource();
    void showPower();
    void officialStep3();
    void officialStep4();
    void officialStep5();
    void releaseHold();

    int generalId_ = 0;
    int priority_ = 0;
    bool preview_ = false;
    GeneralInfo snapshot_;
    GeneralRequirementEquip* slots_[kSlots] = {};
    CGeneralAvatar* figure_ = nullptr;
    engine::LabelBMFont* power_ = nullptr;
    engine::LabelBMFont* fragments_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    engine::Sprite* stars_[kSlots] = {};
    engine::Sprite* rarityCaption_ = nullptr;
    engine::Sprite* officialCaption_ = nullptr;
    engine::LabelTTF* official_ = nullptr;
    CommonUtils::ButtonNode* officialButton_ = nullptr;
    CommonUtils::ButtonNode* rarityButton_ = nullptr;
    int pendingHolds_ = 0;
};
