/*
 * Shows a general's four skills and lets the player spend skill books on them. The page builds
 * four cells and ungreys them as the official position rises; a cell's button opens the level-up
 * window with its ids packed into a string. The window keeps two sets of values: the stored ones
 * from readSkill and simulated ones that a click advances at once. A click runs the simulation,
 * then the bar animation, then the server request, and the reply puts the stored values back in
 * charge. Cells and window both listen for the skill-level notification.
 */
#include "generals/SkillInformationPage.h"

#include <algorithm>

#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "data/GameData.h"
#include "generals/DetailLayout.h"
#include "model/Backpack.h"
#include "model/CWeb.h"
#include "model/DB_User.h"
#include "model/GeneralLevel.h"
#include "shell/DialogLayout.h"
#include "shell/NewGameGuideManager.h"
#include "shell/WindowManager.h"
#include "widgets/GeneralAvatar.h"
#include "widgets/ItemAvatars.h"
#include "widgets/ItemPictures.h"

using namespace detaillayout;

namespace {

// The notification carries the changed skill's index as an Integer; observers here ignore other
// objects and other indexes.
constexpr const char* kSkillLevelChange = "SkillLevelChange";
const engine::Size kCell(499, 117);
const engine::Size kWindow(432, 466);
// Rows are 130 apart and a cell is 117 high, which leaves a gap of 13.
const float kCellY[4] = {147.5f, 277.5f, 407.5f, 537.5f};
// Official positions at or below which skills 1, 2 and 3 stay grey.
const int kGreyUpTo[4] = {-1, 1, 4, 8};

std::string tr(const std::string& text) { return CLanguage::Self()->getData(text); }
engine::NotificationCenter* notifications() { return engine::NotificationCenter::getInstance(); }

// Both pictures are changed so that a grey button stays grey while pressed. A missing picture is
// skipped.
void greyButton(CommonUtils::ButtonNode* button, bool grey) {
    for (int tag : {CommonUtils::kButtonNormalTag, CommonUtils::kButtonPressedTag})
        if (engine::Node* image = button->getChildByTag(tag)) itempictures::setGrey(image, grey);
}

}  // namespace

// ---------------------------------------------------------------- rules

namespace skillrules {

// The whole-number c / 10 raises the need sharply at each tenth level: c = 9 gives 900 * 1 * 10 /
// 20 + 40 = 490, while c = 10 gives 1000 * 2 * 11 / 20 + 40 = 1140. The product is formed in long
// long because it can outgrow an int before the division.
int cellNeed(int storedLevel, int hiddenLevel) {
    long long c = static_cast<long long>(storedLevel) + hiddenLevel;
    return static_cast<int>(c * 100 * (c / 10 + 1) * (c + 1) / 20 + 40);
}

// Each official position adds five levels. At position 5 the first two skills reach 30, skill 2
// reaches 10 and skill 3 gets -10; a negative limit means that no level is allowed, and
// checkStatus refuses it.
int maxLevel(int skillIndex, int officialPos) {
    switch (skillIndex) {
        case 0:
        case 1: return 5 * (officialPos + 1);
        case 2: return 5 * (officialPos - 3);
        case 3: return 5 * (officialPos - 7);
        default: return 0;
    }
}

// Returns -1 when no number can be given: bad data, or a full bar at the top level. Otherwise the
// missing experience is divided by a book's worth and rounded up: need 100, experience 30 and 20 a
// book give 69 / 20 + 1 = 4.
int booksRequired(int level, int max, int experience, int need, int perBook) {
    if (perBook <= 0 || need <= 0) return -1;
    if (level == max && experience >= need) return -1;
    return std::max(0, (need - experience - 1) / perBook + 1);
}

// The same need applies to every level gained. Level 3 of 5 with 250 experience and a need of 100
// ends at level 5 with 50 left. At the top level experience is capped at the need, the full state
// that booksRequired and checkStatus look for. A need of zero must return early, or the loop would
// spend nothing while levels rise.
void simulate(int& level, int max, int& experience, int need) {
    if (need <= 0) return;
    while (level < max && experience >= need) {
        experience -= need;
        ++level;
    }
    if (level >= max) experience = std::min(experience, need);
}

// The result stays within 0 to 100 even when the experience exceeds the need or the need is not
// positive.
float percent(int experience, int need) {
    if (need <= 0 || experience < 1) return 0.f;
    return std::min(100.f, 100.f * static_cast<float>(experience) / static_cast<float>(need));
}

// The setting is a comma-separated list with one value per skill. A missing value is logged and
// read as 0, which booksRequired and checkStatus treat as a need that cannot be met.
int configValue(const std::string& key, int skillIndex) {
    std::vector<std::string> values = split(CGlobalConfig::Self()->getData(key), ",");
    if (skillIndex < 0 || skillIndex >= static_cast<int>(values.size())) {
        engine::log("@@ GENDEV: \"%s\" has no value for skill %d", key.c_str(), skillIndex);
        return 0;
    }
    return StringToInt(values[skillIndex]);
}

// The experience a book gives is kept as text in its item row. An unknown item yields 0, which the
// callers must test before dividing.
int bookExperience(int bookItem) {
    const CItem* row = GameData::ItemData()->getElementByID(bookItem);
    return row ? StringToInt(row->getItemValue()) : 0;
}

}  // namespace skillrules

