/*
 * Plays the talks that come before the waves of a battle and the splash that announces a boss. On
 * entering a battle one general is chosen as the player's speaker; at each wave the matching table
 * row is looked up, and its line ids, the general and the follow-up call go to a window opened
 * through WindowManager. The window fetches each line by id, cuts it into pages counted in
 * characters and types them with a delayed action that renews itself, while touches move it on.
 * The choice must come first, because a hero of 0 suppresses the talks. The splash stands apart: a
 * fixed timeline whose last action detaches the layer and runs its follow-up.
 */
#include "newBattle/BattleDialogue.h"

#include <algorithm>
#include <limits>

#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CBattle.h"
#include "data/CItem.h"
#include "data/GameData.h"
#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Values.h"
#include "engine/display/SpriteFrameCache.h"
#include "model/CFormationConfig.h"
#include "model/PVEManager.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"
#include "widgets/MaskSprite.h"

namespace {

// Both instances are reached through their Self() methods. The talks returned by the tables are
// owned by this instance, so pointers to them are valid only as long as it exists.
hollin::Singleton<AnalyzeXMLData> gTables{"AnalyzeXMLData", hollin::ResetOrder::AnalyzeXMLData};
hollin::Singleton<BattleDialogue> gDialogue{"BattleDialogue", hollin::ResetOrder::BattleDialogue};

constexpr const char* kDialogueFont = "FZDaHei-B02S";
// Marks the pending typing step, so that stopTyping can cancel it without touching other actions
// of the window.
constexpr int kTypingTag = 0x5459;
// Random picks of the talking general before the first eligible one is taken.
constexpr int kHeroPicks = 100;

// The bytes of the character that begins with `lead`; 0 for a byte that
// cannot begin one.
size_t characterBytes(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up end here. Callers must test for 0
    // before advancing, or their loops would stay on the same byte forever.
    return 0;
}

// Calls `row` for each child of the root of the table in document order, up
// to the first child without attributes.
template <class Fn>
void readRows(const std::string& table, Fn row) {
    // The row callback returns nothing and so cannot stop the walk. The flag stays set from the
    // first bare child on, which makes later rows ignored even when they have attributes.
    bool ended = false;
    const bool read = tables::forEachRow(table + ".xml", [&](const tables::Row& e) {
        ended = ended || e.bare();
        if (!ended) row(e);
    });
    if (!read) engine::log("@@ DIALOG: The table %s.xml cannot be read; no talks are shown.", table.c_str());
}

}  // namespace

// ---- UTF-8 text ----

int utf8_length(const std::string& text) {
    // For "aé" (bytes 61 C3 A9) the last byte is a continuation byte, so the count is 2. Nothing
    // is validated here, so malformed text still gets a length although utf8_substr may return
    // nothing for it.
    int count = 0;
    for (unsigned char c : text)
        if (c < 0x80 || c > 0xBF) ++count;
    return count;
}

std::string utf8_substr(const std::string& text, size_t start, size_t length) {
    // `at` walks bytes while `character` counts characters; `from` stays npos until the start
    // character is reached. For "aéb" with start 1 and length 1, `from` becomes 1, the two-byte
    // character moves `at` to 3, and the bytes from 1 to 3 are returned.
    size_t at = 0, character = 0, from = std::string::npos;
    while (at < text.size()) {
        if (character == start) from = at;
        // Tested before the next byte is decoded, so a bad byte just behind the wanted range does
        // no harm.
        if (from != std::string::npos && length != std::numeric_limits<size_t>::max() && character - start >= length)
            return text.substr(from, at - from);
        const size_t bytes = characterBytes(static_cast<unsigned char>(text[at]));
        if (bytes == 0) return "";
        // A last character whose bytes are cut off is clamped to the end of the text and still
        // counts as one.
        at = std::min(at + bytes, text.size());
        ++character;
    }
    return from == std::string::npos ? std::string() : text.substr(from);
}

