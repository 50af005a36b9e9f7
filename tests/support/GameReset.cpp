#include "support/GameReset.h"

#include "base/Singleton.h"
#include "campaign/CExpeditionConfig.h"
#include "hub/EveryDay.h"
#include "login/UpdateLayer.h"
#include "model/Backpack.h"
#include "model/CWeb.h"
#include "shell/ServiceCalls.h"
#include "shell/ShellHooks.h"
#include "widgets/CommonUtils.h"

namespace testsupport {

void resetGame() {
    hollin::SingletonRegistry::resetAll();
    CWeb::resetHooks();
    CExpeditionConfig::setSources({});
    Backpack::setNewMarkerHook(nullptr);
    EveryDay::setVipLevelSource({});
    ShellHooks::reset();
    UpdateLayer::setSignInEnabled(false);
    ServiceCalls::resetSender();
    ServiceCalls::clear();
    CommonUtils::resetTouchLock();
}

}  // namespace testsupport
