// The equip-slot panel of the detail window's left column: the piece a slot
// of the general's rank requires, its card, owned count and values, and an
// equip button when the piece is held or an obtain button (the item source)
// when it is not. The choice looks at the owned count only.
#pragma once

#include "engine/engine.h"
#include "model/GeneralInfoManager.h"
#include "widgets/CommonUtils.h"

class CEquip;

class CDEquipLayer : public engine::Node {
public:
    static constexpr const char* kEquipCaption = "txt_zhuang_bei.png";
    static constexpr const char* kObtainCaption = "txt_huo_qu.png";

    // The callback argument is ignored. None when the slot is outside the
    // general's six.
    static CDEquipLayer* create(int generalId, int slot, int touchPriority, engine::Ref* callback);
    const char* getDescriptionClass() const override { return "CDEquipLayer"; }
    void onEnter() override;
    void onExit() override;

    // Copies the slot record again and rebuilds the action button.
    void refreshStatus();
    // "ItemCountChange": the records' equipment part first, then the status.
    void refreshData();
    void EquipAble();
    void getAble();

    const RequirementEquipInfo& getSlotInfo() const { return info_; }
    CommonUtils::ButtonNode* getActionButton() const { return button_; }
    // The caption frame on the action button.
    std::string getActionCaption() const;
    engine::LabelBMFont* getCountLabel() const { return count_; }

private:
    bool initWith(int generalId, int slot, int touchPriority);

    int priority_ = 0;
    int generalId_ = 0;
    int slot_ = 0;
    RequirementEquipInfo info_;
    CommonUtils::ButtonNode* button_ = nullptr;
    engine::LabelBMFont* count_ = nullptr;
    const CEquip* equip_ = nullptr;
};