int lastspace(const std::string& text) {
    int found = -1;
    size_t at = 0;
    while (at < text.size()) {
        const size_t bytes = characterBytes(static_cast<unsigned char>(text[at]));
        if (bytes == 0) return -1;
        if (text[at] == ' ') found = static_cast<int>(at);
        // A cut-off last character may carry the position past the end; that only ends the loop,
        // as the text is not read there again.
        at += bytes;
    }
    return found;
}

// ---- The tables ----

std::unique_ptr<BattleTalk> BattleTalk::create(const tables::Row& row) {
    auto talk = std::make_unique<BattleTalk>();
    talk->battleId_ = hollin::toInteger<int>(tables::readView(row, "battleID"));
    talk->wave_ = hollin::toInteger<int>(tables::readView(row, "waveID"));
    // Kept as text because the talk window receives it that way and splits it into ids itself.
    talk->talkIds_ = tables::readText(row, "dialogueID");
    talk->bossEnemyIds_ = hollin::readInts(tables::readView(row, "bossEnemyId"), ",", hollin::kIntPieces);
    return talk;
}

std::unique_ptr<TalkWords> TalkWords::create(const tables::Row& row, const std::string& language) {
    auto localised = [&](const char* name) {
        // The lookup can give null, which must not reach the std::string constructor; the text is
        // then empty.
        const char* text = row.localised(name, language);
        return text ? std::string(text) : std::string();
    };
    auto words = std::make_unique<TalkWords>();
    words->talkId_ = hollin::toInteger<int>(tables::readView(row, "dialogueID"));
    // Read back through getHeroID, just as the picture name below is read back through getEnemyID;
    // neither getter returns an id from the hero or enemy tables.
    words->speakerType_ = hollin::toInteger<int>(tables::readView(row, "speakerType"));
    words->speakerPicture_ = tables::readText(row, "speakerPic");
    words->line_ = localised("content");
    words->speakerName_ = localised("speakerName");
    return words;
}

AnalyzeXMLData* AnalyzeXMLData::Self() { return gTables.get(); }

AnalyzeXMLData::AnalyzeXMLData() {
    readRows("t_battledialogue", [this](const tables::Row& e) {
        std::unique_ptr<BattleTalk> talk = BattleTalk::create(e);
        const std::pair<int, int> key(talk->getBattleID(), talk->getBattleWave());
        // A later row with the same battle and wave replaces the earlier one.
        talks_[key] = std::move(talk);
    });
    // Read once, while the tables load. The stored texts keep this language for as long as the
    // instance lives, even if the current language changes afterwards.
    const std::string language = CLanguage::Self()->getCurrentLanguage();
    readRows("t_dialogue", [this, &language](const tables::Row& e) {
        std::unique_ptr<TalkWords> words = TalkWords::create(e, language);
        const int id = words->getTalkID();
        words_[id] = std::move(words);
    });
}

const BattleTalk* AnalyzeXMLData::getElementByBattleIDandWaveID(int battleId, int wave) const {
    auto found = talks_.find({battleId, wave});
    return found == talks_.end() ? nullptr : found->second.get();
}

const TalkWords* AnalyzeXMLData::getElementByTalkID(int id) const {
    auto found = words_.find(id);
    return found == words_.end() ? nullptr : found->second.get();
}

// ---- The battle's talks ----

BattleDialogue* BattleDialogue::Self() { return gDialogue.get(); }

