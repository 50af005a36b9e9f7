#include "shell/CLayerLoadingPage.h"

CLayerLoadingPage* CLayerLoadingPage::create() {
    auto* p = new CLayerLoadingPage();
    p->init();
    p->autorelease();
    return p;
}
bool CLayerLoadingPage::init() { return engine::Layer::init(); }
void CLayerLoadingPage::close(engine::CallFunc* callFunc) {
    if (callFunc) callFunc->execute();
    close();
}
void CLayerLoadingPage::close() { removeFromParent(); }
std::string CLayerLoadingPage::tipFor(int, const std::string&) { return {}; }
int CLayerLoadingPage::tipCount() { return 0; }
void CLayerLoadingPage::stepDots(float) {}
