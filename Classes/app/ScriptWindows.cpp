#include "app/ScriptWindows.h"

#include <map>

#include "campaign/BattleMapSelectView.h"
#include "campaign/CLayerChallenge.h"
#include "campaign/CLayerEventMainPage.h"
#include "campaign/WeekBattleSelectView.h"
#include "data/CScreenplay.h"
#include "model/DB_User.h"
#include "shell/WindowManager.h"

namespace hollin {

host::OpenResult openScriptWindow(const std::string& name) {
    static const std::map<std::string, WindowFactory> windows = {
        {"campaign", BattleMapSelectView::create},
        // The pillage building opens the set of the server's weekday.
        {"pillage",
         [](engine::Ref*, int priority) -> engine::Layer* {
             const WeekScreenplay* set =
                 CWeekScreenplayData::Self()->getElementByIndex(DB_User::GetData()->getDay() - 1);
             return set ? WeekBattleSelectView::create(engine::Integer::create(set->id), priority) : nullptr;
         }},
        {"challenge", CLayerChallenge::create},
        {"event", CLayerEventMainPageAndSelector::create},
    };
    auto it = windows.find(name);
    if (it == windows.end()) return host::OpenResult::Unknown;
    WindowManager* manager = WindowManager::Self();
    const bool ready = manager->getCurrentScene() == GAME_SCENE_MAIN && !manager->getLoadingPage() &&
                       !manager->getWindowStack(GAME_SCENE_MAIN).empty();
    if (!ready) return host::OpenResult::NotYet;
    return manager->addWindow(it->second, nullptr) ? host::OpenResult::Opened : host::OpenResult::Unknown;
}

}  // namespace hollin
