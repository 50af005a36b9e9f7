/*
 * Turns tutorial rows into lists of steps and plays them one guide at a time. Loading parses the
 * rows, leaves out guides the profile has as finished and those that fail validation, and fills
 * `pending_`. After that fireTrigger drives the tutorial: with no guide running it looks for one
 * to start, with an overlay up it tests the end conditions, and between steps it tests the open
 * conditions of the next step. The front of a guide's list is its current step and is erased when
 * it ends, so guides must be loaded before a trigger can show anything.
 */
#include "shell/NewGameGuideManager.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "base/DesignCanvas.h"
#include "base/Singleton.h"
#include "data/CBattle.h"
#include "data/GameData.h"
#include "data/TableLoader.h"
#include "model/DB_User.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "model/PVEManager.h"
#include "shell/NewGameGuideLayer.h"
#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"
#include "shell/WindowManager.h"

namespace {

// get() makes the manager on demand; peek() serves where code must find out whether it still
// exists without making a new one.
hollin::Singleton<NewGameGuideManager> gGuide{"NewGameGuideManager", hollin::ResetOrder::NewGameGuideManager};
// Parsed again only when the file's bytes change (an update, another language).
hollin::Singleton<tables::ParsedFile> gGuideFile{"guide file", hollin::ResetOrder::GuideFile};

constexpr const char* kGuideFile = "t_gameGuide.xml";
// A lit circle larger than this covers far more than the screen: the row is wrong.
constexpr float kMaxCircleRadius = 2000.f;

// The tags "location" can name: the hub (also what an empty stack counts as)
// and the battle scene, whose windows keep the engine's default tag.
const int kKnownViews[] = {NewGameGuideManager::kEmptyStackTag, engine::kNodeTagInvalid};

// The positions are the values of the OpenCondition enum: "location" at index 6 is Open_location.
// Change the order in both places, or the switch in chackOpenCondition tests the wrong thing.
const char* const kOpenNames[] = {"newRound", "newWave",  "bossShow", "popupView",   "closeView",
                                  "textEnd",  "location", "sp",       "battleClear", "level"};
// Ordered as EndCondition. "popupView" is 4 here but 3 in the open table, so a value has a meaning
// only together with its own table.
const char* const kEndNames[] = {"selectedPoker", "selectedEnemy", "runBattle",   "textEnd",  "popupView",
                                 "closeView",     "select",        "equipChange", "equipAll", "tabChange"};
const char* const kActionNames[] = {"GotoBattle", "setGeneralInfo"};

// The array's size is deduced, so a new name needs no count changed. Both -1 ("null") and -2
// (unknown) lie outside the indexes, which lets callers tell a deliberate blank from a mistake.
template <size_t N>
int valueIn(const char* const (&names)[N], const std::string& name) {
    if (name == "null") return -1;
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) return static_cast<int>(i);
    return -2;
}

// An attribute's text; an empty one counts as absent.
std::string attribute(const tinyxml2::XMLElement& row, const char* name) { return tables::readText(row, name); }

std::vector<float> numbers(const std::string& text) {
    std::vector<float> out;
    for (const auto& piece : tables::splitNonEmpty(text, ",")) out.push_back(StringToFloat(piece));
    return out;
}

// "x,y" with y counted from the top; the first and the last number are used.
bool readPoint(const std::string& text, engine::Vec2& out) {
    std::vector<float> v = numbers(text);
    // Without numbers `out` keeps its value, which is how fromRow leaves a step's default
    // positions in place. A single number serves for both axes: "50" gives x 50 and a y 50 below
    // the top.
    if (v.empty()) return false;
    out = engine::Vec2(v.front(), hollin::kDesignHeight - v.back());
    return true;
}

