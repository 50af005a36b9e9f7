#include "hub/MainPage.h"

#include "hub/CLayerAccount.h"
#include "hub/CLayerGoldMint.h"
#include "model/ServiceCalls.h"
#include "shell/WindowManager.h"

MainPage* MainPage::create(engine::Ref* argument, int priority) {
    MainPage* page = createWindow<MainPage>(argument, priority);
    if (page) page->setTag(kTag);
    return page;
}

void MainPage::accountInfo() {
    ServiceCalls::record("MainPage::accountInfo");
    WindowManager::Self()->addWindow(CLayerAccountInfo::create);
}

CLayerGoldMint* CLayerGoldMint::create(engine::Ref* argument, int priority) {
    return createWindow<CLayerGoldMint>(argument, priority);
}
