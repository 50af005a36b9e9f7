#include "newBattle/NewBattleUI.h"

#include <algorithm>

NewBattleUI* NewBattleUI::create(int /*battleMode*/, int /*battleType*/) {
    auto* ui = new NewBattleUI();
    ui->init();
    ui->pokerNode_ = engine::Node::create();
    ui->pokerNode_->setName("pokerNode");
    ui->addChild(ui->pokerNode_);
    ui->autorelease();
    return ui;
}

std::string NewBattleUI::getDescriptionDetail() const {
    return "sp=" + std::to_string(sp_) + " wave=" + wave_ + " score=" + score_ + " count=" + count_ +
           (exitShown_ ? "" : " exit-hidden") + (autoShown_ ? "" : " auto-hidden");
}

void NewBattleUI::setSP(int sp, bool /*animated*/) { sp_ = std::clamp(sp, 0, 100); }
