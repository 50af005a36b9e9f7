#include "newBattle/CBattleTutorial.h"

namespace {
hollin::Singleton<CBattleTutorial> gTutorial{"CBattleTutorial", hollin::ResetOrder::CBattleTutorial};
}  // namespace

CBattleTutorial* CBattleTutorial::Self() { return gTutorial.get(); }
void CBattleTutorial::reset() { gTutorial.drop(); }