int BattleDialogue::init(int battleId) {
    battleId_ = battleId;
    // Cleared before any early return, so a battle without talks cannot inherit the general of the
    // previous one; trigger relies on a hero of 0 to stay silent.
    talk_ = nullptr;
    hero_ = 0;
    const CBattle* battle = GameData::BattleData()->getElementByID(battleId);
    // The battle's point list gives the number of waves. An unknown battle has none, so the search
    // below finds no talk and the method returns 0.
    const int waves = battle ? static_cast<int>(battle->getPointsList().size()) : 0;
    const BattleTalk* talk = nullptr;
    // Waves count from 1 in the table. The first wave with a talk supplies the boss list, and the
    // general chosen against that list speaks in all talks of the battle.
    for (int wave = 1; wave <= waves && !talk; ++wave)
        talk = AnalyzeXMLData::Self()->getElementByBattleIDandWaveID(battleId, wave);
    if (!talk) return 0;
    std::vector<posInfo> positions;
    CFormationConfig::Self()->getFocusFormationRoom().getLegionList(positions);
    const std::vector<int>& bosses = talk->getBossEnemyIDs();
    // Id 0 is never eligible. A general who is also one of the talk's bosses is left out, so that
    // he does not talk to himself.
    auto eligible = [&bosses](int id) {
        return id != 0 && std::find(bosses.begin(), bosses.end(), id) == bosses.end();
    };
    // Serves two purposes: an empty list means that no talk is possible, and its first entry is
    // the fallback when the random picks fail. A non-empty list also proves that the division by
    // the number of positions below is not by zero.
    std::vector<int> candidates;
    for (const posInfo& position : positions)
        if (eligible(position.general.getPeopleID())) candidates.push_back(position.general.getPeopleID());
    if (candidates.empty()) {
        engine::log("@@ DIALOG: No general of the legion can talk in battle %d; it shows no talks.", battleId);
        return 0;
    }
    // A random position of the legion (the pick leans on the positions the
    // formula reaches); after enough misses the first general who can talk.
    int hero = candidates.front();
    for (int pick = 0; pick < kHeroPicks; ++pick) {
        // With five positions a draw of 0.37 gives 4.7, cut to 4, and picks index 4; a draw of
        // 0.95 gives 10, which wraps to index 0. The index may land on a position that cannot
        // talk, hence the repeated tries.
        const int index = static_cast<int>(1 + 10 * engine::platform::random01()) % static_cast<int>(positions.size());
        const int id = positions[static_cast<size_t>(index)].general.getPeopleID();
        if (eligible(id)) {
            hero = id;
            break;
        }
    }
    talk_ = talk;
    hero_ = hero;
    return hero_;
}

bool BattleDialogue::trigger(int wave, std::function<void()> done) {
    // Callers count waves from 0 and the table from 1, so wave 0 looks up the row of wave 1.
    const BattleTalk* talk =
        hero_ != 0 ? AnalyzeXMLData::Self()->getElementByBattleIDandWaveID(battleId_, wave + 1) : nullptr;
    if (!talk || PVEManager::Self()->isBattleClear(battleId_)) {
        // Here the follow-up runs inside this call, before false is returned; a caller must be
        // ready for that and not continue the wave a second time.
        if (done) done();
        return false;
    }
    // The order of the entries is a contract with initWithUI, which reads them by index: line ids,
    // hero, then the optional callback.
    engine::Array* argument = engine::Array::create();
    argument->addObject(engine::String::create(talk->getTalkID()));
    argument->addObject(engine::Integer::create(hero_));
    if (done) argument->addObject(engine::CallFunc::create(std::move(done)));
    WindowManager::Self()->addWindow(&CDialogueFrame::create, argument);
    return true;
}

// ---- The talk window ----

engine::Layer* CDialogueFrame::create(engine::Ref* argument, int priority) {
    // An argument that is not an array becomes null in the cast and is rejected by initWithUI.
    return engine::make<CDialogueFrame>(&CDialogueFrame::initWithUI, dynamic_cast<engine::Array*>(argument), priority);
}

