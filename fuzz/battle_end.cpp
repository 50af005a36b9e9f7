// The result screens' readers as the server could feed them: the input's
// first line is an end-battle reply given to the victory screen, its second
// line the event record given to the event result screen, its third line an
// event's credit reward list walked with the record's merit; each screen is
// built, shown for some seconds and closed, the detail window too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/StringHelpers.h"
#include "engine/engine.h"
#include "model/DB_User.h"
#include "newBattle/CLayerBattleEndRewardShow.h"
#include "newBattle/CLayerNewEventBattleEnd.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/NewBattleLayer.h"
#include "support/FuzzSupport.h"

namespace {
void play(float seconds) {
    for (float t = 0; t < seconds; t += 0.05f) engine::Director::getInstance()->tick(0.05f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    const std::vector<std::string> parts = split(fuzzsupport::text(data, size), "\n");
    auto line = [&parts](size_t i) { return i < parts.size() ? parts[i] : std::string(); };
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    DB_User::GetData()->setMaxLevel(80);
    NewBattleData::getInstance()->initBattle(60101);

    CLayerBattleEndRewardShow* victory = CLayerBattleEndRewardShow::create(
        line(0), NewBattleLayer::getInstance(), [] {}, 3, true);
    scene->addChild(victory);
    play(3.f);
    victory->setCloseEnable(engine::Bool::create(true));
    victory->close();

    const CLayerNewEventBattleEnd::Record record = CLayerNewEventBattleEnd::readRecord(line(1));
    CLayerNewEventBattleEnd::walkRewards(line(2), 0, record.merit);
    CLayerNewEventBattleEnd* event = CLayerNewEventBattleEnd::create(line(1), [] {});
    scene->addChild(event);
    event->checkEventDataWindow();
    scene->addChild(CLayerEventBattleEndDetailWindow::create(60101, record.kills, -10002));
    play(5.f);
    event->close();
    return 0;
}