// ---------------------------------------------------------------- cell

SkillInformationCell* SkillInformationCell::create(int generalId, int skillIndex, int buttonPriority, bool preview) {
    return engine::make<SkillInformationCell>(&SkillInformationCell::initWith, generalId, skillIndex, buttonPriority,
                                              preview);
}

// An unknown general or skill still builds a cell, with empty texts and skill id 0. A preview
// shows level values from maxValues and an empty bar, and does not read the player's own progress.
bool SkillInformationCell::initWith(int generalId, int skillIndex, int buttonPriority, bool preview) {
    if (!engine::Node::init()) return false;
    generalId_ = generalId;
    index_ = skillIndex;
    priority_ = buttonPriority;
    preview_ = preview;
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId);
    skillId_ = general ? general->getSkillID(skillIndex) : 0;
    const CSkillInfo* skill = GameData::SkillData()->getElementByID(skillId_);
    auto at = [](float x, float y) { return inBox(kCell, x, y); };

    addChild(dialoglayout::panel("jiu_gong_ge_jun_shi_zhuan_shu.png", 5, kCell));
    auto* plate = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
    plate->setScaleX(0.81f);
    plate->setPosition(at(228, 30));
    addChild(plate);
    name_ = engine::LabelTTF::create(skill ? skill->getName() : std::string(), "Arial-BoldMT", 18);
    name_->setName("name");
    name_->setPosition(at(228, 28.86f));
    addChild(name_);
    button_ = dialoglayout::button(
        "lv_wu_jiang_xiang_xi_03.png", "lv_wu_jiang_xiang_xi_03_down.png", [this] { levelUpPressed(); }, priority_);
    button_->setName("levelUp");
    button_->addChild(CommonUtils::loadSprite("txt_sheng_ji_05.png"), 1);
    button_->setPosition(at(419.5f, 39));
    addChild(button_);
    // levelUpPressed refuses a preview too, so the rule does not rest on the hidden button alone.
    if (preview_) {
        button_->setVisible(false);
        button_->setEnable(false);
    }
    auto* back = CommonUtils::loadSprite("cao_wu_xi_you_du_02.png");
    back->setPosition(at(303, 92));
    addChild(back);
    bar_ = leftFillBar("cao_wu_xi_you_du_01.png");
    bar_->setName("bar");
    bar_->setPosition(at(120, 92));
    addChild(bar_);
    info_ = engine::LabelTTF::create(skill ? skill->getShortInfo() : std::string(), "TrebuchetMS-Bold", 20);
    info_->setColor(kBrown);
    info_->setAnchorPoint(engine::Vec2(0, 0.5f));
    info_->setPosition(at(120, 63));
    addChild(info_);
    icon_ = SkillAvatar::create(generalId, skillIndex, priority_);
    icon_->setName("icon");
    icon_->setPosition(at(59.5f, 57.5f));
    addChild(icon_);
    if (preview_) {
        // The list may be shorter than the skill index, in which case level 0 is shown. These
        // levels are passed on as they are, without the + 1 that showProgress adds.
        std::vector<int> levels = maxValues(generalId, 6);
        icon_->setLevel(skillIndex < static_cast<int>(levels.size()) ? levels[skillIndex] : 0);
        bar_->setPercentage(0);
    } else {
        showProgress();
    }
    return true;
}

