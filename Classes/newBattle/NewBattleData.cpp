#include "newBattle/NewBattleData.h"

#include <algorithm>

#include "base/Singleton.h"
#include "engine/base/Log.h"
#include "newBattle/NewBattleLayer.h"
#include "shell/StringHelpers.h"

namespace {
hollin::Singleton<NewBattleData> gInstance{"NewBattleData", hollin::ResetOrder::NewBattleData};

// A battle id field: decimal digits only, else 0 (no battle).
int battleIdField(const std::string& field) {
    if (field.empty() || field.size() > 9) return 0;
    if (!std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return StringToInt(field);
}
}  // namespace

NewBattleData* NewBattleData::getInstance() { return gInstance.get(); }

void NewBattleData::destroyInstance() {
    gInstance.drop();
}

void NewBattleData::setCurrentSP(int sp) { currentSP_ = std::clamp(sp, 0, 100); }

bool NewBattleData::parseExistBattle(const std::string& text) {
    existBattleTexts_.push_back(text);
    const auto fields = split(text, "#");
    if (static_cast<int>(fields.size()) < kMinExistBattleFields) return false;
    const int battleId = battleIdField(fields[1]);
    if (battleId <= 0 || !lookup_ || !lookup_(battleId)) {
        engine::log("@@ NewBattleData: unknown battle %s in the unfinished battle", fields[1].c_str());
        return false;
    }
    resumedBattleId_ = battleId;
    NewBattleLayer::getInstance()->resumeBattle();
    return true;
}

void NewBattleData::requestBattleStart(int stageId) {
    if (stageId == kTutorialStageId) {
        // The tutorial battle's script is local; it is answered as if the
        // creation reply had arrived.
        ++tutorialAnswers_;
        return;
    }
    OutgoingRequest request{"user/creatbattle_pve1", {{"id", IntToString(stageId)}}, true};
    sentRequests_.push_back(request);
    if (sender_) sender_(request);
}

void NewBattleData::requestCallback(int kind, const WebResponseInfo& /*response*/) {
    callbackKinds_.push_back(kind);
}
