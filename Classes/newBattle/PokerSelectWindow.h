// The strategy selection windows of the battle screen: the player chooses
// hand cards, cards the server offers, a number or an assisting friend, and
// the window sends the strategy's use. Each is a window of the battle scene's
// window stack, opened by the strategy bar (CLayerBattleStrategySelect) with
// the strategy id as an engine integer; the answer closes it (the strategy
// manager, or the replacement answer of the offered-card windows).
//
//   panel 1 StrategyUseViewFriendSelect  one assisting friend   "user/Sp" itemid, enemy, friend
//   panel 2 StrategySelectMini           hand cards             "user/Sp" list = indexes in order of choice
//   panel 3 StrategyMultiple             offered cards          offer "user/Sp", then "user/end_wait"
//   panel 4 StrategyRadio                a hand and an offered card   offer "user/Sp", then "user/end_wait"
//   panel 5 StrategySelectNumber         hand cards and a number      "user/Sp" list, num
//
// The hand panel lies over the seven hand cards: tapping slot i selects or
// unselects the face of the hand card there, within the strategy's count
// max and ban flag (1 general cards only, 2 troop cards only). With a count
// max of 1 the choice moves to the tapped card.
//
// Every window has a close button at its top right, the way out of a window
// that cannot be confirmed (no assisting friend, an offer that never came, a
// refused use). Refusals and missing choices are toasts; the window stays.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "newBattle/Poker.h"

class CPokerManager;
class CPokerView;
class CStrategy;
namespace CommonUtils {
class ButtonNode;
}

class PokerSelectWindow : public engine::Layer {
public:
    static constexpr int kHandSlotPriority = INT_MIN + 3;
    static constexpr int kConfirmPriority = INT_MIN + 1003;
    static constexpr int kSlots = 7;

    const char* getDescriptionClass() const override { return "PokerSelectWindow"; }
    std::string getDescriptionDetail() const override;
    // The argument is an engine integer holding the strategy id.
    virtual bool init(engine::Ref* argument, int priority);
    using engine::Layer::init;
    virtual void initWithUI();
    virtual engine::Size getWindowSize() const = 0;
    virtual void confirm() = 0;
    virtual void showHandSelectedPanel();
    virtual void handUnSelectedALL();
    virtual int getHadeSelectedCount() const;
    // The indexes of the chosen hand cards in order of choice, joined by ','
    // (with a count max of 1: the index of the one chosen card).
    virtual std::string getHandSelectedListStr() const;
    void addHand(int position);
    void removeHand(int position);
    void openMask(int kind);
    // The slot rule of the hand panel (a touch ended on slot i).
    void touchHandSlot(int position);
    // The way out: closes the window when it is the top window.
    void close();

    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    int getStrategyId() const { return strategyId_; }
    const CStrategy* getStrategy() const { return strategy_; }
    const std::vector<int>& getHandSelection() const { return handList_; }
    int getSingleChoicePosition() const { return singlePosition_; }
    engine::Node* getContent() const { return content_; }
    engine::Node* getCardContainer() const { return cardContainer_; }
    CommonUtils::ButtonNode* getConfirmButton() const { return confirmButton_; }
    CommonUtils::ButtonNode* getCloseButton() const { return closeButton_; }
    engine::Node* getMask() const;

protected:
    PokerSelectWindow() = default;
    static CPokerManager* hand();
    static void toast(const std::string& key);
    // The indexes of the hand cards whose face is selected, in hand order.
    static std::string selectedHandIndexes();
    int countMax() const;
    int effectType() const;
    // Moves the window up by `dy`.
    void raise(float dy);
    // A touch node on the card container that claims touches beginning inside it.
    CommonUtils::ButtonNode* addTouchCell(engine::Node* face, float x, std::function<void()> touched);
    void centreRow(size_t count, float step);

    // The offered-card windows: the offer request, its cards and the
    // replacement answer.
    void requestOffer();
    void showOffer(const std::vector<Poker>& cards, int style);
    void sendChosen(const std::string& indexList, const std::string& changeList);
    void applyChosenCards(const std::string& payload);