// Stored levels count from zero, so the icon shows one more. The hidden level from the settings
// enters the need but not the level shown.
void SkillInformationCell::showProgress() {
    _SkillLevelInfo skill = GeneralLevel::Self()->GetGeneralSkill(generalId_, index_);
    need_ = skillrules::cellNeed(skill.level, skillrules::configValue("skillHiddenLevel", index_));
    bar_->setPercentage(skillrules::percent(skill.exp, need_));
    icon_->setLevel(skill.level + 1);
}

// Registration is paired with onExit, so a cell off the stage gets no calls. The observer captures
// a bare pointer and must be removed before the cell is destroyed.
void SkillInformationCell::onEnter() {
    engine::Node::onEnter();
    GeneralInfoManager::Self()->addDelegate(this, GeneralInfoUpdate_RarityUp);
    notifications()->addObserver(this, kSkillLevelChange, [this](engine::Ref* object) {
        if (auto* index = engine::as<engine::Integer>(object)) skillInfoChange(index->getValue());
    });
}

void SkillInformationCell::onExit() {
    GeneralInfoManager::Self()->removeDelegate(this, GeneralInfoUpdate_RarityUp);
    notifications()->removeAllObservers(this);
    engine::Node::onExit();
}

// The button stays enabled when grey; the flag is what makes levelUpPressed ignore the press.
void SkillInformationCell::setGray(bool grey) {
    grey_ = grey;
    greyButton(button_, grey);
    icon_->setGray(grey);
}

// The four cells hear the same notification, so a cell redraws only for its own index.
void SkillInformationCell::skillInfoChange(int index) {
    if (index != index_ || preview_) return;
    showProgress();
}

// A grey or preview cell ignores the press silently, while a player below the opening level is
// told which level is needed. Without a feature row the opening level is 0, so the window opens.
void SkillInformationCell::levelUpPressed() {
    if (grey_ || preview_) return;
    const CSystemUnlock* feature = GameData::SystemUnlockData()->getElementByID(skillrules::kSkillFeature);
    int open = feature ? feature->getOpenLevel() : 0;
    if (DB_User::GetData()->getLevel() < open) {
        WindowManager::Self()->alert(formatText(tr("技能系统%d级开启"), {open}));
        return;
    }
    NewGameGuideManager::Self()->fireTrigger("select");
    // The order matters, because SkillLevelUpView::create splits the text at # and reads general,
    // skill and index from the first three fields. General 12, skill 34 and index 2 start the text
    // with 12#34#2.
    std::string argument = std::to_string(generalId_) + "#" + std::to_string(skillId_) + "#" + std::to_string(index_) +
                           "#" + std::to_string(need_);
    WindowManager::Self()->addWindow(SkillLevelUpView::create, engine::String::create(argument));
}

// ---------------------------------------------------------------- page

SkillInformationPage* SkillInformationPage::create(int generalId, int controlPriority, bool preview) {
    return engine::make<SkillInformationPage>(&SkillInformationPage::initWith, generalId, controlPriority, preview);
}

bool SkillInformationPage::initWith(int generalId, int controlPriority, bool preview) {
    if (!engine::Node::init()) return false;
    generalId_ = generalId;
    priority_ = controlPriority;
    preview_ = preview;
    showSkillList();
    return true;
}

void SkillInformationPage::showSkillList() {
    sprite(this, "tiao_hua_wen_05.png", 737, 76.5f);
    sprite(this, "tiao_hua_wen_05.png", 737, 578.5f);
    struct Corner {
        float x, y;
        bool flipX, flipY;
    };
    // One corner picture serves all four corners by being mirrored across, down or both ways.
    for (const Corner& c : {Corner{531, 147.5f, false, true}, Corner{946, 147.5f, true, true},
                            Corner{946, 507.5f, true, false}, Corner{531, 507.5f, false, false}}) {
        auto* corner = sprite(this, "icon_vip_06.png", c.x, c.y, 0.4057f);
        corner->setFlipX(c.flipX);
        corner->setFlipY(c.flipY);
    }
    // A preview does not ask for the general's position and greys nothing. Otherwise position 3
    // leaves skills 0 and 1 open, since 3 is above 1, and greys skills 2 and 3, whose limits are 4
    // and 8.
    int pos = preview_ ? 0 : GeneralLevel::Self()->getGeneralOfficialPos(generalId_);
    for (int i = 0; i < 4; ++i) {
        cells_[i] = SkillInformationCell::create(generalId_, i, priority_, preview_);
        cells_[i]->setName("cell" + std::to_string(i));
        place(cells_[i], 737.5f, kCellY[i]);
        addChild(cells_[i]);
        if (!preview_ && pos <= kGreyUpTo[i]) cells_[i]->setGray(true);
    }
}

