// The skills page of the detail window (tab 1): the general's four skills,
// each with its icon and level, name, short description, experience bar and
// a level-up button; skills 2 to 4 stay grey until the official position
// reaches 2, 5 and 9. The level-up window feeds skill books to one skill:
// each press spends just enough books for the next level, animates the bar,
// then sends "user/skilllevelup"; the reply's level and experience are what
// is stored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "model/GeneralInfoManager.h"
#include "widgets/CommonUtils.h"

class SkillAvatar;

namespace skillrules {

constexpr int kBookItem = 220001;
constexpr int kSkillFeature = 12;
constexpr float kHoldSeconds = 0.3f;

// The experience a cell's bar fills to at a stored level with the skill's
// hidden offset: c = level + hidden, 5c(c + 1)(c / 10 + 1) + 40.
int cellNeed(int storedLevel, int hiddenLevel);
// The top stored level of a skill index at official position P:
// 5(P + 1) for indices 0 and 1, 5(P - 3) for 2, 5(P - 7) for 3.
int maxLevel(int skillIndex, int officialPos);
// Books needed for the next level (or to fill the bar at the top level);
// -1 at the top level with a full bar, or when a book or a level is worth
// nothing (a table value of 0).
int booksRequired(int level, int max, int experience, int need, int perBook);
// Experience poured in: levels gained while below the top and the bar full;
// at the top level the experience stays at most `need`.
void simulate(int& level, int max, int& experience, int need);
// A bar's fill in percent, 0 without a positive need.
float percent(int experience, int need);
// "skillExp" or "skillHiddenLevel" at the skill index; 0 when missing.
int configValue(const std::string& key, int skillIndex);
// The experience one book gives (its item value).
int bookExperience(int bookItem);

}  // namespace skillrules

class SkillInformationCell : public engine::Node, public GeneralInfoDelegate {
public:
    static SkillInformationCell* create(int generalId, int skillIndex, int buttonPriority, bool preview);
    const char* getDescriptionClass() const override { return "SkillInformationCell"; }
    void onEnter() override;
    void onExit() override;
    void onGeneralInfoUpdate(GeneralInfoUpdate, const GeneralInfo*) override {}

    void setGray(bool grey);
    bool isGray() const { return grey_; }
    // "SkillLevelChange" with this cell's index: level, experience and bar again.
    void skillInfoChange(int index);
    void levelUpPressed();

    int getNeed() const { return need_; }
    engine::ProgressTimer* getBar() const { return bar_; }
    SkillAvatar* getIcon() const { return icon_; }
    CommonUtils::ButtonNode* getLevelUpButton() const { return button_; }

private:
    bool initWith(int generalId, int skillIndex, int buttonPriority, bool preview);
    void showProgress();

    int generalId_ = 0;
    int skillId_ = 0;
    int index_ = 0;
    int priority_ = 0;
    bool preview_ = false;
    bool grey_ = false;
    int need_ = 0;
    engine::LabelTTF* name_ = nullptr;
    engine::LabelTTF* info_ = nullptr;
    CommonUtils::ButtonNode* button_ = nullptr;
    engine::ProgressTimer* bar_ = nullptr;
    SkillAvatar* icon_ = nullptr;
};

class SkillInformationPage : public engine::Node, public GeneralInfoDelegate {
public:
    static SkillInformationPage* create(int generalId, int controlPriority, bool preview);
    const char* getDescriptionClass() const override { return "SkillInformationPage"; }
    void onEnter() override;
    void onExit() override;
    // Any kind: the official position read again un-greys what it opens.
    void onGeneralInfoUpdate(GeneralInfoUpdate kind, const GeneralInfo* record) override;
    void showSkillList();

    SkillInformationCell* getCell(int index) const { return index >= 0 && index < 4 ? cells_[index] : nullptr; }

private:
    bool initWith(int generalId, int controlPriority, bool preview);

    int generalId_ = 0;
    int priority_ = 0;
    bool preview_ = false;
    SkillInformationCell* cells_[4] = {};
};

