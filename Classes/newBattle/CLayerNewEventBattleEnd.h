// The result of a battle of the weekly pursuit event, opened by the victory
// screen after its own show when the end reply holds an event record. It
// books the player's new total merit and rank, grants the merit-threshold
// rewards of the event that the new total reaches, and shows the battle's
// merit, the old and new total and rank, and the rewards gained (or the merit
// still missing to the next one). Its detail button opens the breakdown of
// the battle's merit (CLayerEventBattleEndDetailWindow). The finish action
// (the battle layer's touch is resumed) runs once, at the end of the show.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

class CLayerNewEventBattleEnd : public engine::Layer {
public:
    static constexpr int kPriority = -10001;
    static constexpr int kDetailPriority = -10002;
    static constexpr float kPageWidth = 435;

    // The event record "6#_#merit#best#_#kills#rank" (empty fields kept;
    // missing numbers read 0).
    struct Record {
        int merit = 0;
        int best = 0;
        std::string kills;  // "enemy,merit;..."
        int rank = 0;
    };
    static Record readRecord(const std::string& record);

    // The rewards the new total reaches. State 0: every threshold had been
    // reached before; 1: none newly reached (`next` is the first threshold
    // above the new total); 2: at least one granted.
    struct Reward {
        int threshold = 0, item = 0, count = 0;
    };
    struct RewardWalk {
        int state = 0;
        int next = 0;
        std::vector<Reward> granted;
    };
    // `list`: the event's credit rewards "threshold,item,count#...", ascending.
    static RewardWalk walkRewards(const std::string& list, int oldTotal, int newTotal);
    // A reward's count as shown: "" up to 1, "x<n>" below 10000, else
    // "x<n / 10000>" and the translation of "万".
    static std::string countText(int count);

    // Books the record with the player model and the inventory at once.
    static CLayerNewEventBattleEnd* create(const std::string& record, std::function<void()> finish);
    const char* getDescriptionClass() const override { return "CLayerNewEventBattleEnd"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void close();
    void checkEventDataWindow();

    const Record& getRecord() const { return record_; }
    const RewardWalk& getRewards() const { return rewards_; }
    int getOldTotal() const { return oldTotal_; }
    int getNewTotal() const { return newTotal_; }
    int getOldRank() const { return oldRank_; }
    int getPageIndex() const { return page_; }
    engine::Node* getContent() const { return content_; }
    engine::ScrollView* getRewardView() const { return rewardView_; }

private:
    friend struct engine::MakeAccess;
    CLayerNewEventBattleEnd() = default;
    void initWithData(const std::string& record);
    void initWithUI();
    void addRow(const char* name, float y, const std::string& caption, const std::string& before,
                const std::string& after);
    void addRewardPart();
    void showAnimation();
    void showPage();
    void finishShow();
    // Counts a label from `from` up by `add` over `duration` seconds.
    void updateScoreLabel(engine::LabelBMFont* label, int from, int add, float duration);

    std::function<void()> finish_;
    Record record_;
    int oldTotal_ = 0, newTotal_ = 0, oldRank_ = 0, eventId_ = 0;
    RewardWalk rewards_;
    engine::Node* content_ = nullptr;
    engine::Node* background_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Node* flash_ = nullptr;
    engine::Node* scorePlate_ = nullptr;
    engine::LabelBMFont* scoreLabel_ = nullptr;
    engine::Node* detailButton_ = nullptr;
    engine::Node* totalRow_ = nullptr;
    engine::Node* rankRow_ = nullptr;
    engine::Node* rewardPart_ = nullptr;
    engine::ScrollView* rewardView_ = nullptr;
    std::vector<engine::Node*> pages_;
    engine::Node* closeButton_ = nullptr;
    int page_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

// The breakdown of an event battle's merit: the stage's clear merit and the
// merit of each defeated enemy, in a scroll list.
class CLayerEventBattleEndDetailWindow : public engine::Layer {
public:
    struct Kill {
        int enemy = 0, merit = 0;
    };
    // "enemy,merit;..." split into entries (an empty text has none).
    static std::vector<Kill> readKills(const std::string& kills);

    static CLayerEventBattleEndDetailWindow* create(int battleId, const std::string& kills, int priority);
    const char* getDescriptionClass() const override { return "CLayerEventBattleEndDetailWindow"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void close();

    const std::vector<Kill>& getKills() const { return kills_; }
    int getClearMerit() const { return clearMerit_; }
    engine::ScrollView* getList() const { return list_; }
    engine::Node* getContent() const { return content_; }

private:
    friend struct engine::MakeAccess;
    CLayerEventBattleEndDetailWindow() = default;
    void initWithUI();

    int priority_ = 0;
    engine::Node* content_ = nullptr;
    engine::ScrollView* list_ = nullptr;
    int battleId_ = 0;
    std::string battleName_;
    int clearMerit_ = 0;
    std::vector<Kill> kills_;
    bool closing_ = false;
};