void SkillInformationPage::onEnter() {
    engine::Node::onEnter();
    GeneralInfoManager::Self()->addDelegate(this, GeneralInfoUpdate_All);
}

void SkillInformationPage::onExit() {
    GeneralInfoManager::Self()->removeDelegate(this, GeneralInfoUpdate_All);
    engine::Node::onExit();
}

// The arguments are ignored and the position is read again for this page's general. Cells are only
// ungreyed here: going from position 4 to 5 opens skill 2, but a fall would not grey it again.
// Skill 0 is skipped because its limit is -1.
void SkillInformationPage::onGeneralInfoUpdate(GeneralInfoUpdate, const GeneralInfo*) {
    if (preview_) return;
    int pos = GeneralLevel::Self()->getGeneralOfficialPos(generalId_);
    for (int i = 1; i < 4; ++i)
        if (pos > kGreyUpTo[i] && cells_[i]->isGray()) cells_[i]->setGray(false);
}

// ---------------------------------------------------------------- book button

SkillBookButton* SkillBookButton::create(int type, int count, int priority) {
    return engine::make<SkillBookButton>(&SkillBookButton::initWith, type, count, priority);
}

// A type and a count are stored, but the picture is that of kBookItem whatever the type. Without
// an icon the touch node shrinks to 2 by 2. The count label is added last and so lies over the
// icon.
bool SkillBookButton::initWith(int type, int count, int priority) {
    if (!engine::Node::init()) return false;
    type_ = type;
    BaseItemAvatar* icon = BaseItemAvatar::create(skillrules::kBookItem);
    engine::Size size = icon ? icon->getContentSize() : engine::Size(2, 2);
    touch_ = CommonUtils::ButtonNode::create(size);
    touch_->setName("book");
    // A lower number is served earlier, so the book comes just before controls that use the given
    // priority.
    touch_->setPriority(priority - 1);
    touch_->setTouchDoBegin([this](bool) { began(); });
    touch_->setTouchDoEnd([this](bool inside) { ended(inside); });
    if (icon) {
        icon->setPosition(size.width / 2, size.height / 2);
        touch_->addChild(icon);
    }
    addChild(touch_);
    label_ = engine::LabelTTF::create("", "Arial-BoldMT", 23);
    label_->setName("count");
    label_->enableStroke(engine::Color3B(0, 0, 0), 1.5f);
    label_->setPosition(29, -29);
    addChild(label_);
    setCount(count);
    return true;
}

void SkillBookButton::setCount(int n) {
    count_ = n;
    label_->setString(std::to_string(n));
}

// Besides the new count this clears the click guard and the hold mark, so the button is ready for
// another press.
void SkillBookButton::refresh(int n) {
    setCount(n);
    status_ = 0;
    hold_ = false;
}

// A press during a running click is ignored. Time is counted from zero for each press, and the
// frame updates run until ended() stops them.
void SkillBookButton::began() {
    if (status_ != 0) return;
    NewGameGuideManager::Self()->fireTrigger("select");
    pressed_ = true;
    hold_ = false;
    pressTime_ = 0.f;
    scheduleUpdate();
}

void SkillBookButton::update(float dt) {
    if (!pressed_) return;
    // Frame time is monotonic: a press held this long is a hold, not a click.
    pressTime_ += dt;
    if (pressTime_ >= skillrules::kHoldSeconds) hold_ = true;
}

// A hold is tested first and ends without a click, wherever the finger is lifted. status_ is 1
// while the callback runs, so a press made from within it cannot start a second click.
void SkillBookButton::ended(bool inside) {
    unscheduleUpdate();
    pressed_ = false;
    if (hold_) {
        hold_ = false;
        return;
    }
    if (status_ != 0 || !inside) return;
    status_ = 1;
    if (click_) click_();
    status_ = 0;
}

