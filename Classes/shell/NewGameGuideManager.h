// The tutorial. "t_gameGuide.xml" holds guides, each an ordered list of
// steps; a step is either adviser dialogue ("text") or a pointer at the
// control to press ("click"). Screens only report named triggers; the manager
// starts a pending guide when its first step's open conditions hold, shows
// each step as an overlay (NewGameGuideLayer), ends it when its end
// conditions hold, runs its end actions and records finished guides in the
// profile, which sends them to the server.
//
// The guide file is outside input (an update package may replace it): a
// guide whose conditions or actions name something the game does not know
// (a name outside the keyword tables, a view without a window, a battle
// without a row) is logged and skipped when the file is read, so it can never
// show an overlay that nothing can end.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/engine.h"

namespace tables {
class Row;
}

// One pointing hand of a click step.
struct PointerInfo {
    engine::Vec2 position;
    int angle = 0;  // degrees: the direction in which the hand points
    // The hand's own movement, or none (the click layer then bobs it).
    engine::RefPtr<engine::Action> action;
};

// A lit circle of a click step.
struct GuideCircle {
    float x = 0, y = 0, radius = 0;
};

// One step of a guide, as read from its row.
struct NewGuideItem {
    static constexpr int kTypeText = 1;
    static constexpr int kTypeClick = 2;

    int id = -1;     // the guide; -1 marks an unusable row
    int index = -1;  // read and kept; steps run in file order
    std::string type = "click";
    std::vector<std::string> endAction;
    std::vector<std::string> openCondition;
    std::vector<std::string> endCondition;
    std::vector<int> end;  // guides recorded as finished when the step ends
    engine::Vec2 usherPos{234, 324};
    engine::Vec2 textPos{568, 111.5f};
    std::vector<std::string> text;  // dialogue pages
    std::vector<PointerInfo> pointer;
    std::vector<engine::Rect> pointerRect;
    std::vector<GuideCircle> pointerCircle;
    std::string pointerText;
    engine::Vec2 pointerTextPos;
    int ContentOffset = 0;

    // 1 for "text", 2 for "click", 0 for any other type.
    int getType() const;

    // Reads one row; the localised texts follow the text table's language.
    // A row without a decimal "id" gives a step with id -1.
    static NewGuideItem fromRow(const tables::Row& row);
};

class NewGameGuideLayer;

class NewGameGuideManager {
public:
    // Keyword values of the condition and action tables.
    enum OpenCondition {
        Open_null = -1,
        Open_newRound = 0,
        Open_newWave = 1,
        Open_bossShow = 2,
        Open_popupView = 3,
        Open_closeView = 4,
        Open_textEnd = 5,
        Open_location = 6,
        Open_sp = 7,
        Open_battleClear = 8,
        Open_level = 9,
    };
    enum EndCondition {
        End_null = -1,
        End_selectedPoker = 0,
        End_selectedEnemy = 1,
        End_runBattle = 2,
        End_textEnd = 3,
        End_popupView = 4,
        End_closeView = 5,
        End_select = 6,
        End_equipChange = 7,
        End_equipAll = 8,
        End_tabChange = 9,
    };
    enum EndAction { Action_GotoBattle = 0, Action_setGeneralInfo = 1 };
    // The tag "location" compares when no window is open: the hub's.
    static constexpr int kEmptyStackTag = 100000;

    // The keyword's value, or -2 for a name outside its table.
    static int openConditionValue(const std::string& name);
    static int endConditionValue(const std::string& name);
    static int endActionValue(const std::string& name);
    // An entry "name:argument" split at its first ':' (no ':' gives "" as argument).
    static std::pair<std::string, std::string> splitEntry(const std::string& entry);

    // What the tutorial reads of and asks of the battle above the shell: the
    // player's SP in the running battle ("sp" conditions) and the start of a
    // battle ("GotoBattle" actions). The app installs them at start-up.
    struct Battle {
        hollin::Seam<int()> currentSP{"NewGameGuideManager currentSP", nullptr};  // NewBattleData::getCurrentSP
        hollin::Seam<void(int)> startBattle{"NewGameGuideManager startBattle",
                                            nullptr};  // NewBattleData::requestBattleStart
    };
    static Battle& battle();

    // The manager, created empty on first use.
    static NewGameGuideManager* Self();
    // Removes the shown step layer and deletes the manager (full reset).
    static void resetGuide();

    // Reads the guides (after login, and whenever the main scene has entered).
    void initGuide();
    // Reloads the steps of one guide with the rules of initGuide.
    void loadGuide(int guideId);
    // Reports a trigger; the running guide id when the trigger was used, else 0.
    int fireTrigger(const std::string& name);
    // True while a step layer is on screen.
    bool isShowingGuide() const { return layer_.get() != nullptr; }
    // True when the guide is not pending (finished, or never loaded).
    bool chackGuide(int guideId) const { return pending_.count(guideId) == 0; }
    // Records a guide as finished in the profile (which tells the server).
    void saveGuide(int guideId);

    int getRunningGuide() const { return running_; }
    // The remaining steps of a pending guide (none when it is not pending).
    const std::vector<NewGuideItem>* getGuideSteps(int guideId) const;
    // The step layer on screen, or none.
    NewGameGuideLayer* getShownLayer() const;

    // Marks guides as pending without steps (models that only ask chackGuide).
    void setPendingGuides(const std::vector<int>& ids);

    bool chackOpenCondition(const std::vector<std::string>& list, const std::string& trigger) const;
    bool chackEndCondition(const std::vector<std::string>& list, const std::string& trigger) const;

private:
    friend class hollin::Singleton<NewGameGuideManager>;
    NewGameGuideManager() = default;
    ~NewGameGuideManager();

    // Reads the file's rows of every guide (or of one) into `pending_`.
    void readGuides(int onlyGuide);
    // Why a guide cannot run as the file gives it, or "" when it can.
    std::string unusableReason(const std::vector<NewGuideItem>& steps) const;
    void runGuide(int guideId);
    void nextGuide(const NewGuideItem& step);
    void refreshGuide();
    void runAction(const std::vector<std::string>& list);
    void removeLayer();

    std::map<int, std::vector<NewGuideItem>> pending_;
    int running_ = 0;
    engine::RefPtr<NewGameGuideLayer> layer_;
};
