// The arena's rules window and its guide of poker hands. The rules window
// shows the player's current and best rank, the daily reward of his rank,
// the rules and the rewards of ranks 1 to 20, and opens the hand guide,
// which shows each hand type with an example and its description.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "shell/WindowFrame.h"

// One entry of the hand guide.
struct pokerHandInfo {
    int index = 0;
    std::string name;
    std::string example;
    bool flush = false;
    int sizeType = 0;
    std::string introText;
};

class CLayerPVPRules : public WindowFrame {
public:
    static constexpr int kRankedRows = 20;
    static constexpr const char* kFont = "HelveticaNeue-Medium";

    static engine::Layer* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerPVPRules"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The reward text of a rank: the rank-reward bracket whose key (the last
    // rank of the bracket) is the first at least the rank; "" below every bracket.
    static std::string rewardOfRank(int rank);
    // The hand guide's entries: the table's indexes 17 down to 1 that it has.
    static std::vector<pokerHandInfo> guideEntries();
    // The rule lines as they read, top-down.
    static std::vector<std::string> ruleLines();

    int getMyRank() const { return myRank_; }
    int getBestRank() const { return bestRank_; }
    const std::string& getMyReward() const { return myReward_; }
    const std::vector<std::string>& getRankRewards() const { return rankRewards_; }
    void openPokerPage();

private:
    friend struct engine::MakeAccess;
    CLayerPVPRules() = default;
    bool initWith(int touchPriority);
    void initWithData();
    void initContentShow();
    void initListShow();
    // Draws the entries of a reward text from `x` on `parent`; returns where they end.
    float drawReward(engine::Node* parent, const std::string& reward, float x, float y, bool inList);

    engine::Node* content_ = nullptr;
    int touchPriority_ = 0;
    int myRank_ = 0;
    int bestRank_ = 0;
    std::string myReward_;
    std::vector<std::string> rankRewards_;
};

class CLayerPVPCards : public engine::Layer {
public:
    static constexpr const char* kFont = "HelveticaNeue-Medium";

    static engine::Layer* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerPVPCards"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    // The card picture of an example token by the row's size type.
    static std::string cardPicture(int sizeType, const std::string& token);
    const std::vector<pokerHandInfo>& getEntries() const { return entries_; }
    engine::ScrollView* getList() const { return list_; }
    // Shrinks the window, then goes back.
    void close();

private:
    friend struct engine::MakeAccess;
    CLayerPVPCards() = default;
    bool initWith(int touchPriority);
    void initCardsList();
    engine::Node* buildRow(const pokerHandInfo& entry);

    int closePriority_ = 0;
    engine::Node* content_ = nullptr;
    engine::ScrollView* list_ = nullptr;
    std::vector<pokerHandInfo> entries_;
    int touchPriority_ = 0;
    bool closing_ = false;
};
