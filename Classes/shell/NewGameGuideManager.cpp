#include "shell/NewGameGuideManager.h"

#include "base/Singleton.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<NewGameGuideManager> gGuide{"NewGameGuideManager", hollin::ResetOrder::NewGameGuideManager};
}  // namespace

NewGameGuideManager* NewGameGuideManager::Self() { return gGuide.get(); }

void NewGameGuideManager::resetGuide() {
    ServiceCalls::record("NewGameGuideManager::resetGuide");
    gGuide.drop();
}

void NewGameGuideManager::initGuide() { ServiceCalls::record("NewGameGuideManager::initGuide"); }

int NewGameGuideManager::fireTrigger(const std::string& name) {
    ServiceCalls::record("NewGameGuideManager::fireTrigger " + name);
    triggers_.push_back(name);
    return 0;
}

void NewGameGuideManager::saveGuide(int guideId) {
    ServiceCalls::record("NewGameGuideManager::saveGuide " + std::to_string(guideId));
    pending_.erase(guideId);
}

void NewGameGuideManager::loadGuide(int guideId) {
    ServiceCalls::record("NewGameGuideManager::loadGuide " + std::to_string(guideId));
}
