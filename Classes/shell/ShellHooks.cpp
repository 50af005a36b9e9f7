/*
 * Builds the one shared set of hooks on the first get(), each with a name and a default. reset()
 * restores them one by one, so a new hook needs its own line there.
 */
#include "shell/ShellHooks.h"

#include "model/DB_User.h"
#include "widgets/CommonUtils.h"

ShellHooks::ShellHooks()
    : updateLayerFactory{"ShellHooks updateLayerFactory", nullptr},
      isTutorialEnd{"ShellHooks isTutorialEnd", [](int id) { return DB_User::GetData()->isTutorialEnd(id); }},
      resumeTouch{"ShellHooks resumeTouch", [] { CommonUtils::resumeTouch(); }} {}

ShellHooks& ShellHooks::get() {
    static ShellHooks hooks;
    return hooks;
}

void ShellHooks::reset() {
    ShellHooks& h = get();
    h.updateLayerFactory.restore();
    h.isTutorialEnd.restore();
    h.resumeTouch.restore();
}
