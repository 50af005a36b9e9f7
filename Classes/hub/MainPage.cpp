#include "hub/MainPage.h"

#include "hub/CLayerGoldMint.h"
#include "hub/CLayerGameEvents.h"
#include "model/ServiceCalls.h"

MainPage* MainPage::create(engine::Ref* argument, int priority) {
    MainPage* page = createWindow<MainPage>(argument, priority);
    if (page) page->setTag(kTag);
    return page;
}

void MainPage::accountInfo() { ServiceCalls::record("MainPage::accountInfo"); }

CLayerGoldMint* CLayerGoldMint::create(engine::Ref* argument, int priority) {
    return createWindow<CLayerGoldMint>(argument, priority);
}

CLayerGameEvents* CLayerGameEvents::create(engine::Ref* argument, int priority) {
    return createWindow<CLayerGameEvents>(argument, priority);
}
