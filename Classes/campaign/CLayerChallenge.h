// The daily boss challenge: three bosses drawn by the server (easy, medium,
// hard), the challenges left today by the VIP row, a redraw for gems, and the
// fight button that goes through the legion choice. The window fetches the
// day's state when it is created and holds the touch lock until the answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/engine.h"

// One boss card. A tap selects it (a cleared one refuses); a finger on its
// information mark shows the boss popup until it is lifted.
class ChallengeBossCell : public engine::Layer {
public:
    static constexpr float kWidth = 208, kHeight = 337;
    static ChallengeBossCell* create(int battleId, bool cleared, int priority, std::function<void(int)> callback,
                                     int index);
    const char* getDescriptionClass() const override { return "ChallengeBossCell"; }

    void click(engine::Ref* sender);
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onExit() override;

    int getBattleId() const { return battleId_; }
    bool isCleared() const { return cleared_; }
    engine::Sprite* getFrame() const { return frame_; }
    engine::Sprite* getInfoMark() const { return mark_; }

private:
    bool initCell(int battleId, bool cleared, int priority, std::function<void(int)> callback, int index);
    bool hits(engine::Node* node, engine::Touch* touch) const;

    int priority_ = 0;
    std::function<void(int)> callback_;
    bool cleared_ = false;
    int battleId_ = 0, index_ = 0;
    engine::Vec2 anchor_;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* mark_ = nullptr;
    bool infoShown_ = false, moved_ = false;
    float startX_ = 0;
};

// The boss popup of the challenge, one for the process.
class CLayerChallengeBossInfo : public engine::Layer {
public:
    static CLayerChallengeBossInfo* Self();
    const char* getDescriptionClass() const override { return "CLayerChallengeBossInfo"; }
    void open(int battleId, const engine::Vec2& anchor);
    void close();
    bool isOpen() const { return getParent() != nullptr; }
    int getBattleId() const { return battleId_; }
    // The names of a colour and troop code ("" for an unknown code).
    static std::string colourName(int colour);
    static std::string troopName(int troop);

private:
    friend class hollin::Singleton<CLayerChallengeBossInfo>;
    CLayerChallengeBossInfo() = default;
    engine::Node* content_ = nullptr;
    int battleId_ = 0;
    engine::Vec2 anchor_;
};

class CLayerChallenge : public engine::Layer {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    ~CLayerChallenge() override;
    const char* getDescriptionClass() const override { return "CLayerChallenge"; }

    void initWithUI();
    void updateDataPartUI();
    void selectBattle(int index);
    void runBattle(engine::Ref* sender);
    void refreshInfo();
    void refreshInfoCallBack(engine::Ref* reply);
    void rechargeSuccess(engine::Ref* payload);
    bool isClear(int battleId) const;
    void close();
    void openVipPage();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void keyBackClicked() override { close(); }

    int getUsed() const { return used_; }
    int getMaximum() const { return maximum_; }
    int getSelectedIndex() const { return selected_; }
    const std::vector<int>& getBosses() const { return bosses_; }
    bool isLoaded() const { return loaded_; }
    engine::Node* getContent() const { return content_; }

private:
    bool initWindow(int priority);
    void infoArrived(engine::Ref* payload);
    void infoRefused(engine::Ref* payload);
    void releaseHold();
    void clearSelection();
    void writeCount();

    int priority_ = 0, controlPriority_ = 0;
    engine::Node* content_ = nullptr;
    engine::Node* cards_ = nullptr;
    engine::LabelTTF* left_ = nullptr;
    engine::LabelTTF* max_ = nullptr;
    engine::Sprite* selection_ = nullptr;
    engine::Node* preview_ = nullptr;
    engine::Sprite* caption_ = nullptr;
    engine::Sprite* placeholder_ = nullptr;
    int used_ = 0, maximum_ = 0, price_ = 0;
    std::vector<int> bosses_, cleared_;
    int selected_ = -1;
    bool holding_ = false, loaded_ = false;
};
