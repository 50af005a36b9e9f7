#include "hub/MainPage.h"

#include "hub/CLayerGoldMint.h"
#include "hub/CLayerVipPage.h"
#include "model/ServiceCalls.h"

MainPage* MainPage::create(engine::Ref* argument, int priority) {
    MainPage* page = createWindow<MainPage>(argument, priority);
    if (page) page->setTag(kTag);
    return page;
}

void MainPage::accountInfo() { ServiceCalls::record("MainPage::accountInfo"); }

CLayerVipPage* CLayerVipPage::create(engine::Ref* argument, int priority) {
    return createWindow<CLayerVipPage>(argument, priority);
}

CLayerGoldMint* CLayerGoldMint::create(engine::Ref* argument, int priority) {
    return createWindow<CLayerGoldMint>(argument, priority);
}