// ---------------------------------------------------------------- progress

SkillLevelupProgress* SkillLevelupProgress::create(int level, int experience, int need) {
    return engine::make<SkillLevelupProgress>(&SkillLevelupProgress::initWith, level, experience, need);
}

// The background and bar share the same scale, and the bar's anchor is moved to its middle so that
// they cover each other. The label shows the stored level plus one.
bool SkillLevelupProgress::initWith(int level, int experience, int need) {
    if (!engine::Node::init()) return false;
    level_ = level;
    experience_ = experience;
    need_ = need;
    auto* back = CommonUtils::loadSprite("cao_wu_xi_you_du_02.png");
    back->setScaleX(0.79f);
    back->setScaleY(0.9f);
    addChild(back);
    bar_ = leftFillBar("cao_wu_xi_you_du_01.png");
    bar_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bar_->setName("bar");
    bar_->setScaleX(0.79f);
    bar_->setScaleY(0.9f);
    bar_->setPercentage(skillrules::percent(experience, need));
    addChild(bar_);
    label_ = engine::LabelTTF::create(formatText("Lv %d", {level + 1}), "Arial-BoldMT", 23);
    label_->setName("level");
    label_->enableStroke(engine::Color3B(0, 0, 0), 1.5f);
    addChild(label_);
    return true;
}

// For each level gained the bar fills to 100 and levelUP empties it, then it runs to the final
// share. From level 3 to 5 with 50 of 100 experience and a duration of 0.32, that is two full runs
// and one to 50 percent, 0.96 seconds together. level_ advances during the animation, so a new
// play must wait for the previous one; the window's lock sees to that.
void SkillLevelupProgress::play(float duration, int level, int experience, int need, std::function<void()> completion) {
    using namespace engine;
    completion_ = std::move(completion);
    experience_ = experience;
    need_ = need;
    std::vector<FiniteTimeAction*> steps;
    for (int l = level_; l < level; ++l) {
        steps.push_back(ProgressTo::create(duration, 100.f));
        steps.push_back(CallFunc::create([this] { levelUP(); }));
    }
    steps.push_back(ProgressTo::create(duration, skillrules::percent(experience, need)));
    steps.push_back(CallFunc::create([this] { playEnd(); }));
    bar_->runAction(Sequence::create(steps));
}

void SkillLevelupProgress::levelUP() {
    ++level_;
    bar_->setPercentage(0);
    label_->setString(formatText("Lv %d", {level_ + 1}));
    label_->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.414f), engine::ScaleTo::create(0.1f, 1.0f)));
}

// The callback is moved out and the member cleared before the call, so a callback that starts
// another play does not have its new completion wiped.
void SkillLevelupProgress::playEnd() {
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion();
}

// ---------------------------------------------------------------- level-up window

engine::Layer* SkillLevelUpView::create(engine::Ref* argument, int touchPriority) {
    // Returns null for a wrong argument type, fewer than three fields or an index outside 0 to 3,
    // the range maxLevel knows. Further fields are allowed and not read.
    auto* text = engine::as<engine::String>(argument);
    if (!text) return nullptr;
    std::vector<std::string> f = split(text->getString(), "#");
    if (f.size() < 3) {
        engine::log("@@ GENDEV: the skill level-up window needs a general, a skill and an index: %s",
                    text->getCString());
        return nullptr;
    }
    int index = StringToInt(f[2]);
    if (index < 0 || index > 3) {
        engine::log("@@ GENDEV: skill index %d has no level-up window", index);
        return nullptr;
    }
    return engine::make<SkillLevelUpView>(&SkillLevelUpView::initWith, StringToInt(f[0]), StringToInt(f[1]), index,
                                          touchPriority);
}

// The level is not used: a skill has one need for all its levels, which is why the simulation can
// keep simNeed_ fixed while it climbs.
int SkillLevelUpView::levelUpExp(int index, int) { return skillrules::configValue("skillExp", index); }

// Type 0 is the one kind of book known here; another type counts as none owned.
int SkillLevelUpView::getSkillBookCount(int type) {
    return type == 0 ? Backpack::pSelf()->getItemCount(skillrules::kBookItem) : 0;
}

