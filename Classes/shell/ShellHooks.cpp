#include "shell/ShellHooks.h"

#include "login/UpdateLayer.h"
#include "model/DB_User.h"
#include "widgets/CommonUtils.h"

namespace {

ShellHooks makeDefaults() {
    ShellHooks h;
    h.updateLayerFactory = [](engine::Ref* argument, int priority) -> engine::Layer* {
        return UpdateLayer::create(argument, priority);
    };
    h.setNewBattleMap = [](int) {};
    h.isTutorialEnd = [](int id) { return DB_User::GetData()->isTutorialEnd(id); };
    h.resumeTouch = [] { CommonUtils::resumeTouch(); };
    return h;
}

}  // namespace

ShellHooks& ShellHooks::get() {
    static ShellHooks hooks = makeDefaults();
    return hooks;
}

void ShellHooks::reset() { get() = makeDefaults(); }
