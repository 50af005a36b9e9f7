// The weekly pursuit event's main window: it fetches the current event
// ("user/GetActivity") when it enters the scene and then shows one scrolling
// page: the boss, the period, the advantages, the merit with the next merit
// reward, the rank with the countdown to the daily 05:00 settlement, a details
// button (the entrance window), and one row per event battle with the
// attempts left and a battle button; attempts can be bought with gems.
// The back button and the back key work from the start, so that a page whose
// event was refused can be left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/GameListener.h"
#include "campaign/DailyWidgets.h"
#include "engine/engine.h"

class CEventScreenplay;

// A tappable picture with a text overlay: the merit (mode 1) and rank (mode 2) cells.
class bgAreaCell : public engine::Layer {
public:
    static bgAreaCell* create(const std::string& picture, int priority, std::function<void()> callback);
    const char* getDescriptionClass() const override { return "bgAreaCell"; }
    void setAchieveParam(int merit, int itemId, int threshold, bool hasNext);
    void setRankParam(int rank, int bound);
    void updateRankLeftTime(const std::string& text);
    int getMode() const { return mode_; }
    // The texts on the picture, in the order they were placed.
    std::vector<std::string> texts() const;
    engine::LabelTTF* getCountdown() const { return countdown_; }
    engine::Sprite* getPicture() const { return picture_; }

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    bool initCell(const std::string& picture, int priority, std::function<void()> callback);
    bool inside(engine::Touch* touch) const;
    engine::LabelTTF* text(const std::string& value, float size, const engine::Color3B& colour, float x, float y);

    int priority_ = 0;
    engine::Sprite* picture_ = nullptr;
    engine::Node* overlay_ = nullptr;
    bool cancelled_ = false;
    float startX_ = 0;
    std::function<void()> callback_;
    int mode_ = 0;
    engine::LabelTTF* countdown_ = nullptr;
};

// A two-state button of the battle rows.
class buttonAreaCell : public engine::Layer {
public:
    static buttonAreaCell* create(const std::string& normal, const std::string& pressed, int priority,
                                  std::function<void()> callback);
    const char* getDescriptionClass() const override { return "buttonAreaCell"; }
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

private:
    bool initCell(const std::string& normal, const std::string& pressed, int priority, std::function<void()> callback);
    bool inside(engine::Touch* touch) const;
    int priority_ = 0;
    bool cancelled_ = false;
    float startX_ = 0;
    std::function<void()> callback_;
    engine::Scale9Sprite* normal_ = nullptr;
    engine::Scale9Sprite* pressed_ = nullptr;
};

class CLayerEventMainPageGridBox : public engine::Layer {
public:
    static CLayerEventMainPageGridBox* create(int priority);
    ~CLayerEventMainPageGridBox() override;
    const char* getDescriptionClass() const override { return "CLayerEventMainPageGridBox"; }
    virtual bool init(int priority);
    using engine::Layer::init;

    void initUI();
    void introPartInfo();
    void battleSelectPartInfo();
    void initIntroPartUI();
    void showTimeCountPart();
    void showRankTimePart();
    void updateTimer(float dt);
    void battleSelectPartUI();
    void battleCellUI(int row);
    void button_event(engine::Ref* row);
    void buyEventTimesAction();
    void updateAfterBuyTimes(const std::string& text);
    void updateMyRankNum();
    void checkAchievePage();
    void checkRankPage();
    void checkEventInfoPage();
    void openRecharge();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getAttemptsLeft() const { return attemptsLeft_; }
    int getPendingPrice() const { return pendingPrice_; }
    int getContentHeight() const { return contentHeight_; }
    const std::vector<int>& getBattleIds() const { return battleIds_; }
    bgAreaCell* getMeritCell() const { return meritCell_; }
    bgAreaCell* getRankCell() const { return rankCell_; }
    // The attempts shown by a row: its counter, or "0" when the red zero shows.
    std::string shownAttempts(size_t row) const;
    // The period lines as shown ("2015/3/2 (周一)  9:05 开始").
    std::vector<std::string> periodLines() const;

private:
    void showAttempts();

    int cellPriority_ = 0, controlPriority_ = 0;
    engine::Node* background_ = nullptr;
    engine::Node* intro_ = nullptr;
    bgAreaCell* meritCell_ = nullptr;
    bgAreaCell* rankCell_ = nullptr;
    int gap_ = 10, width_ = 831, introHeight_ = 461, rowHeight_ = 130, rowCount_ = 0, contentHeight_ = 461;
    int merit_ = 0, rank_ = 0, eventId_ = 0;
    const CEventScreenplay* event_ = nullptr;
    std::vector<int> colours_, nations_;
    std::vector<int> battleIds_, open_;
    std::vector<engine::LabelBMFont*> counters_, zeros_;
    int nextThreshold_ = 0, nextItem_ = 0, nextBound_ = 0;
    bool hasNext_ = false;
    int attemptsLeft_ = 0;
    int pendingPrice_ = 0;
    std::vector<std::string> period_;
    const char* font_ = "HelveticaNeue-Medium";
};

class CLayerEventMainPageScrollView : public daily::PageScrollView {
public:
    static CLayerEventMainPageScrollView* create(int priority);
    const char* getDescriptionClass() const override { return "CLayerEventMainPageScrollView"; }
    virtual bool init(int priority);
    using engine::Layer::init;
    CLayerEventMainPageGridBox* getContent() const { return static_cast<CLayerEventMainPageGridBox*>(page()); }
};

class CLayerEventMainPageAndSelector : public engine::Layer, public GameListener {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerEventMainPageAndSelector"; }
    bool init(int priority);
    using engine::Layer::init;

    void close();
    void updateEventInfo();
    void initWithUI();
    void handleMessage(int id, std::string payload) override;

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void keyBackClicked() override { close(); }

    CLayerEventMainPageScrollView* getScrollView() const { return scroll_; }

private:
    CLayerEventMainPageScrollView* scroll_ = nullptr;
    engine::Node* title_ = nullptr;
    engine::Node* frame_ = nullptr;
    int priority_ = 0;
};