// Refreshes the stored values and leaves the simulated ones alone, so a call during an animation
// does not disturb it.
void SkillLevelUpView::readSkill() {
    _SkillLevelInfo skill = GeneralLevel::Self()->GetGeneralSkill(generalId_, index_);
    level_ = skill.level;
    experience_ = skill.exp;
    max_ = skillrules::maxLevel(index_, GeneralLevel::Self()->getGeneralOfficialPos(generalId_));
    need_ = levelUpExp(index_, level_);
}

bool SkillLevelUpView::initWith(int generalId, int skillId, int skillIndex, int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    // Controls sit 10 below the window's own priority, so they get a touch before the window
    // swallows it.
    controlPriority_ = priority - 10;
    generalId_ = generalId;
    skillId_ = skillId;
    index_ = skillIndex;
    // The stored values must be read before initWithUI, which builds the bar from them, and
    // refreshCount must come after it because it writes to booksLabel_.
    readSkill();
    simLevel_ = level_;
    simMax_ = max_;
    simExperience_ = experience_;
    simNeed_ = need_;
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(true);
    initWithUI();
    refreshCount();
    return true;
}

// The base class registers with touchPriority_, so priority_ is put there for the call and the
// former value is restored afterwards.
void SkillLevelUpView::registerWithTouchDispatcher() {
    int given = touchPriority_;
    touchPriority_ = priority_;
    engine::Layer::registerWithTouchDispatcher();
    touchPriority_ = given;
}

void SkillLevelUpView::initWithUI() {
    content_ = engine::Node::create();
    content_->setName("content");
    place(content_, 786, 312);
    addChild(content_);
    // Positions are given within the 432 by 466 window and converted by inBox. Nodes are drawn in
    // the order they are added, so the background comes first.
    auto add = [this](engine::Node* node, float x, float y) {
        node->setPosition(inBox(kWindow, x, y));
        content_->addChild(node);
        return node;
    };
    content_->addChild(CommonUtils::loadSprite("bac_ji_neng_sheng_ji.png"));
    add(CommonUtils::loadSprite("ji_neng_bac_xue_tiao.png"), 233.5f, 111);
    progress_ = SkillLevelupProgress::create(level_, experience_, need_);
    progress_->setName("progress");
    add(progress_, 233.5f, 101.5f);
    auto* plate = CommonUtils::loadSprite("bac_tan_chu_kuang_001.png");
    plate->setScaleX(0.7f);
    add(plate, 233.5f, 57);
    const CSkillInfo* skill = GameData::SkillData()->getElementByID(skillId_);
    add(engine::LabelTTF::create(skill ? skill->getName() : std::string(), "STHeitiJ-Medium", 26), 233.5f, 57);
    close_ = dialoglayout::button(
        "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png",
        [] {
            NewGameGuideManager::Self()->fireTrigger("select");
            WindowManager::Self()->goBack();
        },
        controlPriority_);
    close_->setName("close");
    add(close_, 396.5f, 25);
    bookButton_ = SkillBookButton::create(0, getSkillBookCount(0), controlPriority_);
    bookButton_->setName("books");
    bookButton_->setClick([this] { return click(); });
    add(bookButton_, 231.5f, 233);
    add(engine::LabelTTF::create((skill ? skill->getUpInfo() : std::string()) + tr(" / LV"), "STHeitiJ-Medium", 20),
        233.5f, 126);
    booksLabel_ = engine::LabelTTF::create("", "STHeitiJ-Medium", 26);
    booksLabel_->setName("booksRequired");
    // This position comes from the UI settings and is used as it stands, so the label is added
    // directly instead of through add().
    booksLabel_->setPosition(UIConfig::Self()->getData("SkillLevelUpView_BooksRequired").position);
    content_->addChild(booksLabel_);
    add(CommonUtils::loadSprite("ji_neng_bac_sheng_ji.png"), 233.5f, 323);
}

void SkillLevelUpView::onEnter() {
    engine::Layer::onEnter();
    setTouchEnabled(true);
    notifications()->addObserver(this, kSkillLevelChange, [this](engine::Ref* object) {
        if (auto* index = engine::as<engine::Integer>(object)) skillLevelChange(index->getValue());
    });
}

void SkillLevelUpView::onExit() {
    setTouchEnabled(false);
    notifications()->removeAllObservers(this);
    engine::Layer::onExit();
}