// Binds nodes of the builder file to members by name. A name the file lacks leaves its member
// null, which is why the code below tests each one before use.
bool CDialogueFrame::onAssignBuilderMember(const std::string& memberName, engine::Node* node) {
    ENGINE_BUILDER_MEMBER(memberName, node, "m_leftLabelNode", engine::Node, leftLabelNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_leftLabel", engine::LabelTTF, leftLabel_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_rightLabelNode", engine::Node, rightLabelNode_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_rightLabel", engine::LabelTTF, rightLabel_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_leftPic", engine::Sprite, leftPic_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_leftCover", engine::LayerColor, leftCover_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_rightPic", engine::Sprite, rightPic_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_rightCover", engine::LayerColor, rightCover_);
    ENGINE_BUILDER_MEMBER(memberName, node, "m_battleDialog", engine::LabelTTF, battleDialog_);
    return false;
}

bool CDialogueFrame::initWithUI(engine::Array* argument, int /*priority*/) {
    if (!argument || argument->count() < 2) {
        engine::log("@@ DIALOG: A talk window needs its talk and its hero.");
        return false;
    }
    // Both entries are checked before anything of the window is set up, so a wrong argument leaves
    // no half-built state.
    auto* ids = dynamic_cast<engine::String*>(argument->objectAtIndex(0));
    auto* hero = dynamic_cast<engine::Integer*>(argument->objectAtIndex(1));
    if (!ids || !hero) {
        engine::log("@@ DIALOG: A talk window's talk or hero is not of its kind.");
        return false;
    }
    if (!engine::Layer::init()) return false;
    talkIds_ = hollin::readInts(ids->getString(), ",", hollin::kIntPieces);
    heroId_ = hero->getValue();
    // Without a call object in this place callback_ stays null and the window simply closes at the
    // end.
    if (auto* callback = dynamic_cast<engine::CallFunc*>(argument->objectAtIndex(2))) callback_ = callback;
    const CItem* item = GameData::ItemData()->getElementByID(heroId_);
    heroName_ = item ? item->getName() : std::string();
    // The members are bound during this call, so fonts and texts can be set only after it. A
    // failed load is logged but does not fail the window: touches still step through the lines and
    // the callback still runs.
    if (!CommonUtils::loadBuilderFile("BattleDialog", this, this))
        engine::log("@@ DIALOG: The talk window has no builder file; it shows no text.");
    for (engine::LabelTTF* label : {leftLabel_.get(), rightLabel_.get(), battleDialog_.get()})
        if (label) label->setFontName(kDialogueFont);
    // The left side is the same for the whole talk and is set once; hero 1203 uses
    // "1203_battle.png". The right side is set anew for each line in showMessage.
    if (leftPic_) leftPic_->setDisplayFrame(CommonUtils::loadSpriteFrame(std::to_string(heroId_) + "_battle.png"));
    if (leftLabel_) leftLabel_->setString(heroName_);
    lineIndex_ = 0;
    // With no ids all counters stay 0, and the first touch closes the window.
    if (!talkIds_.empty()) showMessage(talkIds_.front());
    return true;
}

void CDialogueFrame::onEnter() {
    engine::Layer::onEnter();
    hollin::takeTouches(this, kTouchPriority);
}

void CDialogueFrame::onExit() {
    setTouchEnabled(false);
    // The pending step holds a bare pointer to this window, so it is cancelled on leaving. Should
    // the window enter again, a touch completes the interrupted page.
    stopTyping();
    engine::Layer::onExit();
}

const std::string& CDialogueFrame::getShownText() const { return shownText_; }

void CDialogueFrame::appendText(const std::string& text) {
    // The text is collected apart from the label, so it is right even when no label was bound.
    shownText_ += text;
    if (battleDialog_) battleDialog_->setString(shownText_);
}

void CDialogueFrame::stopTyping() { stopActionByTag(kTypingTag); }

// Starts a line from its first page. No typing step may be pending when it is called, or two
// chains would type at once; ccTouchBegan stops the old one first.
void CDialogueFrame::showMessage(int talkId) {
    const TalkWords* words = AnalyzeXMLData::Self()->getElementByTalkID(talkId);
    if (!words) {
        engine::log("@@ DIALOG: No line %d in the talks.", talkId);
        // Nothing to show: the next touch moves on.
        line_.clear();
        shownText_.clear();
        if (battleDialog_) battleDialog_->setString("");
        // With all three at 0 both page tests in ccTouchBegan fail, so the touch goes straight to
        // the next line or closes the window.
        shown_ = pageEnd_ = lineLength_ = 0;
        return;
    }
    if (rightPic_) rightPic_->setDisplayFrame(CommonUtils::loadSpriteFrame(words->getEnemyID() + "_battle.png"));
    if (rightLabel_) rightLabel_->setString(words->getEnemyName());
    const bool player = words->getHeroID() == TalkWords::kPlayerSpeaks;
    // The side that is silent gets the cover and the side that speaks shows its name.
    if (leftCover_) leftCover_->setVisible(!player);
    if (rightCover_) rightCover_->setVisible(player);
    if (leftLabelNode_) leftLabelNode_->setVisible(player);
    if (rightLabelNode_) rightLabelNode_->setVisible(!player);
    shownText_.clear();
    if (battleDialog_) battleDialog_->setString("");
    line_ = words->getTalkString();
    // Must be set together with line_ before layoutPage, which measures the page against both.
    lineLength_ = utf8_length(line_);
    shown_ = 0;
    layoutPage(0);
    characterShowA();
}

// Sets pageEnd_, the character index just past the page that begins at `start`. For an English
// line of 120 characters the first page would end at 105; if its last space is character 100, it
// ends there. The second page begins with that space and, with 20 characters left, runs to 120.
void CDialogueFrame::layoutPage(int start) {
    const int page = CLanguage::Self()->getCurrentLanguage() == "en" ? kEnglishPage : kPage;
    pageEnd_ = std::min(start + page, lineLength_);
    // The rest fits on one page, so pageEnd_ is already the end of the line and no word can be
    // split.
    if (lineLength_ - start <= page) return;
    // A page that would split a word ends before its last space.
    const std::string text = utf8_substr(line_, static_cast<size_t>(start), static_cast<size_t>(pageEnd_ - start));
    // Text without a space gives -1 and keeps the full page. Position 0 is refused as well: a page
    // may begin with the space left by the previous one, and breaking there would make an empty
    // page that never advances.
    const int space = lastspace(text);
    // Page positions count characters; the space's byte position is turned into one.
    if (space > 0) {
        // In "é b" the space is at byte 2 but only one character precedes it, so the page would
        // end one character after its start.
        const int characters = utf8_length(text.substr(0, static_cast<size_t>(space)));
        if (characters > 0) pageEnd_ = start + characters;
    }
}

// Types one character and schedules itself for the next until the page is full. The first appears
// at once, so a page of 44 characters needs 43 intervals, about 0.86 s.
void CDialogueFrame::characterShowA() {
    if (shown_ >= pageEnd_) return;
    appendText(utf8_substr(line_, static_cast<size_t>(shown_), 1));
    // Advances even when utf8_substr returned nothing for malformed text, so typing always reaches
    // the end of the page.
    ++shown_;
    if (shown_ >= pageEnd_) return;
    engine::Action* next = engine::Sequence::create(engine::DelayTime::create(kTypingInterval),
                                                    engine::CallFunc::create([this] { characterShowA(); }));
    next->setTag(kTypingTag);
    runAction(next);
}

bool CDialogueFrame::ccTouchBegan(engine::Touch*, engine::Event*) {
    // After the last line the touch is still taken, but the window is not closed and the callback
    // not run a second time.
    if (closed_) return true;
    // Must precede every branch: a step left pending would go on beside the chain that a new page
    // or line starts.
    stopTyping();
    if (shown_ < pageEnd_) {
        // Adds only what is missing: with 10 of 44 characters shown, the 34 from index 10 on.
        appendText(utf8_substr(line_, static_cast<size_t>(shown_), static_cast<size_t>(pageEnd_ - shown_)));
        shown_ = pageEnd_;
        return true;
    }
    if (shown_ < lineLength_) {
        shownText_.clear();
        if (battleDialog_) battleDialog_->setString("");
        // shown_ equals the old pageEnd_ here, so the new page continues exactly where the last
        // one stopped.
        layoutPage(shown_);
        characterShowA();
        return true;
    }
    ++lineIndex_;
    if (lineIndex_ < static_cast<int>(talkIds_.size())) {
        showMessage(talkIds_[static_cast<size_t>(lineIndex_)]);
        return true;
    }
    closed_ = true;
    // Closing may drop the last other reference to the window, so it is held until this method
    // returns. The callback is moved out and run after closing, so whatever it opens does not meet
    // this window still in place.
    engine::RefPtr<CDialogueFrame> self(this);
    engine::RefPtr<engine::CallFunc> callback = std::move(callback_);
    WindowManager::Self()->goBack(nullptr);
    if (callback) callback->execute();
    return true;
}

// ---- The boss splash ----

CBossLayer* CBossLayer::create(int enemyId, engine::Node* /*target*/, std::function<void()> done) {
    // The initialiser captures the parameters by reference and moves `done` out, so it has to run
    // before create returns.
    return engine::make<CBossLayer>([&](CBossLayer* layer) {
        layer->done_ = std::move(done);
        return layer->init(enemyId);
    });
}

bool CBossLayer::init(int enemyId) {
    if (!engine::Layer::init()) return false;
    using namespace engine;
    const CEnemy* enemy = GameData::EnemyData()->getElementByID(enemyId);
    // An unknown enemy does not stop the splash: it plays with an empty name, so that the
    // follow-up still runs.
    if (!enemy) engine::log("@@ DIALOG: No enemy %d for the boss splash.", enemyId);
    const std::string portraitName = (enemy ? enemy->getAvatarName() : std::string()) + "_detail.png";
    // A portrait that is a frame of a loaded atlas is shown as it is; a
    // picture file gets the mask.
    Sprite* portrait = SpriteFrameCache::getInstance()->spriteFrameByName(portraitName)
                           ? CommonUtils::loadSprite(portraitName)
                           : CommonUtils::MaskSprite::create(portraitName, {50.f, 50.f, 50.f, 50.f});
    // Falls back to the plain picture when the masked one could not be made.
    if (!portrait) portrait = CommonUtils::loadSprite(portraitName);
    portrait->setPosition(Vec2(kLeft + 480.f, 320.f));
    std::vector<Sprite*> words;
    const std::pair<const char*, const char*> wordPictures[] = {{"di_boss_boss_zi.png", "CBossLayer_boss_wordSp"},
                                                                {"di_boss_chu_zi.png", "CBossLayer_chu_wordSp"},
                                                                {"di_boss_xian_zi.png", "CBossLayer_xian_wordSp"}};
    for (const auto& [picture, key] : wordPictures) {
        Sprite* word = CommonUtils::loadSprite(picture);
        // Anchored at the bottom centre, so each word grows upward from its base when it is
        // scaled.
        word->setAnchorPoint(Vec2(0.5f, 0.f));
        word->setPosition(Vec2(kLeft, 0.f) + UIConfig::Self()->getData(key).position);
        words.push_back(word);
    }
    std::vector<Sprite*> lights;
    for (float x : {300.f, 600.f, 750.f}) {
        Sprite* light = CommonUtils::loadSprite("wu_jiang_chu_guang.png");
        light->setPosition(Vec2(kLeft + x, 250.f));
        lights.push_back(light);
    }
    Sprite* nameFrame = CommonUtils::loadSprite("di_boss_deng_ming_kuang.png");
    nameFrame->setPosition(Vec2(kLeft + 480.f, 90.f));
    LabelTTF* name = LabelTTF::create(enemy ? enemy->getName() : std::string(), "AmericanTypewriter-Bold", 40);
    name->setColor(Color3B(255, 255, 255));
    name->setPosition(Vec2(kLeft + 480.f, 90.f));
    flash_ = LayerColor::create(Color4B(255, 255, 255, 0));

    // Everything starts invisible and is faded in by the actions below. The list is also the order
    // of adding, which puts the name after the frame at the same spot; the flash follows last.
    std::vector<NodeRGBA*> elements{portrait};
    elements.insert(elements.end(), words.begin(), words.end());
    elements.insert(elements.end(), lights.begin(), lights.end());
    elements.push_back(nameFrame);
    elements.push_back(name);
    for (NodeRGBA* element : elements) {
        element->setOpacity(0);
        addChild(element);
    }
    flash_->setOpacity(0);
    addChild(flash_);

    // Each light lasts 0.24 s from its start (0.04 + 0.12 + 0.08), so the three overlap and the
    // last is gone at 0.56 s.
    const float lightStarts[] = {0.04f, 0.18f, 0.32f};
    for (size_t i = 0; i < lights.size(); ++i)
        lights[i]->runAction(Sequence::create(DelayTime::create(lightStarts[i]),
                                              Spawn::create(FadeIn::create(0.03f), ScaleTo::create(0.04f, 2.f)),
                                              ScaleTo::create(0.12f, 1.f), FadeOut::create(0.08f)));
    // A word settles 0.2 s after its start, the last at 0.65 s, just before the portrait begins at
    // 0.68 s. The entries match the order of `words`.
    const float wordStarts[] = {0.07f, 0.32f, 0.45f};
    for (size_t i = 0; i < words.size(); ++i)
        words[i]->runAction(Sequence::create(DelayTime::create(wordStarts[i]),
                                             Spawn::create(FadeIn::create(0.03f), ScaleTo::create(0.04f, 1.45f)),
                                             ScaleTo::create(0.16f, 1.f)));
    // Faint at 0.76 s, full at 0.92 s, held for a second and gone at 2.06 s. A Spawn lasts as long
    // as its longest part, here the fade of 0.16 s.
    portrait->runAction(Sequence::create(
        DelayTime::create(0.68f), Spawn::create(FadeTo::create(0.08f, 62), ScaleTo::create(0.08f, 1.44f)),
        Spawn::create(FadeTo::create(0.16f, 255), ScaleTo::create(0.08f, 1.44f)), DelayTime::create(1.f),
        Spawn::create(ScaleTo::create(0.14f, 1.8f), FadeOut::create(0.14f))));
    for (Node* node : {static_cast<Node*>(nameFrame), static_cast<Node*>(name)})
        node->runAction(Sequence::create(
            DelayTime::create(0.68f), Spawn::create(FadeTo::create(0.08f, 62), ScaleTo::create(0.08f, 1.2f)),
            Spawn::create(FadeTo::create(0.16f, 255), ScaleTo::create(0.16f, 1.f)), DelayTime::create(1.f),
            Spawn::create(ScaleTo::create(0.14f, 1.5f), FadeOut::create(0.14f))));
    // White peaks at 0.8 s, holds until 0.88 s and is gone at 0.96 s, so the portrait reaches full
    // strength behind it.
    flash_->runAction(Sequence::create(DelayTime::create(0.68f), FadeTo::create(0.12f, 255), DelayTime::create(0.08f),
                                       FadeOut::create(0.08f)));
    // The words leave together; the last one ends the splash.
    words[0]->runAction(Sequence::create(DelayTime::create(2.1f), FadeOut::create(0.1f)));
    // These second sequences run beside the entrance ones, which ended by 0.65 s, so two actions
    // never drive the same word's opacity at once.
    words[1]->runAction(Sequence::create(DelayTime::create(2.1f), FadeOut::create(0.1f)));
    words[2]->runAction(Sequence::create(DelayTime::create(2.1f), FadeOut::create(0.1f), CallFunc::create([this] {
                                             // Detaching may release the layer, so it is held for
                                             // the rest of the callback. The follow-up is moved to
                                             // a local and runs only once the splash is off the
                                             // screen; this happens at 2.1 + 0.1 = 2.2 s, the
                                             // value of kDuration, which must be changed along
                                             // with these times.
                                             RefPtr<CBossLayer> self(this);
                                             std::function<void()> done = std::move(done_);
                                             removeFromParent();
                                             if (done) done();
                                         })));
    return true;
}
