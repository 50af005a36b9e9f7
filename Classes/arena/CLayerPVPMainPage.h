// The arena's home screen: the player's rank, the defence team's power, the
// battles left with their purchase, the badge of unclaimed point rewards, up
// to five opponent cards with a challenge button each, the cool-down with its
// clearance, the change of opponents with its price, and the menu row that
// opens the defence editor, the store, the ranking, the reports and the
// point rewards. The page asks for the arena state first and is built when
// it arrives; a refused state closes the page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/PVPManager.h"

namespace CommonUtils {
class TouchHold;
}

namespace engine {
class LabelBMFont;
class LabelTTF;
class Sprite;
}  // namespace engine

class PVPOpponentCell : public engine::Layer {
public:
    static constexpr float kWidth = 155.f;
    static constexpr float kHeight = 314.f;

    // The challenge runs with the card's list position.
    static PVPOpponentCell* create(const Opponent& opponent, int listPosition, int pagePriority,
                                   std::function<void(int)> challenge);
    const char* getDescriptionClass() const override { return "PVPOpponentCell"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return false; }

    void setKnifeStatus(bool shown);
    bool getKnifeStatus() const;
    // Moves both knives to their resting points plus the offset, shows them
    // and, after the delay, moves them back in the given duration.
    void showKnifeAnima(const engine::Vec2& offset, float duration, float delay);
    int getListPosition() const { return position_; }
    const Opponent& getOpponent() const { return opponent_; }

private:
    bool init(const Opponent& opponent, int listPosition, int pagePriority, std::function<void(int)> challenge);
    int priority_ = 0;
    int position_ = 0;
    Opponent opponent_;
    std::function<void(int)> challenge_;
    engine::Sprite* knife_ = nullptr;
    engine::Sprite* knifeShadow_ = nullptr;
};

class CLayerPVPMainPage : public engine::Layer {
public:
    // The window factory the hub calls; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerPVPMainPage"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    // The menu row and the page's buttons.
    void openDefenseFormation();
    void openShopPage();
    void openRankListPage();
    void openBattleReportPage();
    void openPVPPointPage();
    void openRulePage();
    void openRecharge();
    // A card's challenge button.
    void battleStart(int listPosition);
    void stopCoolingAction();
    // The "+" button and its question's confirm.
    void addBattleCount();
    void checkBeforeAdd();
    void changeOpponent();

    // The one-second countdown.
    void updateTimer(float dt);

    bool isBuilt() const { return built_; }
    const std::vector<Opponent>& getOpponents() const { return opponents_; }
    const std::vector<PVPOpponentCell*>& getCards() const { return cards_; }
    bool isRewardReady() const { return rewardFlag_; }
    bool isCountingDown() const { return countdown_; }
    bool isDealing() const { return hold_ != nullptr; }
    std::string getBattlesText() const;
    std::string getChangePriceText() const;
    std::string getTimeText() const;
    std::string getRankText() const;
    std::string getPowerText() const;

private:
    bool init(int priority);
    void stateArrived(PVPError e);
    void initWithUI();
    void initWithInfo();
    void initUserInfoUI();
    void initLowerPartUI();
    void initMenuPartUI();
    void initOpponentArea(int mode);
    void showKnivesAction();
    void releaseHold();
    void observeModel();

    void changeBattleCount();
    void updateMyBattlePower();
    void updateMyRank();
    void updateMyPoint();
    void updateNextBattleTime();
    void updateMyOpponent();
    void updateBattleReport();
    void showCountdown(bool shown);

    int priority_ = 0;
    int controlPriority_ = 0;
    bool built_ = false;
    engine::Node* content_ = nullptr;
    engine::Node* container_ = nullptr;
    engine::Node* badge_ = nullptr;
    engine::LabelBMFont* rankLabel_ = nullptr;
    engine::LabelBMFont* powerLabel_ = nullptr;
    engine::LabelTTF* battlesLabel_ = nullptr;
    engine::LabelTTF* battlesShadow_ = nullptr;
    engine::LabelTTF* priceLabel_ = nullptr;
    engine::LabelTTF* badgeLabel_ = nullptr;
    engine::LabelTTF* badgeShadow_ = nullptr;
    std::vector<engine::Node*> coolDown_;
    engine::LabelTTF* timeLabel_ = nullptr;
    engine::LabelTTF* timeShadow_ = nullptr;
    int myPower_ = 0;
    int myRank_ = 0;
    int points_ = 0;
    int changePrice_ = 0;
    int battlesLeft_ = 0;
    int battleMax_ = 5;
    int nextBattle_ = 0;
    bool rewardFlag_ = false;
    bool countdown_ = false;
    std::vector<Opponent> opponents_;
    std::vector<PVPOpponentCell*> cards_;
    std::shared_ptr<CommonUtils::TouchHold> hold_;
};
