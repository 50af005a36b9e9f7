// The presentation around the waves of a PVE battle: the talk at the start of
// a wave (the tables "t_battledialogue.xml" and "t_dialogue.xml", the choice
// of the player's general who takes part, the typewriter window) and the boss
// splash before the last wave.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "base/TableRows.h"
#include "engine/base/Ref.h"
#include "engine/builder/BuilderReader.h"
#include "engine/display/Sprite.h"
#include "engine/labels/LabelTTF.h"
#include "engine/nodes/Scene.h"

namespace engine {
class Array;
class CallFunc;
}

// ---- UTF-8 text ----

// The characters of the text (bytes that are not continuation bytes).
int utf8_length(const std::string& text);
// `length` characters from character `start` (to the end for npos or a
// length past the end); empty when start lies at or past the end or a byte
// that cannot begin a character is met where one should begin.
std::string utf8_substr(const std::string& text, size_t start, size_t length);
// The byte position of the last space; -1 without one or at a byte that
// cannot begin a character.
int lastspace(const std::string& text);

// ---- The tables ----

// A row of "t_battledialogue.xml": which battle and wave (from 1) has which talk.
class BattleTalk {
public:
    static std::unique_ptr<BattleTalk> create(const tables::Row& row);
    int getBattleID() const { return battleId_; }
    int getBattleWave() const { return wave_; }
    // The ids of the talk's lines joined by ",".
    const std::string& getTalkID() const { return talkIds_; }
    const std::vector<int>& getBossEnemyIDs() const { return bossEnemyIds_; }

private:
    int battleId_ = 0;
    int wave_ = 0;
    std::string talkIds_;
    std::vector<int> bossEnemyIds_;
};

// A row of "t_dialogue.xml": one line of a talk.
class TalkWords {
public:
    static constexpr int kPlayerSpeaks = 1;
    // Texts in the language of that code ("content_en"), else the plain ones.
    static std::unique_ptr<TalkWords> create(const tables::Row& row, const std::string& language);
    int getTalkID() const { return talkId_; }
    // The speaker type: 1 = the player's general speaks.
    int getHeroID() const { return speakerType_; }
    // The speaker's picture name.
    const std::string& getEnemyID() const { return speakerPicture_; }
    const std::string& getEnemyName() const { return speakerName_; }
    const std::string& getTalkString() const { return line_; }

private:
    int talkId_ = 0;
    int speakerType_ = 0;
    std::string speakerPicture_;
    std::string speakerName_;
    std::string line_;
};

// Both tables, read once per process on first use. A talk is keyed by its
// battle and wave.
class AnalyzeXMLData {
public:
    static AnalyzeXMLData* Self();
    const BattleTalk* getElementByBattleIDandWaveID(int battleId, int wave) const;
    const TalkWords* getElementByTalkID(int id) const;

private:
    friend class hollin::Singleton<AnalyzeXMLData>;
    AnalyzeXMLData();

    std::map<std::pair<int, int>, std::unique_ptr<BattleTalk>> talks_;
    std::map<int, std::unique_ptr<TalkWords>> words_;
};

// ---- The battle's talks ----

class BattleDialogue {
public:
    static BattleDialogue* Self();

    // For the battle screen being entered: keeps the battle and chooses the
    // general of the focused legion who talks (not one of the talk's boss
    // enemies). 0 when the battle has no talk or no general can talk; such a
    // battle shows no talks.
    int init(int battleId);
    // At the start of wave `wave` (from 0): opens the wave's talk when the
    // player has not cleared the battle yet (true), else runs `done` at once.
    // `done` runs when the last line is dismissed.
    bool trigger(int wave, std::function<void()> done);
    int getHero() const { return hero_; }

private:
    friend class hollin::Singleton<BattleDialogue>;
    BattleDialogue() = default;

    int battleId_ = 0;
    const BattleTalk* talk_ = nullptr;
    int hero_ = 0;
};

// The talk window: the player's general on the left, the other speaker on
// the right, the line typed one character every 0.02 s in pages; a touch
// completes the page, then turns it, then moves to the next line; after the
// last line the window closes and its callback runs.
class CDialogueFrame : public engine::Layer, public engine::BuilderMemberAssigner {
public:
    static constexpr int kTouchPriority = static_cast<int>(0x80000003);
    static constexpr float kTypingInterval = 0.02f;
    static constexpr int kEnglishPage = 105;
    static constexpr int kPage = 44;

    // The window factory; `argument` is an array: the talk ids as a text,
    // the hero id as an integer and optionally the callback (a call object).
    static engine::Layer* create(engine::Ref* argument, int priority);

    const char* getDescriptionClass() const override { return "CDialogueFrame"; }
    bool onAssignBuilderMember(const std::string& memberName, engine::Node* node) override;
    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void showMessage(int talkId);
    void characterShowA();

    const std::string& getShownText() const;
    int getLineIndex() const { return lineIndex_; }
    int getShown() const { return shown_; }
    int getPageEnd() const { return pageEnd_; }
    engine::Node* getLeftCover() const { return leftCover_.get(); }
    engine::Node* getRightCover() const { return rightCover_.get(); }
    engine::Node* getLeftLabelNode() const { return leftLabelNode_.get(); }
    engine::Node* getRightLabelNode() const { return rightLabelNode_.get(); }
    engine::Sprite* getLeftPic() const { return leftPic_.get(); }
    engine::Sprite* getRightPic() const { return rightPic_.get(); }
    engine::LabelTTF* getLeftLabel() const { return leftLabel_.get(); }
    engine::LabelTTF* getRightLabel() const { return rightLabel_.get(); }

private:
    friend struct engine::MakeAccess;
    CDialogueFrame() = default;
    bool initWithUI(engine::Array* argument, int priority);
    void layoutPage(int start);
    void stopTyping();
    void appendText(const std::string& text);

    engine::RefPtr<engine::Node> leftLabelNode_, rightLabelNode_, leftCover_, rightCover_;
    engine::RefPtr<engine::LabelTTF> leftLabel_, rightLabel_, battleDialog_;
    engine::RefPtr<engine::Sprite> leftPic_, rightPic_;
    std::vector<int> talkIds_;
    int lineIndex_ = 0;
    int heroId_ = 0;
    std::string heroName_;
    engine::RefPtr<engine::CallFunc> callback_;
    std::string line_;
    std::string shownText_;
    int shown_ = 0;
    int pageEnd_ = 0;
    int lineLength_ = 0;
    bool closed_ = false;
};

// ---- The boss splash ----

// Announces the boss of the last wave with his portrait and name for 2.2 s,
// then removes itself and runs `done`.
class CBossLayer : public engine::Layer {
public:
    static constexpr float kLeft = 88.f;  // the left margin of the 960-wide play area
    static constexpr float kDuration = 2.2f;

    // Auto-released. `done` (the battle layer's next step, on `target`)
    // holds what it needs; the splash keeps no reference to the target.
    static CBossLayer* create(int enemyId, engine::Node* target, std::function<void()> done);
    const char* getDescriptionClass() const override { return "CBossLayer"; }

private:
    friend struct engine::MakeAccess;
    CBossLayer() = default;
    bool init(int enemyId);
    using engine::Layer::init;

    std::function<void()> done_;
    engine::LayerColor* flash_ = nullptr;
};