// One hand: x, y, angle, then optionally repeat, return, delay, duration, tx, ty.
PointerInfo readPointer(const std::string& entry) {
    std::vector<std::string> pieces = tables::splitNonEmpty(entry, ",");
    // Missing pieces read as 0, so a short entry still gives a hand: "300,200" puts it at x 300,
    // 200 below the top, with angle 0.
    auto number = [&](size_t i) { return i < pieces.size() ? StringToFloat(pieces[i]) : 0.f; };
    auto whole = [&](size_t i) { return i < pieces.size() ? StringToInt(pieces[i]) : 0; };
    PointerInfo p;
    p.position = engine::Vec2(number(0), hollin::kDesignHeight - number(1));
    p.angle = whole(2);
    if (pieces.size() < 9) return p;
    int repeat = whole(3);
    int back = whole(4);
    float delay = number(5);
    float duration = number(6);
    engine::Vec2 target(number(7), number(8));
    std::vector<engine::FiniteTimeAction*> steps;
    if (delay > 0) steps.push_back(engine::DelayTime::create(delay));
    auto* move = engine::MoveBy::create(duration, target - p.position);
    steps.push_back(move);
    // With return at 1 or more the hand travels back the way it came. Otherwise it is hidden, put
    // back at its start and shown again; without the hiding, a repeating hand would be seen
    // jumping back.
    if (back >= 1) {
        steps.push_back(move->reverse());
    } else {
        steps.push_back(engine::Hide::create());
        steps.push_back(engine::MoveTo::create(0.01f, p.position));
        steps.push_back(engine::Show::create());
    }
    engine::Sequence* once = engine::Sequence::create(steps);
    // Repeat 3 plays the sequence three times, 1 plays it once, and 0 or a negative number plays
    // it without end. The delay is part of the sequence, so it is waited out before each round.
    if (repeat > 1)
        p.action = engine::Repeat::create(once, static_cast<unsigned>(repeat));
    else if (repeat == 1)
        p.action = once;
    else
        p.action = engine::RepeatForever::create(once);
    return p;
}

std::vector<engine::Rect> readRects(const std::string& text, int guideId) {
    std::vector<engine::Rect> out;
    for (const auto& entry : tables::splitNonEmpty(text, ";")) {
        std::vector<float> v = numbers(entry);
        if (v.size() < 4) {
            engine::log("@@ GUIDE: guide %d: rectangle \"%s\" without four numbers skipped", guideId, entry.c_str());
            continue;
        }
        // Whole numbers, cut towards zero (no integer conversion: any float may come).
        float width = std::trunc(v[2] - v[0]);
        // The first point becomes the origin, so an entry names the lower left corner first:
        // "100,260,300,200" gives x 100, a y 260 below the top, width 200 and height 60. The
        // absolute value is needed because y runs downwards in the file, which makes this
        // difference negative.
        float height = std::trunc(std::abs(v[3] - v[1]));
        out.emplace_back(v[0], hollin::kDesignHeight - v[1], width, height);
    }
    return out;
}

