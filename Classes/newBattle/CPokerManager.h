// The battle hand: deals the starting hand and each round's cards with their
// animations, keeps the hand ordered, lets the player select up to five
// cards, classifies the selection after every change, labels the cards that
// make the hand, builds the "poke" parameter of the round, hides the cards the
// server did not count, breaks and replaces cards, applies type bans and flies
// played cards to the attacking figures.
//
// The hand has seven slots, 0 to 6, left to right. `hand` holds the cards in
// the order they were dealt and sorted (a stable sort by value, the Ace
// highest); each card's index is its number in the "poke" parameter.
//
// While it lives the manager is the battle model's hand (NewBattleData::setHand).
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "newBattle/NewBattleData.h"
#include "newBattle/Poker.h"
#include "newBattle/PokerType.h"

namespace engine {
class Node;
}
class CPoker;

class CPokerManager : public engine::Ref, public BattleHand {
public:
    static constexpr int kMaxSelected = 5;
    static constexpr int kSlots = 7;

    using CardList = std::list<engine::RefPtr<CPoker>>;
    // The cards that make a hand's type, in storage the caller keeps: a
    // classification into it allocates nothing once it has held as many cards.
    // They are the classified list's cards, not references of their own (a
    // reference is a write into each card, a tenth of a classification's cost):
    // the result is good while the list's cards live.
    using TypeCards = std::vector<CPoker*>;

    // Auto-released; the cards are shown on `cardLayer` (the HUD's card node).
    static CPokerManager* create(engine::Node* cardLayer);
    ~CPokerManager() override;

    virtual POKER_TYPE getCurrentPokerType() const { return currentType_; }
    void setCurrentPokerType(POKER_TYPE type) override { currentType_ = type; }
    int getSelectedCount() const override { return static_cast<int>(selectedCards_.size()); }
    void generateUselessList(std::vector<Poker>& cards) override;

    // ---- Dealing ----
    void initPorkerList(const std::string& handText);
    void addPokerList(const std::vector<std::string>& cardTexts, int count);
    void destroyPoker(std::vector<Poker>& cards);
    void destroyPorker(int index);
    void clearPorker(int count);
    void playAddPokerAnimation();
    void moveCurrentCards();
    void moveCardsToRight(int firstSlot, const CardList& cards);
    void dispatchAddCards();
    void sortAllCardToHand();
    void delayAddPokerList();

    // ---- Selection ----
    void selectedPorker(CPoker* card);
    void unSelectedPorker(CPoker* card);
    void unSelectedPokerAll();
    void selectedStateChaos();
    void clearSelected();
    void cancelHighlightAll();
    void addSelectPoker(const std::string& indices);
    void pokerATKChange();
    void displayPokerTypeState(float extra);
    // The indices of the selected cards, in the order of selection, joined by ','.
    std::string getSelectedParam() const;

    // ---- Queries ----
    const CardList& getPorkerList() const { return hand_; }
    const CardList& getSelectedPorkerList() const { return selectedCards_; }
    const CardList& getAddingPorkerList() const { return addingCards_; }
    const CardList& getUselessPorkerList() const { return uselessCards_; }
    CPoker* getPokerForIndex(int index) const;
    CPoker* getPokerForLocation(int slot) const;
    void removeForCurPoker(CPoker* card);
    // Puts a card at the end of the hand list (a strategy's new card, shown
    // once it has turned over).
    void appendPoker(CPoker* card);
    bool isHandCard(const CPoker* card) const;
    int getTypeBan() const { return typeBan_; }

    // ---- Server marks and bans ----
    void removeUseless();
    void triggerTypeBan(int ban);
    void cancelTypeBan(int ban);

    // ---- Playing a card into the battle ----
    // The first selected, not yet served card of that unit (and value, unless 0).
    void sendPokerToBattle(float delay, const engine::Vec2& point, int kind, int troopId, int value,
                           std::function<void()> done);
    void sendPokerToBattle(float delay, const engine::Vec2& point, int kind, CPoker* card, std::function<void()> done);
    void sendPokerToBattleCallback(int id);

    // Classifies the cards in the given order (their values and colours);
    // `result` is emptied and gets the cards that make the type. Nothing is
    // allocated for up to PokerHandReader::kMostCards cards (a hand holds
    // seven).
    static void generatePokerType(const CardList& cards, TypeCards& result, POKER_TYPE& type);

private:
    friend struct engine::MakeAccess;
    explicit CPokerManager(engine::Node* cardLayer);

    struct SendPack {
        engine::RefPtr<CPoker> card;
        int id = 0;
        engine::Vec2 point;
        int kind = 0;
    };
    void startSendPokerToBattle(const SendPack& pack);
    void sendPokerGroundHitCallback(int kind, const engine::Vec2& point);
    // Makes the card of a text for `addingCards`, at `startSlot` with `slot` to go to.
    void addCard(CPoker* card, int startSlot, int slot);
    void renumberHand();

    engine::Node* cardLayer_ = nullptr;
    CardList hand_;
    CardList selectedCards_;
    CardList addingCards_;
    CardList uselessCards_;
    // The selection's type cards, held by selectedCards_: whatever takes a
    // card from the selection classifies it again (unSelectedPorker) or takes
    // the card from here as well (removeForCurPoker, clearSelected).
    TypeCards handCards_;
    POKER_TYPE currentType_ = EMPTY;
    int typeBan_ = 0;
    std::vector<Poker> pendingCards_;
    std::vector<int> brokenIndices_;
    int sendCounter_ = 0;
    std::map<int, std::function<void()>> sendCallbacks_;
};
