/*
 * Plays screen shakes read from a table, one at a time, on sub-layers of the battle layer. A
 * request checks the table entry, stops the current shake, then queues the moves and one delayed
 * callback on the shared runner node. The moved layers are remembered in shaken_, and both the
 * callback and a cancel end in finish(), which resets them.
 */
#include "newBattle/BattleShakeScreen.h"

#include "engine/actions/Action.h"
#include "base/Numbers.h"
#include "data/TableLoader.h"
#include "newBattle/NewBattleLayer.h"

namespace {
hollin::Singleton<BattleShakeMap> gShakes{"BattleShakeMap", hollin::ResetOrder::BattleShakeMap};
hollin::Singleton<BattleShakeScreen> gShakeScreen{"BattleShakeScreen", hollin::ResetOrder::BattleShakeScreen};

// The runner of the battle layer on screen, or none.
engine::Node* runner() {
    return NewBattleLayer::hasInstance() ? NewBattleLayer::getInstance()->getRunnerNode() : nullptr;
}
}  // namespace

float BattleShakeInfo::totalTime() const {
    float sum = 0.f;
    for (const ShakePoint& p : points) sum += p.time;
    // Two points of 0.1 s with loop 3 give 0.6 s; with loop 0 or 1 they give 0.2 s.
    return sum * static_cast<float>(loop >= 2 ? loop : 1);
}

BattleShakeMap* BattleShakeMap::getInstance() { return gShakes.get(); }
void BattleShakeMap::destroyInstance() { gShakes.drop(); }

BattleShakeMap::BattleShakeMap() {
    tables::forEachRow(
        "screen_shake.xml",
        [this](const tables::Row& row) {
            if (!row.has("id")) return;
            // A second row with the same id adds its points to the existing entry but overwrites
            // loop.
            BattleShakeInfo& shake = shakes_[tables::readInt(row, "id")];
            for (const std::string& item : tables::splitNonEmpty(tables::readText(row, "param"), ";")) {
                std::vector<std::string> n = tables::splitNonEmpty(item, ",");
                if (n.size() != 3) continue;
                double x = 0, y = 0, time = 0;
                if (!hollin::wholeDecimal(n[0], x) || !hollin::wholeDecimal(n[1], y) ||
                    !hollin::wholeDecimal(n[2], time) || time < 0)
                    continue;
                shake.points.push_back(
                    ShakePoint{static_cast<float>(x), static_cast<float>(y), static_cast<float>(time)});
            }
            shake.loop = tables::readInt(row, "loop");
            hollin::appendInts(tables::readView(row, "layer"), ",", hollin::kWholePieces, shake.layers);
        },
        tables::Parser::Rxml);
}

const BattleShakeInfo& BattleShakeMap::getShake(int id) const {
    auto found = shakes_.find(id);
    return found == shakes_.end() ? empty_ : found->second;
}

BattleShakeScreen* BattleShakeScreen::getInstance() { return gShakeScreen.get(); }
void BattleShakeScreen::destroyInstance() { gShakeScreen.drop(); }

void BattleShakeScreen::shake(int shakeId) { getInstance()->start(shakeId); }

void BattleShakeScreen::cancel() {
    if (BattleShakeScreen* screen = gShakeScreen.peek()) screen->stop();
}

void BattleShakeScreen::start(int shakeId) {
    engine::Node* run = runner();
    if (shakeId == current_ || !run) return;
    const BattleShakeInfo& info = BattleShakeMap::getInstance()->getShake(shakeId);
    // Tested before stop(), so a request with nothing to play leaves the running shake alone.
    if (info.points.empty() || info.layers.empty()) return;
    stop();
    // Set after stop(), because finish() inside it resets current_ to 0.
    current_ = shakeId;
    const unsigned times = info.loop >= 2 ? static_cast<unsigned>(info.loop) : 1u;
    for (int index : info.layers) {
        engine::Node* layer = NewBattleLayer::getInstance()->getLayerByIndex(index);
        if (!layer) continue;
        std::vector<engine::FiniteTimeAction*> moves;
        for (const ShakePoint& p : info.points) {
            // Half the time goes out and half comes back: x 10 with time 0.2 moves +10 in 0.1 s,
            // then -10 in 0.1 s.
            moves.push_back(engine::MoveBy::create(p.time / 2, engine::Vec2(p.x, p.y)));
            moves.push_back(engine::MoveBy::create(p.time / 2, engine::Vec2(-p.x, -p.y)));
        }
        run->runAction(
            engine::TargetedAction::create(layer, engine::Repeat::create(engine::Sequence::create(moves), times)));
        shaken_.emplace_back(layer);
    }
    // The layers move side by side, so one total covers them all. The extra 0.01 s lets the last
    // move end before finish(). Being on the runner, this callback is stopped along with the moves
    // and cannot end a later shake early.
    run->runAction(
        engine::Sequence::create(engine::DelayTime::create(info.totalTime() + 0.01f), engine::CallFunc::create([] {
                                     if (BattleShakeScreen* screen = gShakeScreen.peek()) screen->finish();
                                 })));
}

void BattleShakeScreen::stop() {
    if (engine::Node* run = runner()) run->stopAllActions();
    finish();
}

void BattleShakeScreen::finish() {
    // A stopped MoveBy leaves its layer at a partial offset, so the position is set outright.
    for (const auto& layer : shaken_) layer->setPosition(engine::Vec2(0.f, 0.f));
    shaken_.clear();
    current_ = 0;
}