std::vector<GuideCircle> readCircles(const std::string& text, int guideId) {
    std::vector<GuideCircle> out;
    for (const auto& entry : tables::splitNonEmpty(text, ";")) {
        std::vector<float> v = numbers(entry);
        GuideCircle c;
        // The third number is a diameter: "100,200,80" gives radius 40.
        if (v.size() >= 3) c = GuideCircle{v[0], hollin::kDesignHeight - v[1], v[2] / 2};
        // Written as a negated range so that a radius that is not a number fails as well. Only the
        // bad circle is dropped; the guide keeps its others.
        if (v.size() < 3 || !(c.radius > 0 && c.radius <= kMaxCircleRadius)) {
            engine::log("@@ GUIDE: guide %d: circle \"%s\" skipped", guideId, entry.c_str());
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// A "location" argument outside the table makes unusableReason reject the whole guide, so a new
// view has to be added to kKnownViews before a row can name it.
bool knownView(int tag) {
    return std::find(std::begin(kKnownViews), std::end(kKnownViews), tag) != std::end(kKnownViews);
}

bool battleRowExists(int id) { return GameData::BattleData()->getElementByID(id) != nullptr; }

// The tag "location" compares: the engine's default tag on the battle scene,
// the top window's tag elsewhere, the hub's tag when no window is open.
int currentViewTag() {
    WindowManager* windows = WindowManager::Self();
    // Tested before the window stack, so a window opened on the battle scene does not change the
    // answer.
    if (windows->getCurrentScene() == GAME_SCENE_BATTLE) return engine::kNodeTagInvalid;
    engine::Layer* top = windows->getPopLayer();
    return top ? top->getTag() : NewGameGuideManager::kEmptyStackTag;
}

}  // namespace

// ---------------------------------------------------------------- NewGuideItem

int NewGuideItem::getType() const {
    // The match is exact. A row without a type keeps the default "click"; for any other text
    // runGuide shows no overlay.
    if (type == "text") return kTypeText;
    if (type == "click") return kTypeClick;
    return 0;
}

NewGuideItem NewGuideItem::fromRow(const tinyxml2::XMLElement& row) {
    NewGuideItem s;
    // The id comes first because it decides whether the row counts at all: readGuides drops a step
    // whose id is -1.
    std::string id = attribute(row, "id");
    if (id.empty() || !tables::parseInt(id, s.id) || s.id == -1) {
        s.id = -1;
        return s;
    }
    std::string text = attribute(row, "index");
    if (!text.empty() && !tables::parseInt(text, s.index)) s.index = -1;
    text = attribute(row, "type");
    if (!text.empty()) s.type = text;
    readPoint(attribute(row, "usherPos"), s.usherPos);
    readPoint(attribute(row, "textPos"), s.textPos);
    s.end = tables::intsOfNonEmpty(attribute(row, "end"), ";");
    s.endCondition = tables::splitNonEmpty(attribute(row, "endCondition"), ";");
    s.openCondition = tables::splitNonEmpty(attribute(row, "openCondition"), ";");
    s.endAction = tables::splitNonEmpty(attribute(row, "endAction"), ";");
    s.text = tables::splitNonEmpty(tables::readLocalised(row, "text"), ";");
    s.pointerRect = readRects(attribute(row, "pointerRect"), s.id);
    s.pointerCircle = readCircles(attribute(row, "pointerCircle"), s.id);
    for (const auto& entry : tables::splitNonEmpty(attribute(row, "pointer"), ";"))
        s.pointer.push_back(readPointer(entry));
    s.pointerText = tables::readLocalised(row, "pointerText");
    readPoint(attribute(row, "pointerTextPos"), s.pointerTextPos);
    text = attribute(row, "ContentOffset");
    if (!text.empty()) s.ContentOffset = StringToInt(text);
    return s;
}

// ---------------------------------------------------------------- keywords

int NewGameGuideManager::openConditionValue(const std::string& name) { return valueIn(kOpenNames, name); }

int NewGameGuideManager::endConditionValue(const std::string& name) { return valueIn(kEndNames, name); }

int NewGameGuideManager::endActionValue(const std::string& name) {
    int v = valueIn(kActionNames, name);
    return v == -1 ? -2 : v;  // "null" is no action
}

// Later colons stay in the argument: "sp:3" gives "sp" and "3", while "a:b:c" gives "a" and "b:c".
std::pair<std::string, std::string> NewGameGuideManager::splitEntry(const std::string& entry) {
    size_t colon = entry.find(':');
    if (colon == std::string::npos) return {entry, ""};
    return {entry.substr(0, colon), entry.substr(colon + 1)};
}

// ---------------------------------------------------------------- lifetime

NewGameGuideManager* NewGameGuideManager::Self() { return gGuide.get(); }

// Kept in a function static rather than in the manager, so the hooks installed at start-up outlast
// resetGuide.
NewGameGuideManager::Battle& NewGameGuideManager::battle() {
    static Battle battle;
    return battle;
}

void NewGameGuideManager::resetGuide() {
    ServiceCalls::record("NewGameGuideManager::resetGuide");
    gGuide.drop();
}

// The scene holds the overlay as a child, so it would stay on screen after the manager is gone if
// it were not taken out here.
NewGameGuideManager::~NewGameGuideManager() { removeLayer(); }

void NewGameGuideManager::removeLayer() {
    if (!layer_) return;
    // The local reference keeps the layer alive through its removal. The member is cleared first,
    // so code that runs during the removal already sees no overlay.
    engine::RefPtr<NewGameGuideLayer> layer = layer_;
    layer_ = nullptr;
    layer->removeFromParent();
}

NewGameGuideLayer* NewGameGuideManager::getShownLayer() const { return layer_.get(); }

const std::vector<NewGuideItem>* NewGameGuideManager::getGuideSteps(int guideId) const {
    auto it = pending_.find(guideId);
    return it == pending_.end() ? nullptr : &it->second;
}

void NewGameGuideManager::setPendingGuides(const std::vector<int>& ids) {
    // Indexing adds an empty list for a new id and leaves the steps of a known one alone.
    // fireTrigger passes over lists without steps.
    for (int id : ids) pending_[id];
}

// ---------------------------------------------------------------- loading

void NewGameGuideManager::initGuide() {
    ServiceCalls::record("NewGameGuideManager::initGuide");
    // `running_` is kept. If its guide is read again, the next trigger tests that guide's first
    // step, so an interrupted guide starts over; if it is not, fireTrigger clears the id.
    pending_.clear();
    removeLayer();
    readGuides(0);
}

void NewGameGuideManager::loadGuide(int guideId) {
    // Erased first, so that a guide which is now finished or unusable does not stay pending with
    // its old steps.
    pending_.erase(guideId);
    if (guideId == running_) removeLayer();
    readGuides(guideId);
}

void NewGameGuideManager::readGuides(int onlyGuide) {
    DB_User* profile = DB_User::GetData();
    std::set<int> finished;
    // Rows are gathered here before they reach `pending_` because a guide is judged as a whole:
    // one bad step keeps all its steps out.
    std::map<int, std::vector<NewGuideItem>> read;
    // A missing or broken file is logged by the loader and gives no tutorial.
    tables::forEachRow(kGuideFile, *gGuideFile.get(), [&](const tables::Element& row) {
        NewGuideItem step = NewGuideItem::fromRow(row);
        if (step.id == -1 || (onlyGuide != 0 && step.id != onlyGuide) || finished.count(step.id)) return;
        // The profile is asked only at a guide's first row; later rows find the answer in `read`
        // or in `finished`.
        if (!read.count(step.id) && profile->isTutorialEnd(step.id)) {
            finished.insert(step.id);
            return;
        }
        read[step.id].push_back(std::move(step));
    });
    for (auto& guide : read) {
        std::string reason = unusableReason(guide.second);
        if (!reason.empty()) {
            engine::log("@@ GUIDE: guide %d skipped: %s", guide.first, reason.c_str());
            continue;
        }
        pending_[guide.first] = std::move(guide.second);
    }
}

// Returns the first problem found, for the log. Conditions that depend on the state of play, such
// as SP or level, are not judged here beyond their names.
std::string NewGameGuideManager::unusableReason(const std::vector<NewGuideItem>& steps) const {
    for (const NewGuideItem& step : steps) {
        for (const auto& entry : step.openCondition) {
            auto [name, argument] = splitEntry(entry);
            int value = openConditionValue(name);
            if (value == -2) return "unknown open condition \"" + entry + "\"";
            if (value == Open_location && !knownView(StringToInt(argument)))
                return "open condition \"" + entry + "\" names no known view";
            if (value == Open_battleClear && !battleRowExists(StringToInt(argument)))
                return "open condition \"" + entry + "\" names a battle without a row";
        }
        for (const auto& entry : step.endCondition)
            if (endConditionValue(splitEntry(entry).first) == -2) return "unknown end condition \"" + entry + "\"";
        for (const auto& entry : step.endAction) {
            auto [name, argument] = splitEntry(entry);
            if (endActionValue(name) == Action_GotoBattle && !battleRowExists(StringToInt(argument)))
                return "end action \"" + entry + "\" names a battle without a row";
        }
    }
    return "";
}

// ---------------------------------------------------------------- conditions

bool NewGameGuideManager::chackOpenCondition(const std::vector<std::string>& list, const std::string& trigger) const {
    // Each entry must hold, and an empty list holds at once. Event keywords need the trigger being
    // reported now, while the others read the current state whatever the trigger: "newWave;sp:3"
    // holds on "newWave" with 3 SP or more.
    for (const auto& entry : list) {
        auto [name, argument] = splitEntry(entry);
        int value = openConditionValue(name);
        int n = StringToInt(argument);
        bool holds = false;
        switch (value) {
            case Open_null: holds = true; break;
            case Open_newRound:
            case Open_newWave:
            case Open_bossShow:
            case Open_popupView:
            case Open_closeView:
            case Open_textEnd: holds = trigger == name; break;
            case Open_location: holds = currentViewTag() == n; break;
            case Open_sp: holds = battle().currentSP() >= n; break;
            case Open_battleClear: holds = PVEManager::Self()->isBattleClear(n); break;
            case Open_level: holds = DB_User::GetData()->getLevel() >= n; break;
            default: holds = false; break;
        }
        if (!holds) return false;
    }
    return true;
}

bool NewGameGuideManager::chackEndCondition(const std::vector<std::string>& list, const std::string& trigger) const {
    // Only the name counts; text after the colon is ignored. An empty list holds for any trigger,
    // so such a step ends at the next one reported.
    for (const auto& entry : list) {
        std::string name = splitEntry(entry).first;
        if (endConditionValue(name) < 0 || name != trigger) return false;
    }
    return true;
}

// ---------------------------------------------------------------- running

int NewGameGuideManager::fireTrigger(const std::string& name) {
    triggers_.push_back(name);
    auto running = pending_.find(running_);
    if (running_ != 0 && (running == pending_.end() || running->second.empty())) {
        // The running guide was recorded as finished and the file read again.
        running_ = 0;
    }
    if (running_ == 0) {
        // The map is ordered by id, so when several guides could start, the lowest id wins.
        for (const auto& guide : pending_) {
            if (guide.second.empty()) continue;
            const NewGuideItem& first = guide.second.front();
            // The test for an empty list is needed because chackOpenCondition would accept it on
            // any trigger, and the guide would start at once.
            if (first.openCondition.empty() || !chackOpenCondition(first.openCondition, name)) continue;
            int id = guide.first;
            runGuide(id);
            return id;
        }
        return 0;
    }
    const NewGuideItem& step = running->second.front();
    // While an overlay is up only its end conditions matter, and no other guide is considered
    // until the running one is over.
    if (layer_) {
        if (!chackEndCondition(step.endCondition, name)) return 0;
        nextGuide(step);
        return running_;
    }
    if (!chackOpenCondition(step.openCondition, name)) return 0;
    runGuide(running_);
    return running_;
}

void NewGameGuideManager::runGuide(int guideId) {
    auto it = pending_.find(guideId);
    if (it == pending_.end() || it->second.empty()) return;
    const NewGuideItem& step = it->second.front();
    running_ = guideId;
    NewGameGuideLayer* layer = nullptr;
    switch (step.getType()) {
        case NewGuideItem::kTypeText:
            // The dialogue reports its end as a trigger, just as a screen would, so the step's own
            // end conditions still decide. With peek() a late call cannot bring a dropped manager
            // back.
            layer = NewGameGuideLayerText::create(step, [](NewGuideItem*) {
                if (NewGameGuideManager* guide = gGuide.peek()) guide->fireTrigger("textEnd");
            });
            break;
        // A click step ends through the trigger reported for the player's action, so its
        // completion has nothing to do.
        case NewGuideItem::kTypeClick: layer = NewGameGuideLayerClick::create(step, [](NewGuideItem*) {}); break;
        default:
            engine::log("@@ GUIDE: guide %d: step of type \"%s\" shows nothing", guideId, step.type.c_str());
            return;
    }
    // Must come before the assignment: once `layer_` is overwritten, nothing here could take the
    // old overlay off its scene.
    removeLayer();
    layer_ = layer;
    if (!layer) return;
    if (engine::Scene* scene = WindowManager::sceneToShowOn("NewGameGuideManager"))
        scene->addChild(layer, hollin::kOverlayZ);
}

void NewGameGuideManager::nextGuide(const NewGuideItem& shown) {
    // The step leaves its guide before its actions run, so nothing an action
    // reports can find it again.
    NewGuideItem step = shown;
    // The copy above is needed because `shown` refers to the list element erased below. `end` may
    // name other guides as well as the running one.
    for (int id : step.end) saveGuide(id);
    removeLayer();
    auto it = pending_.find(running_);
    if (it != pending_.end() && !it->second.empty()) it->second.erase(it->second.begin());
    runAction(step.endAction);
    // The test goes through the global holder, so it reads no member of a manager that may already
    // be gone.
    if (gGuide.peek() != this) return;  // an action reset the game
    // Looked up again because an action may have changed `pending_`, which would leave the earlier
    // iterator stale.
    it = pending_.find(running_);
    if (it != pending_.end() && !it->second.empty()) {
        // A step without open conditions follows at once. Otherwise the guide stays running with
        // no overlay until a trigger meets them.
        if (it->second.front().openCondition.empty()) runGuide(running_);
        return;
    }
    refreshGuide();
    running_ = 0;
}

void NewGameGuideManager::refreshGuide() {
    // The profile's list decides what goes, so other guides recorded through `end` leave together
    // with the one just played.
    for (int id : DB_User::GetData()->getTutorial()) pending_.erase(id);
}

void NewGameGuideManager::runAction(const std::vector<std::string>& list) {
    for (const auto& entry : list) {
        auto [name, argument] = splitEntry(entry);
        switch (endActionValue(name)) {
            case Action_GotoBattle: battle().startBattle(StringToInt(argument)); break;
            case Action_setGeneralInfo:
                // Both models are reset before either takes the argument, and both get the same
                // text.
                GeneralLevel::reset();
                GeneralInfoManager::reset();
                GeneralLevel::Self()->setGeneralInfo(argument);
                GeneralInfoManager::Self()->init(argument);
                break;
            default: engine::log("@@ GUIDE: unknown end action \"%s\" ignored", entry.c_str()); break;
        }
    }
}

// Only the profile changes here; the steps stay in `pending_` until refreshGuide or a new read of
// the file.
void NewGameGuideManager::saveGuide(int guideId) { DB_User::GetData()->endTutorial(guideId); }
