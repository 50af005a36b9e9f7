// The victory screen of a PVE battle. It reads the end reply that the battle
// model hands it, books the battle's energy cost, experience, money and (but
// in the tutorial battle) items with the player model and the inventory, and
// then shows a light circle, the title, the medal with the cards left over,
// the level with the experience and money gained and the reward items one by
// one. When the show is over it runs its finish action (the battle layer's
// touch is resumed), or first hands the reply's event record to the event
// result screen. A tap after the show closes it: the level-up popup follows
// when the level rose, else the battle is left.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/nodes/Scene.h"

class NewBattleLayer;
class BattleEndRewardText;

class CLayerBattleEndRewardShow : public engine::Layer {
public:
    static constexpr int kPriority = -10000;
    static constexpr int kItemPriority = -10001;
    static constexpr int kTutorialBattle = 10000;
    static constexpr const char* kClosedNotice = "SYSTEM_BATTLE_REWARD_WINDOW_CLOSE";

    // What an end reply holds: records separated by '|', the first one the
    // reply's header; "5#item#count#third#unused" is a reward (item 20 the
    // experience, 10 the money), "6#..." the event record, "2..." no reward,
    // and any other kind an item booked but not shown.
    struct Rewards {
        long long experience = 0;
        long long money = 0;
        // Shown items in order of first appearance, counts of one id summed.
        std::vector<std::pair<int, int>> items;
        // Item records to book with the inventory: id, count, third field.
        struct Booked {
            int id = 0, count = 0, third = 0;
        };
        std::vector<Booked> booked;
        bool hasEvent = false;
        std::string eventRecord;
    };
    static Rewards readReply(const std::string& reply);

    // `closed` is the finish action, run when the show is over (the layer's
    // touch is resumed). `margin` is the stage's minimum card count less the
    // cards played; a campaign battle (types 1, 3 and 5) shows the medal.
    static CLayerBattleEndRewardShow* create(const std::string& payload, NewBattleLayer* layer,
                                             std::function<void()> closed, int margin, bool campaign);

    const char* getDescriptionClass() const override { return "CLayerBattleEndRewardShow"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void ccTouchEnded(engine::Touch*, engine::Event*) override { close(); }

    // Closes the screen when the show is over and no item card is held.
    void close();
    // An item card's hold: an engine boolean, false while the card is held.
    void setCloseEnable(engine::Ref* flag);

    const std::string& getPayload() const { return payload_; }
    const Rewards& getRewards() const { return rewards_; }
    int getMargin() const { return margin_; }
    bool isCampaign() const { return campaign_; }
    bool isBusy() const { return busy_; }
    bool isCloseEnabled() const { return closeEnabled_; }
    bool isLevelledUp() const { return newLevel_ > oldLevel_; }
    long long getOldLevel() const { return oldLevel_; }
    long long getNewLevel() const { return newLevel_; }
    BattleEndRewardText* getRewardText() const { return rewardText_; }

private:
    friend struct engine::MakeAccess;
    CLayerBattleEndRewardShow() = default;
    void applyToProfile();
    void showLight();
    void showTitle();
    void showMedal();
    void showRewardText();
    void itemStep(float);
    void finishShow();

    std::string payload_;
    std::function<void()> closed_;
    int margin_ = 0;
    bool campaign_ = false;
    Rewards rewards_;
    int shownItems_ = 0;
    long long oldLevel_ = 0;
    long long newLevel_ = 0;
    int battleId_ = 0;
    bool busy_ = true;
    bool closeEnabled_ = true;
    bool applyItems_ = true;
    bool started_ = false;
    BattleEndRewardText* rewardText_ = nullptr;
};
