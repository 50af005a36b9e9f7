#include "shell/ShellHooks.h"

#include "widgets/CommonUtils.h"

namespace {

ShellHooks makeDefaults() {
    ShellHooks h;
    h.updateLayerFactory = [](engine::Ref*, int priority) {
        auto* layer = engine::Layer::create();
        layer->setName("UpdateLayer");
        layer->setTouchPriority(priority);
        return layer;
    };
    h.setNewBattleMap = [](int) {};
    h.isTutorialEnd = [](int) { return false; };
    h.resumeTouch = [] { CommonUtils::resumeTouch(); };
    return h;
}

}  // namespace

ShellHooks& ShellHooks::get() {
    static ShellHooks hooks = makeDefaults();
    return hooks;
}

void ShellHooks::reset() { get() = makeDefaults(); }
