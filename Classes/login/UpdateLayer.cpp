#include "login/UpdateLayer.h"

#include "base/Singleton.h"
#include "model/CWeb.h"
#include "model/GameSave.h"

namespace {
bool g_signIn = false;
// The game's reset turns the sign-in off again.
hollin::ResetHook gSignInReset{"UpdateLayer sign-in", hollin::ResetOrder::Seams, [] { g_signIn = false; },
                               [] { return g_signIn; }};
}  // namespace

void UpdateLayer::setSignInEnabled(bool on) {
    gSignInReset.touch();
    g_signIn = on;
}
bool UpdateLayer::isSignInEnabled() { return g_signIn; }

UpdateLayer::UpdateLayer(engine::Ref*, int priority) {
    init();
    setName("UpdateLayer");
    setTouchPriority(priority);
}

UpdateLayer* UpdateLayer::create(engine::Ref* argument, int priority) {
    auto* layer = new UpdateLayer(argument, priority);
    layer->autorelease();
    return layer;
}

void UpdateLayer::onEnter() {
    engine::Layer::onEnter();
    if (g_signIn) scheduleOnce(&UpdateLayer::signIn, 0.5f);
}

void UpdateLayer::signIn(float) {
    if (GameSave::getUserKey().empty()) {
        engine::log("@@ DEBUG: No stored account: creating a guest account.");
        CWeb::Request()->CreatUser();
        return;
    }
    engine::log("@@ DEBUG: Signing in as %s.", GameSave::getLoginID().c_str());
    CWeb::hooks().initUserData([](bool loaded) {
        engine::log("@@ DEBUG: Profile %s.", loaded ? "loaded" : "not loaded");
        if (loaded) CWeb::hooks().userDataAnalysis();
    });
}
