// A card effect ("PokerEffect.xml"): cards in the hand show their states and
// the hand pattern they belong to with an effect that plays once when the
// state begins, one that loops while it lasts and one that plays once when
// it ends. The phases are effects of the effect table, placed as their rows
// say, drawn with the blend destination the card gives.
#pragma once

#include <map>

#include "base/Singleton.h"
#include "engine/nodes/Node.h"

struct BattleBuffEffectRecord {
    static constexpr int kNotCreatable = -1;

    int start = 0;  // effect id played once; 0 none; -1 the card effect is not created
    int loop = 0;   // effect id looped while the state lasts; 0 none
    int end = 0;    // effect id played once at the end; 0 none
};

class BattleBuffEffectMap {
public:
    static BattleBuffEffectMap* getInstance();
    static void destroyInstance();
    // The record, or {0, 0, 0} for an unknown id.
    const BattleBuffEffectRecord& getBuff(int id) const;

private:
    friend class hollin::Singleton<BattleBuffEffectMap>;
    BattleBuffEffectMap();

    BattleBuffEffectRecord empty_;
    std::map<int, BattleBuffEffectRecord> records_;
};

class NewSKEffectSprite;

class BattleBuffSprite : public engine::Node {
public:
    static constexpr int kLoopTag = 54745;
    // Seconds between hiding an ended card effect and detaching it.
    static constexpr float kRemoveDelay = 0.1f;

    // Auto-released and already started; none when the record's start is -1.
    static BattleBuffSprite* create(int effectId, unsigned blendDst);

    const char* getDescriptionClass() const override { return "BattleBuffSprite"; }
    std::string getDescriptionDetail() const override;
    int getEffectId() const { return effectId_; }
    // Ends the effect: after the loop's current pass, the end phase, then
    // the node goes.
    void endBuff(bool animated);
    bool isEnding() const { return ending_; }

private:
    friend struct engine::MakeAccess;
    BattleBuffSprite(int effectId, unsigned blendDst, const BattleBuffEffectRecord& record)
        : blendDst_(blendDst), effectId_(effectId), record_(record) {}
    void start();
    void startLoop();
    void runEnd();
    void removeSelfSoon();
    // The phase's placed effect with the card's blend destination, or none.
    NewSKEffectSprite* phase(int effectId, bool loop);

    unsigned blendDst_;
    int effectId_;
    const BattleBuffEffectRecord record_;
    bool ending_ = false;
};
