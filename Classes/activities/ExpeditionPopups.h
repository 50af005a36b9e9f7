// The expedition window's popups: the general chooser (idle generals, the
// slot's nation first; names "general<id>", "start", "return"), the reward
// display a claim shows ("confirm") and the dispatch-limit explanation, a
// window ("close", "recharge").
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class BaseItemAvatar;

class ExpeditionGeneralIcon : public engine::Node {
public:
    static ExpeditionGeneralIcon* create(int general, int priority);
    const char* getDescriptionClass() const override { return "ExpeditionGeneralIcon"; }
    void onEnter() override;
    void onExit() override;
    void unselect();
    bool isMarked() const { return tick_ && tick_->isVisible(); }
    int getGeneral() const { return general_; }

private:
    bool init(int general, int priority);
    bool moved_ = false;
    int general_ = 0;
    engine::Sprite* tick_ = nullptr;
    BaseItemAvatar* portrait_ = nullptr;
    engine::Vec2 start_;
};

class ExpeditionGeneralSelectView : public engine::Layer {
public:
    static ExpeditionGeneralSelectView* create(std::function<void(int)> start, int priority, int nation);
    const char* getDescriptionClass() const override { return "ExpeditionGeneralSelectView"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    void showGeneralList(const std::vector<int>& generals, int nation);
    void selectedGeneral(int general);
    int getChosen() const { return chosen_; }
    const std::vector<int>& getShown() const { return shown_; }

private:
    bool init(std::function<void(int)> start, int priority, int nation);
    int controlPriority_ = 0;
    engine::Node* icons_ = nullptr;
    engine::ScrollView* scroll_ = nullptr;
    std::function<void(int)> start_;
    int chosen_ = 0;
    std::vector<int> shown_;
};

class ExpeditionRewardView : public engine::Layer {
public:
    // Built by the expedition model when a reward was claimed.
    static void show(const std::vector<std::pair<int, int>>& items, int general, int flag);
    static ExpeditionRewardView* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "ExpeditionRewardView"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void setReward(const std::vector<std::pair<int, int>>& items);
    void setGeneral(int general);
    void setTitle(int flag);
    int getMedal() const { return medal_; }
    engine::Node* getRewardNode() const { return rewards_; }

private:
    bool init(engine::Ref* argument, int priority);
    int controlPriority_ = 0;
    engine::Node* container_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Node* general_ = nullptr;
    engine::Node* rewards_ = nullptr;
    engine::LabelTTF* name_ = nullptr;
    int medal_ = 0;
};

// The three thresholds the explanation names and whether each is reached.
struct DispatchRows {
    int level = 0;  // the open level of the extra-general unlock
    int vip1 = -1;  // the first VIP level with expedition generals
    int vip2 = -1;  // the next VIP level with more
    bool reached[3] = {false, false, false};
};
DispatchRows dispatchRows(int accountLevel, int vipLevel);

class ExpeditionDispatch : public engine::Layer {
public:
    // Window factory; the argument is not used.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "ExpeditionDispatch"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    const std::vector<std::string>& getRowTexts() const { return rowTexts_; }

private:
    bool init(int priority);
    std::vector<std::string> rowTexts_;
};
