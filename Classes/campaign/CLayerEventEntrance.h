// The details window of the weekly pursuit event: its introduction, period
// and rules, the player's merit with the next merit reward, and the rank with
// the rewards of its tier. Its buttons post bus 10072 ("code%data"); the
// window, listening while it is in the scene, opens the popup of the code:
// 0 the merit rewards, 1 the hero board, 2 the ranking tiers, 3 every
// difficulty's rewards (no control of this window posts 3).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/GameListener.h"
#include "campaign/DailyWidgets.h"
#include "engine/engine.h"

class CEventScreenplay;

class CLayerEventEntranceGridBox : public engine::Layer {
public:
    static CLayerEventEntranceGridBox* create(int priority);
    const char* getDescriptionClass() const override { return "CLayerEventEntranceGridBox"; }
    virtual bool init(int priority);
    using engine::Layer::init;

    void initUI();
    void initIntroPartUI();
    void initAchievePartUI();
    void initRankPartUI();
    void initInfoShow();
    void achieveInfoFunc();
    void rankInfoFunc();
    void itemShowFunc(const std::vector<int>& ids, int part);
    void checkAchievement();
    void checkRank();
    void checkRankBonus();
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getNextThreshold() const { return nextThreshold_; }
    const std::vector<int>& getNextItems() const { return nextItems_; }
    const std::vector<int>& getTierItems() const { return tierItems_; }
    int getContentHeight() const { return contentHeight_; }
    // The shown texts of the merit and rank parts: the next threshold and the rank.
    std::string shownThreshold() const;
    std::string shownRank() const;
    const std::vector<std::string>& periodLines() const { return period_; }

private:
    // The header and boxes of a part; returns how the part places a node at a
    // point from its top-left corner.
    std::function<void(engine::Node*, float, float)> partHeader(engine::Node* part, const char* caption,
                                                                const char* boxCaption);
    engine::Node* introBack_ = nullptr;
    engine::Node* intro_ = nullptr;
    engine::Node* meritPart_ = nullptr;
    engine::Node* rankPart_ = nullptr;
    const CEventScreenplay* event_ = nullptr;
    int merit_ = 0, eventId_ = 0, endTime_ = 0;
    std::string creditLoot_;
    int nextThreshold_ = 0;
    std::vector<int> nextItems_;
    int rank_ = 0;
    std::string numberLoot_;
    std::vector<int> tierItems_;
    int gap_ = 12, width_ = 831, introHeight_ = 690, partHeight_ = 325, contentHeight_ = 0;
    const char* font_ = "HelveticaNeue-Medium";
    int controlPriority_ = 0;
    engine::LabelTTF* threshold_ = nullptr;
    engine::LabelBMFont* rankLabel_ = nullptr;
    std::vector<std::string> period_;
};

class CLayerEventEntranceScrollView : public daily::PageScrollView {
public:
    static CLayerEventEntranceScrollView* create(int priority);
    const char* getDescriptionClass() const override { return "CLayerEventEntranceScrollView"; }
    virtual bool init(int priority);
    using engine::Layer::init;
    CLayerEventEntranceGridBox* getContent() const { return static_cast<CLayerEventEntranceGridBox*>(page()); }
};

class CLayerEventEntrance : public engine::Layer, public GameListener {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerEventEntrance"; }
    bool init(int priority);
    using engine::Layer::init;

    void initWithUI();
    void close();
    void handleMessage(int id, std::string payload) override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void keyBackClicked() override { close(); }
    CLayerEventEntranceScrollView* getScrollView() const { return scroll_; }

private:
    CLayerEventEntranceScrollView* scroll_ = nullptr;
    engine::Node* frame_ = nullptr;
    int priority_ = 0;
};