class SkillBookButton : public engine::Node {
public:
    static SkillBookButton* create(int type, int count, int priority);
    const char* getDescriptionClass() const override { return "SkillBookButton"; }
    void update(float dt) override;

    void setClick(std::function<bool()> handler) { click_ = std::move(handler); }
    void setCount(int n);
    int getCount() const { return count_; }
    // The count, with the status and the hold state cleared.
    void refresh(int n);

    CommonUtils::ButtonNode* getTouchNode() const { return touch_; }
    engine::LabelTTF* getCountLabel() const { return label_; }

private:
    bool initWith(int type, int count, int priority);
    void began();
    void ended(bool inside);

    int type_ = 0;
    int count_ = 0;
    int status_ = 0;
    bool hold_ = false;
    bool pressed_ = false;
    float pressTime_ = 0.f;
    std::function<bool()> click_;
    CommonUtils::ButtonNode* touch_ = nullptr;
    engine::LabelTTF* label_ = nullptr;
};

class SkillLevelupProgress : public engine::Node {
public:
    static SkillLevelupProgress* create(int level, int experience, int need);
    const char* getDescriptionClass() const override { return "SkillLevelupProgress"; }

    // Fills to full and pops a level for every level up to `level`, then
    // fills to experience / need, then runs the completion.
    void play(float duration, int level, int experience, int need, std::function<void()> completion);
    void levelUP();
    void playEnd();

    int getLevel() const { return level_; }
    engine::ProgressTimer* getBar() const { return bar_; }
    engine::LabelTTF* getLabel() const { return label_; }

private:
    bool initWith(int level, int experience, int need);

    int level_ = 0;
    int experience_ = 0;
    int need_ = 0;
    engine::ProgressTimer* bar_ = nullptr;
    engine::LabelTTF* label_ = nullptr;
    std::function<void()> completion_;
};

class SkillLevelUpView : public engine::Layer {
public:
    // The argument: a text of general id, skill id, skill index and the
    // cell's need joined by '#' (the need is not used).
    static engine::Layer* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "SkillLevelUpView"; }
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    bool click();
    bool checkStatus();
    static int levelUpExp(int index, int level);
    void levelUpSimulator();
    void refreshSkillLevelupData();
    void refreshCount();
    static int getSkillBookCount(int type);
    void postLevelup(std::function<void()> completion);
    void skillLevelChange(int index);
    void lock() { locked_ = true; }
    void unlock() { locked_ = false; }

    bool isLocked() const { return locked_; }
    bool isPending() const { return pending_; }
    int getMaxLevel() const { return max_; }
    int getBooksRequired() const { return books_; }
    SkillBookButton* getBookButton() const { return bookButton_; }
    SkillLevelupProgress* getProgress() const { return progress_; }
    engine::LabelTTF* getBooksLabel() const { return booksLabel_; }
    CommonUtils::ButtonNode* getCloseButton() const { return close_; }

private:
    bool initWith(int generalId, int skillId, int skillIndex, int priority);
    void initWithUI();
    void readSkill();

    int priority_ = 0;
    int controlPriority_ = 0;
    int generalId_ = 0;
    int skillId_ = 0;
    int index_ = 0;
    int level_ = 0;
    int experience_ = 0;
    int max_ = 0;
    int need_ = 0;
    int pendingItem_ = 0;
    int pendingCount_ = 0;
    int pendingType_ = 0;
    bool pending_ = false;
    bool locked_ = false;
    int simLevel_ = 0;
    int simMax_ = 0;
    int simExperience_ = 0;
    int simNeed_ = 0;
    int books_ = 0;
    SkillBookButton* bookButton_ = nullptr;
    SkillLevelupProgress* progress_ = nullptr;
    engine::LabelTTF* booksLabel_ = nullptr;
    CommonUtils::ButtonNode* close_ = nullptr;
    engine::Node* content_ = nullptr;
};
