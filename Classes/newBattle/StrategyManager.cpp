#include "newBattle/StrategyManager.h"

namespace {
hollin::Singleton<StrategyManager> gStrategies{"StrategyManager", hollin::ResetOrder::StrategyManager};
}  // namespace

StrategyManager* StrategyManager::Self() { return gStrategies.get(); }
void StrategyManager::reset() { gStrategies.drop(); }
