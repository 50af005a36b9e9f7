// The card of the battle hand as a node: CPokerView is the face (unit
// portrait, border by the general's official rank, colour, value, selection
// mark, back, troop type icon); CPoker is the card that stands in a hand slot,
// takes touches (tap, drag across cards, long touch), shows its state effect,
// its type ban, the trigger of its general and the hand's multiplier, and
// moves and turns. The hand (CPokerManager) decides what a touch selects.
#pragma once

#include <string>

#include "engine/nodes/Scene.h"
#include "newBattle/Poker.h"
#include "newBattle/PokerType.h"

namespace engine {
class Sprite;
}
class CPeople;

class CPokerView : public engine::Layer {
public:
    static CPokerView* create(int unitId, int value, bool inBattle, int style);

    const char* getDescriptionClass() const override { return "CPokerView"; }
    virtual void initPoker();

    void selected();
    void unSelected();
    bool isSelected() const { return selected_; }
    void showPokerBG();
    void hidePokerBG();
    void showPokerValue();
    void hidePokerValue();
    void setAvatar(const std::string& frameName);
    void setBorder(int officialRank);
    void setPokerColor(int colour);
    void setPokerValue(int value);

    // The unit row: the troop table first, the general table otherwise.
    const CPeople* getUnit() const { return unit_; }
    bool isGeneral() const { return isGeneral_; }

protected:
    friend struct engine::MakeAccess;
    CPokerView() = default;

    // The sprite under `slot`, made on first use, showing `frame`, at
    // `offset` from the face's centre.
    engine::Sprite* place(engine::Sprite*& slot, const std::string& frame, float x, float y, int z);

    int unitId_ = 0;
    int value_ = 0;
    bool inBattle_ = false;
    int style_ = 0;
    const CPeople* unit_ = nullptr;
    bool isGeneral_ = false;
    bool selected_ = false;
    engine::Sprite* border_ = nullptr;
    engine::Sprite* avatar_ = nullptr;
    engine::Sprite* colour_ = nullptr;
    engine::Sprite* valueImage_ = nullptr;
    engine::Sprite* mark_ = nullptr;
    engine::Sprite* back_ = nullptr;
    engine::Sprite* troopType_ = nullptr;
};

class CPoker : public engine::Layer {
public:
    static constexpr int kTouchPriority = -129;
    static constexpr float kLongTouchSeconds = 0.6f;
    static constexpr float kDragDistance = 10.f;
    static constexpr int kTriggerTag = 4359309;

    // Null for a card text that is not four numbers of a card.
    static CPoker* create(int index, const Poker& data);
    static CPoker* create(int index, const std::string& cardText);
    // The colour a card's value is classified with: the general row's colour
    // for a general's own card, the troop row's otherwise (0 without a row).
    static int colourOf(const Poker& data);

    const char* getDescriptionClass() const override { return "CPoker"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;

    virtual bool getIsServed() const { return served_; }
    virtual void setIsServed(bool served) { served_ = served; }
    virtual void setPokerState(PokerState state, int unused);
    virtual const Poker& getPokerData() const { return data_; }
    virtual void setPokerData(const Poker& data);

    int getIndex() const { return data_.index; }
    // The card is named after its place in the hand ("poker3"), so that
    // scripted input and the scene dump find it.
    void setIndex(int index) {
        data_.index = index;
        setName("poker" + std::to_string(index));
    }
    int getValue() const { return data_.value; }
    int getTroopID() const { return data_.troopId; }
    bool isGeneralCard() const { return data_.isGeneralCard(); }
    int getColour() const { return colour_; }
    CPokerView* getPoker() const { return face_; }
    void setPokerPosition(int slot) { pokerPosition_ = slot; }
    int getPokerPosition() const { return pokerPosition_; }
    void lock() { locked_ = true; }
    void unLock() { locked_ = false; }
    bool isLocked() const { return locked_; }

    // Selection: the mark and the card's place; the notices ask the hand.
    void selected();
    void unSelected();
    bool isSelected() const { return selected_; }
    void postSelected();
    void postUnSelected();
    void pokerChangeSelectState();
    void triggerSelectState(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    void applySelect();
    void fireSelect();

    // Where the card's slot is: x = slot × 127 + 135, y = 10, 30 higher selected.
    engine::Vec2 slotPosition() const;
    void moveTo(bool animated);
    void deletePoker();
    void openPokerBack();
    void closePokerBack();
    void pokerChange(const Poker& data);
    void changePokerValue(int value);

    void removePokerState(PokerState state);
    void updateTypeBanState(int ban);
    int getTypeBan() const { return typeBan_; }

    void triggerPokerPattern();
    void cancelPokerPattern();
    bool checkPokerPatternTrigger();
    bool isPatternShown() const { return patternShown_; }
    void decoratePokerMultiply(POKER_TYPE type, bool colourBonus, float extra);
    // The multiplier label's text ("" when none is shown).
    std::string getMultiplyText() const;

    engine::Node* getEffectNode() const { return effectNode_; }
    engine::Node* getTopNode() const { return topNode_; }

private:
    friend struct engine::MakeAccess;
    CPoker() = default;
    bool initWithData(int index, const Poker& data);
    void buildFace();
    // The other cards of the hand: the card's siblings.
    std::vector<CPoker*> handCards() const;

    Poker data_;
    int colour_ = 0;
    CPokerView* face_ = nullptr;
    int pokerPosition_ = 0;
    bool selected_ = false;
    bool served_ = false;
    bool locked_ = false;
    bool patternShown_ = false;
    int typeBan_ = 0;
    bool touching_ = false;
    bool longTouchFired_ = false;
    float touchTime_ = 0.f;
    bool highlighted_ = false;
    bool dragLeft_ = false;
    engine::Vec2 touchStart_;
    engine::Node* effectNode_ = nullptr;
    engine::Node* topNode_ = nullptr;
    engine::Node* multiplyNode_ = nullptr;
    engine::Sprite* highlight_ = nullptr;
};
