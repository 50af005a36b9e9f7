// The battle model, as far as the shell needs it now: the current battle's
// table row and SP, resuming an unfinished battle from the "User/GetBattle"
// reply, starting a campaign battle, the battle-creation answers and the
// login's battle check value. The round logic joins this class later with
// the same signatures. Until then every call is recorded for inspection, and
// the battle table lookup and the request sending are hooks.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"

class CBattle;
struct WebResponseInfo;

class NewBattleData {
public:
    static constexpr int kTutorialStageId = 10000;
    static constexpr int kMinExistBattleFields = 29;
    // The request kind under which the catalogue hands over the answers of
    // the challenge battle creation.
    static constexpr int kCreateChallengeBattleKind = 17;

    // A request as the battle model hands it to the request layer.
    struct OutgoingRequest {
        std::string path;
        std::map<std::string, std::string> params;
        bool busy = false;  // with the busy indicator
    };
    using BattleLookup = std::function<bool(int battleId)>;
    using RequestSender = std::function<void(const OutgoingRequest&)>;

    // The model singleton, created on first use.
    static NewBattleData* getInstance();
    // Deletes the model; the next getInstance creates an empty one.
    static void destroyInstance();

    // The table row of the current battle (owned by the table), or null.
    const CBattle* getBattle() const { return battle_; }
    void setBattle(const CBattle* battle) { battle_ = battle; }
    // The player's SP in the running battle, kept within 0-100.
    int getCurrentSP() const { return currentSP_; }
    void setCurrentSP(int sp);

    // Resumes an unfinished battle from the whole reply text: at least 29
    // '#'-separated fields and a battle id in field 1 that the battle table
    // knows. True when the battle was resumed (the battle layer got its
    // resume signal); otherwise nothing changes.
    bool parseExistBattle(const std::string& text);
    // Stage 10000 is the scripted tutorial battle, answered here without a
    // request; any other stage sends "user/creatbattle_pve1" {"id"} with the
    // busy indicator.
    void requestBattleStart(int stageId);
    // The handler of battle-creation answers.
    void requestCallback(int kind, const WebResponseInfo& response);
    void setBattleCheckValue(const std::string& text) { battleCheckValue_ = text; }
    const std::string& getBattleCheckValue() const { return battleCheckValue_; }

    // Hooks: whether the battle table knows an id (none: no id is known), and
    // where requests go (none: they are only recorded).
    void setBattleLookup(BattleLookup lookup) { lookup_ = std::move(lookup); }
    void setRequestSender(RequestSender sender) { sender_ = std::move(sender); }

    // Recorded calls.
    const std::vector<std::string>& getExistBattleTexts() const { return existBattleTexts_; }
    int getResumedBattleId() const { return resumedBattleId_; }  // 0 before any resume
    int getTutorialBattleAnswers() const { return tutorialAnswers_; }
    const std::vector<OutgoingRequest>& getSentRequests() const { return sentRequests_; }
    const std::vector<int>& getRequestCallbackKinds() const { return callbackKinds_; }

private:
    friend class hollin::Singleton<NewBattleData>;
    NewBattleData() = default;
    NewBattleData(const NewBattleData&) = delete;
    NewBattleData& operator=(const NewBattleData&) = delete;

    const CBattle* battle_ = nullptr;
    int currentSP_ = 0;
    std::string battleCheckValue_;
    BattleLookup lookup_;
    RequestSender sender_;
    std::vector<std::string> existBattleTexts_;
    int resumedBattleId_ = 0;
    int tutorialAnswers_ = 0;
    std::vector<OutgoingRequest> sentRequests_;
    std::vector<int> callbackKinds_;
};
