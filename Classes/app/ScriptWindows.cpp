/*
 * Looks the name up in a fixed table of window factories before it checks the game's state, so an
 * unlisted name gives Unknown at once and not NotYet.
 */
#include "app/ScriptWindows.h"

#include <map>

#include "campaign/BattleMapSelectView.h"
#include "shell/WindowManager.h"

namespace hollin {

host::OpenResult openScriptWindow(const std::string& name) {
    static const std::map<std::string, WindowFactory> windows = {
        {"campaign", BattleMapSelectView::create},
    };
    auto it = windows.find(name);
    if (it == windows.end()) return host::OpenResult::Unknown;
    WindowManager* manager = WindowManager::Self();
    // A loading page still on show also counts as not ready.
    const bool ready = manager->getCurrentScene() == GAME_SCENE_MAIN && !manager->getLoadingPage() &&
                       !manager->getWindowStack(GAME_SCENE_MAIN).empty();
    if (!ready) return host::OpenResult::NotYet;
    return manager->addWindow(it->second, nullptr) ? host::OpenResult::Opened : host::OpenResult::Unknown;
}

}  // namespace hollin
