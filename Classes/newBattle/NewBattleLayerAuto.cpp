// The battle layer's auto battle: a tick on the layer clock walks the steps
// of a turn (choose, select, attack). The choice runs on a worker thread on
// plain copies of the hand and comes back through a mutex-guarded slot that
// only the tick reads; a result of an older run is dropped.
#include <algorithm>
#include <thread>

#include "engine/base/Log.h"
#include "newBattle/CPoker.h"
#include "newBattle/CPokerManager.h"
#include "newBattle/NewBattleLayer.h"
#include "newBattle/NewBattleUI.h"

namespace {
// Must not drop below kImmediate (0.01): delayCallback would then run the callback at once and
// return 0, and there would be no repeating tick.
constexpr float kAutoTick = 0.011f;
constexpr float kSelectToFire = 0.15f;
}  // namespace

hollin::Seam<void(std::function<void()>)>& NewBattleLayer::autoWorker() {
    static hollin::Seam<void(std::function<void()>)> seam{
        "NewBattleLayer autoWorker", [](std::function<void()> job) { std::thread(std::move(job)).detach(); }};
    return seam;
}

// An unchanged flag returns early, so each switch on blocks touch once and the matching switch off
// resumes it once. The tick is not removed at switch-off; it goes on refreshing the auto button's
// state.
void NewBattleLayer::setAutoAttackFlag(bool on) {
    if (!autoAttackEnable_ || autoAttackFlag_ == on) return;
    autoAttackFlag_ = on;
    autoAttackStep_ = AutoBattle::Step_Start;
    autoSelectList_.clear();
    // Outdates the worker's result and the select pause of the earlier run. A choice started as
    // run 3 is dropped if auto battle goes off and on meanwhile, as the counter is then 5.
    ++autoRun_;
    if (autoTickId_ == 0)
        autoTickId_ = delayCallback(
            kAutoTick, [this] { autoTick(); }, true);
    // While auto battle runs only the auto button (above the blocker) takes touches.
    if (on)
        blockTouch();
    else
        resumeTouch();
}

void NewBattleLayer::hideAutoButton() {
    if (battleUI_) battleUI_->setAutoButtonShown(false);
    // Must come before autoAttackEnable_ turns false: setAutoAttackFlag would return early then
    // and leave the touch block in place.
    setAutoAttackFlag(false);
    autoAttackEnable_ = false;
}

void NewBattleLayer::autoTick() {
    if (battleUI_) battleUI_->showAutoState(getAutoAttackFlag());
    takeOverAutoChoice();
    if (!getAutoAttackFlag() || state_ != LS_CHOOSE) return;
    // The working steps set Step_Busy before they start, so the following ticks leave a running
    // choice or select pause alone.
    switch (autoAttackStep_) {
        case AutoBattle::Step_Start:
            autoAttackStep_ = AutoBattle::Step_Busy;
            doAutoInit();
            return;
        case AutoBattle::Step_Chosen:
            autoAttackStep_ = AutoBattle::Step_Busy;
            doAutoSelect();
            return;
        case AutoBattle::Step_Selected:
            autoAttackStep_ = AutoBattle::Step_Busy;
            doAutoFire();
            return;
        case AutoBattle::Step_Nothing: setAutoAttackFlag(false); return;
        case AutoBattle::Step_Busy: return;
    }
}

void NewBattleLayer::takeOverAutoChoice() {
    AutoBattle::Choice choice;
    {
        std::lock_guard<std::mutex> lock(autoResult_->mutex);
        if (!autoResult_->ready) return;
        autoResult_->ready = false;
        if (autoResult_->run != autoRun_ || autoAttackStep_ != AutoBattle::Step_Busy) return;
        choice = std::move(autoResult_->choice);
    }
    autoSelectList_.clear();
    for (const AutoBattle::Card& card : choice.cards) {
        // The worker saw copies, so its choice is mapped back to the hand's own cards by index; a
        // card no longer in the hand is skipped.
        CPoker* node = pokerManager_ ? pokerManager_->getPokerForIndex(card.data.index) : nullptr;
        if (node) autoSelectList_.push_back(node);
    }
    autoAttackStep_ = choice.step;
}

void NewBattleLayer::doAutoInit() {
    std::vector<AutoBattle::Card> hand;
    if (pokerManager_)
        for (const auto& card : pokerManager_->getPorkerList())
            hand.push_back(AutoBattle::Card{card->getPokerData(), card->getColour()});
    const unsigned run = autoRun_;
    // The job gets the shared slot, the run number and the copied hand, but not `this`, so it does
    // not depend on the layer still existing.
    std::shared_ptr<AutoResult> slot = autoResult_;
    autoWorker()([slot, run, hand = std::move(hand)]() mutable {
        AutoBattle::Choice choice = AutoBattle::choose(std::move(hand));
        // Locked after the choice is made, so the tick can wait for the hand-over but not for the
        // search.
        std::lock_guard<std::mutex> lock(slot->mutex);
        slot->run = run;
        slot->choice = std::move(choice);
        slot->ready = true;
    });
}

void NewBattleLayer::doAutoSelect() {
    if (pokerManager_) {
        const CPokerManager::CardList hand = pokerManager_->getPorkerList();
        for (const auto& card : hand) {
            const bool listed =
                std::find(autoSelectList_.begin(), autoSelectList_.end(), card.get()) != autoSelectList_.end();
            if (listed && !card->isSelected())
                card->postSelected();
            else if (!listed && card->isSelected())
                card->postUnSelected();
        }
    }
    const unsigned run = autoRun_;
    delayCallback(kSelectToFire, [this, run] {
        if (run == autoRun_) autoAttackStep_ = AutoBattle::Step_Selected;
    });
}

void NewBattleLayer::doAutoFire() {
    // If the attack leaves the state at LS_CHOOSE, the next tick starts a new choice; otherwise
    // Step_Start waits for the next turn.
    clickAttack();
    autoAttackStep_ = AutoBattle::Step_Start;
}