// The number is for the simulated state. It turns red when books are short, such as 4 needed and 3
// owned, and also when there is no number and dashes are shown.
void SkillLevelUpView::refreshCount() {
    books_ = skillrules::booksRequired(simLevel_, simMax_, simExperience_, simNeed_,
                                       skillrules::bookExperience(skillrules::kBookItem));
    booksLabel_->setString(books_ < 0 ? "---" : std::to_string(books_));
    bool short_ = books_ < 0 || getSkillBookCount(0) < books_;
    booksLabel_->setColor(short_ ? kRed : kWhite);
}

// Drops the simulation in favour of the values last read by readSkill, which skillLevelChange
// calls when the notification arrives.
void SkillLevelUpView::refreshSkillLevelupData() {
    simLevel_ = level_;
    simMax_ = max_;
    simExperience_ = experience_;
    simNeed_ = need_;
    refreshCount();
}

// Books already committed to a request are taken off the backpack count. The top level alone does
// not refuse: books can still fill its bar until the experience reaches the need. The last test
// also protects click() from dividing by a zero book value.
bool SkillLevelUpView::checkStatus() {
    if (getSkillBookCount(pendingType_) - pendingCount_ <= 0) {
        WindowManager::Self()->alert(tr("技能书数量不足"));
        return false;
    }
    if (simLevel_ == simMax_ && simExperience_ >= simNeed_) {
        WindowManager::Self()->alert(tr("技能等级已达上限"));
        return false;
    }
    if (simNeed_ <= 0 || skillrules::bookExperience(skillrules::kBookItem) <= 0 || simLevel_ > simMax_) {
        engine::log("@@ GENDEV: skill %d of general %d cannot take books (need %d, top level %d)", index_, generalId_,
                    simNeed_, simMax_);
        return false;
    }
    return true;
}

void SkillLevelUpView::levelUpSimulator() { skillrules::simulate(simLevel_, simMax_, simExperience_, simNeed_); }

// One click spends enough books for the next level, or as many as are left. With need 100,
// experience 30 and 20 a book, 4 are wanted: with 9 books the total is 110, a level and 10 over;
// with 3 books it stops at 90. The lower bound of one holds even when the experience already meets
// the need.
bool SkillLevelUpView::click() {
    if (locked_) return false;
    pendingType_ = 0;
    int remaining = bookButton_->getCount();
    if (!checkStatus()) return false;
    lock();
    const int perBook = skillrules::bookExperience(skillrules::kBookItem);
    int spend = std::min((simNeed_ - simExperience_ - 1) / perBook + 1, remaining);
    spend = std::max(spend, 1);
    bookButton_->setCount(remaining - spend);
    pendingItem_ = skillrules::kBookItem;
    pendingCount_ = spend;
    simExperience_ += perBook * spend;
    levelUpSimulator();
    // The bar plays the simulated result first, and the request goes out when the animation ends.
    // After the reply, the count and values are replaced by the backpack's and the stored ones.
    progress_->play(0.32f, simLevel_, simExperience_, simNeed_, [this] {
        postLevelup([this] {
            unlock();
            bookButton_->refresh(getSkillBookCount(pendingType_));
            refreshSkillLevelupData();
        });
    });
    return true;
}

void SkillLevelUpView::postLevelup(std::function<void()> completion) {
    pending_ = true;
    CommonUtils::blockTouch();
    // The window may be closed before the reply: the answer keeps it alive,
    // gives the touch hold back and leaves the window alone once it is off screen.
    engine::RefPtr<SkillLevelUpView> self(this);
    // The result flag is not read: success and failure both release the touch block and the
    // pending state, and the completion then shows whatever the stored data says.
    CWeb::Request()->SKILL_TRAIN(generalId_, pendingItem_, pendingCount_, index_, [self, completion](bool) {
        CommonUtils::resumeTouch();
        // The pending values are cleared before the completion, or checkStatus would take the same
        // books off again at the next click.
        self->pendingItem_ = 0;
        self->pendingCount_ = 0;
        self->pendingType_ = 0;
        self->pending_ = false;
        if (self->isRunning() && completion) completion();
    });
}

// Updates the count and the stored values while the simulated ones and the bar keep running; they
// are brought into line by refreshSkillLevelupData after the reply.
void SkillLevelUpView::skillLevelChange(int index) {
    if (index != index_) return;
    bookButton_->setCount(getSkillBookCount(0));
    readSkill();
}
