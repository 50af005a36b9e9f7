// Self-contained animated nodes of the victory screen, the stage lists and
// the weekly battle screens: the row with the level reached and the
// experience and money gained, the cup with the count of cards left over,
// the medal of a stage result and a glowing ring. Screens create them in two
// phases (allocate, init, auto-release), start them with a function to call
// at their end and leave them in their tree.
#pragma once

#include <functional>

#include "engine/engine.h"
#include "shell/ChildOpacity.h"

// The medal of a stage result.
enum BattleClearStatus : int {
    BattleClearStatus_Cleared = 1,       // "jie_liang_dao_tong_guan.png"
    BattleClearStatus_Conquered = 2,     // "jie_liang_dao_jin_gong.png"
    BattleClearStatus_Won = 3,           // "txt_zheng_tao_cheng_gong.png"
    BattleClearStatus_GreatVictory = 4,  // "txt_zheng_tao_da_cheng_gong.png"
};

// A colour node whose opacity reaches every picture and label below it, so
// that fading it fades them together.
class OpacityNode : public engine::NodeRGBA {
public:
    const char* getDescriptionClass() const override { return "OpacityNode"; }
    HOLLIN_CHILD_OPACITY_PROTOCOL()
};

class BattleEndRewardText : public OpacityNode {
public:
    static constexpr float kFadeIn = 0.16f;

    bool init() override;
    const char* getDescriptionClass() const override { return "BattleEndRewardText"; }
    // Writes the level and "+" gains, fades the row in and runs `end` when
    // the fade-in has finished.
    void play(int level, int experience, int money, std::function<void()> end);
    void close();

    engine::LabelTTF* getLevelLabel() const { return level_; }
    engine::LabelTTF* getExperienceLabel() const { return experience_; }
    engine::LabelTTF* getMoneyLabel() const { return money_; }

private:
    engine::LabelTTF* level_ = nullptr;
    engine::LabelTTF* experience_ = nullptr;
    engine::LabelTTF* money_ = nullptr;
    std::function<void()> end_;
};

class BattleEndCupAnimate : public engine::Node {
public:
    static constexpr float kCupAt = 0.48f;
    static constexpr float kEndAt = 1.16f;

    const char* getDescriptionClass() const override { return "BattleEndCupAnimate"; }
    // The background, the sign and the count fade in; the cup comes at 0.48 s
    // and `end` runs at 1.16 s, whether the cup's animation still runs or not.
    void play(int count, bool withGlow, std::function<void()> end);
    // Adds the cup's skeleton animation (with the ring when glowing).
    void cup(engine::Bool* withGlow);
    void close();

    engine::Node* getCupContainer() const { return container_; }

private:
    engine::Node* container_ = nullptr;
    std::function<void()> end_;
};

// The glow and the turning flash behind a cup.
class CircleAnimate : public engine::NodeRGBA {
public:
    bool init() override;
    const char* getDescriptionClass() const override { return "CircleAnimate"; }
};

class BattleClearAnimate : public engine::Node {
public:
    static const char* medalFor(int status);

    bool init() override;
    const char* getDescriptionClass() const override { return "BattleClearAnimate"; }
    // Medal s shows at once, the others not; any other value shows none.
    void setStatus(int status);
    // Medal s pops in and then `end` runs; any other value stores `end` and
    // does nothing further.
    void playerAnimate(int status, std::function<void()> end);
    void callBack();

    // Medal of status 1 to 4.
    engine::Sprite* getMedal(int status) const;

private:
    engine::Sprite* medals_[4] = {};
    std::function<void()> end_;
};
