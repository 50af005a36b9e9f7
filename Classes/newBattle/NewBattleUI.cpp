#include "newBattle/NewBattleUI.h"

#include <algorithm>

#include "newBattle/CLayerBattleStrategySelect.h"
#include "shell/NewGameGuideManager.h"

NewBattleUI* NewBattleUI::create(int battleMode, int /*battleType*/) {
    auto* ui = new NewBattleUI();
    ui->init();
    ui->pokerNode_ = engine::Node::create();
    ui->pokerNode_->setName("pokerNode");
    ui->addChild(ui->pokerNode_);
    ui->scoreLabel_ = engine::LabelBMFont::create("0", "FNT/num_zhan_dou_ti_shi_zhong.fnt");
    ui->scoreLabel_->setName("scoreLabel");
    ui->scoreLabel_->setPosition(engine::Vec2(1040.f, 600.f));
    ui->addChild(ui->scoreLabel_);
    ui->countLabel_ = engine::LabelBMFont::create("0", "FNT/num_zhan_dou_ti_shi_zhong.fnt");
    ui->countLabel_->setName("countLabel");
    ui->countLabel_->setPosition(engine::Vec2(1040.f, 560.f));
    ui->addChild(ui->countLabel_);
    if (battleMode != 2) {
        ui->strategyBar_ = CLayerBattleStrategySelect::create(nullptr, -129);
        ui->strategyBar_->setPositionX(-117.f);
        ui->addChild(ui->strategyBar_, 2);
    }
    ui->autorelease();
    return ui;
}

std::string NewBattleUI::getDescriptionDetail() const {
    return "sp=" + std::to_string(sp_) + " wave=" + wave_ + " score=" + score_ + " count=" + count_ +
           (exitShown_ ? "" : " exit-hidden") + (autoShown_ ? "" : " auto-hidden");
}

void NewBattleUI::setSP(int sp, bool /*animated*/) {
    const int shown = std::clamp(sp, 0, 100);
    if (shown == sp_) return;
    sp_ = shown;
    if (strategyBar_) strategyBar_->spChange();
}

void NewBattleUI::clickStrategy() {
    if (strategyBar_) strategyBar_->toogle();
    NewGameGuideManager::Self()->fireTrigger("select");
}

void NewBattleUI::setScoreText(const std::string& text) {
    score_ = text;
    scoreLabel_->setString(text);
}

void NewBattleUI::setCountText(const std::string& text) {
    count_ = text;
    countLabel_->setString(text);
}