    int touchPriority_ = 0;
    int controlPriority_ = 0;
    int strategyId_ = -1;
    const CStrategy* strategy_ = nullptr;
    engine::Scale9Sprite* background_ = nullptr;
    engine::Node* content_ = nullptr;
    engine::Node* cardContainer_ = nullptr;
    engine::LayerColor* maskColour_ = nullptr;
    engine::Scale9Sprite* maskSprite_ = nullptr;
    engine::Scale9Sprite* tipBar_ = nullptr;
    engine::LabelTTF* tipLabel_ = nullptr;
    engine::LabelTTF* tipShadow_ = nullptr;
    CommonUtils::ButtonNode* confirmButton_ = nullptr;
    CommonUtils::ButtonNode* closeButton_ = nullptr;
    int singlePosition_ = -1;
    std::vector<int> handList_;
    std::vector<CPokerView*> offerViews_;
    std::vector<Poker> offered_;
    bool handPanel_ = false;
};

class StrategyUseViewFriendSelect : public PokerSelectWindow {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "StrategyUseViewFriendSelect"; }
    void initWithUI() override;
    engine::Size getWindowSize() const override { return engine::Size(583.f, 454.f); }
    void confirm() override;
    void onEnter() override;
    int getChosenFriend() const { return chosenFriend_; }
    size_t getCellCount() const { return cells_; }

private:
    void buildCells();
    std::vector<int> friends_;
    int chosenFriend_ = -1;
    size_t cells_ = 0;
};

class StrategySelectMini : public PokerSelectWindow {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "StrategySelectMini"; }
    void initWithUI() override;
    engine::Size getWindowSize() const override { return engine::Size(583.f, 298.f); }
    void confirm() override;
};

class StrategyMultiple : public PokerSelectWindow {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "StrategyMultiple"; }
    void initWithUI() override;
    engine::Size getWindowSize() const override { return engine::Size(763.01f, 413.99f); }
    void confirm() override;
    void touchOffered(size_t k);
    const std::vector<CPokerView*>& getOfferViews() const { return offerViews_; }
};

class StrategyRadio : public PokerSelectWindow {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "StrategyRadio"; }
    void initWithUI() override;
    engine::Size getWindowSize() const override { return engine::Size(583.f, 394.f); }
    void confirm() override;
    void touchOffered(size_t k);
    int getChosenOffer() const { return chosenOffer_; }
    const std::vector<CPokerView*>& getOfferViews() const { return offerViews_; }

private:
    int chosenOffer_ = -1;
};

class SelectNumberCell;

class StrategySelectNumber : public PokerSelectWindow {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "StrategySelectNumber"; }
    void initWithUI() override;
    engine::Size getWindowSize() const override { return engine::Size(583.f, 351.f); }
    void confirm() override;
    void touchNumber(size_t j);
    int getChosenNumber() const { return chosenNumber_; }
    const std::vector<SelectNumberCell*>& getCells() const { return cells_; }

private:
    int chosenNumber_ = 0;
    std::vector<SelectNumberCell*> cells_;
};

// An assisting friend's leading general, his name, level and troop type.
class FriendGeneralPokerCell : public engine::Layer {
public:
    // The argument is an engine integer holding the friend's player id; null
    // when the friend's public record is not cached.
    static FriendGeneralPokerCell* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "FriendGeneralPokerCell"; }
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event*) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event*) override;
    void selected();
    void unSelected(engine::Ref* = nullptr);
    bool isSelected() const;
    int getFriendID() const { return friendId_; }

private:
    friend struct engine::MakeAccess;
    FriendGeneralPokerCell() = default;
    bool initCell(engine::Ref* argument, int priority);
    bool inside(engine::Touch* touch) const;
    int touchPriority_ = 0;
    int controlPriority_ = 0;
    int friendId_ = -1;
    CPokerView* face_ = nullptr;
};

// A number of the number window: its signed digit pictures and a highlight.
class SelectNumberCell : public engine::Node {
public:
    static SelectNumberCell* create(const std::string& number);
    const char* getDescriptionClass() const override { return "SelectNumberCell"; }
    std::string getDescriptionDetail() const override;
    void selected();
    void unSelected();
    bool isSelected() const;
    int getNumber() const;

private:
    friend struct engine::MakeAccess;
    SelectNumberCell() = default;
    std::string number_;
    engine::RefPtr<engine::Sprite> highlight_;
};
