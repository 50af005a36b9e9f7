/*
 * Turns skill rows into trigger lists and predicts which events an attack has to wait for. Loading
 * sorts the triggers into two stacks, by whether the attacker's animation or a flying effect's
 * animation fires them. getSkillSimulator() then follows those stacks from the opening attack
 * through follow-up attacks and effects, counting events in the sprites' animations, and returns a
 * table of unseen items. isLastEvent() reads such a table as its entries get marked.
 */
#include "newBattle/BattleSkillMap.h"

#include <set>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "data/TableLoader.h"
#include "base/Numbers.h"

namespace {
hollin::Singleton<BattleSkillMap> gSkills{"BattleSkillMap", hollin::ResetOrder::BattleSkillMap};

constexpr int kAttack = NSK_E_Dongzuo;
constexpr int kFly = NSK_E_Feixing;
// walk() steps through the values from kAttack to kLastTrigger, so the trigger events must stay
// within that range.
constexpr int kLastTrigger = NSK_E_Zhenping;

// The trigger attributes and the event each one holds.
const std::pair<const char*, int> kTriggers[] = {
    {"attack", NSK_E_Dongzuo},  {"fly", NSK_E_Feixing},    {"hit", NSK_E_Shoushang},
    {"number", NSK_E_Shanghai}, {"shake", NSK_E_Zhenping},
};

// Reads one trigger attribute into the skill's stacks: items "kind,parent,
// occurrence,param,delayMs" joined by ';'.
void readTriggers(int id, int event, const std::string& list, BattleSkillInfo& skill) {
    // Both stacks are cleared before the early return, so a later row holding "0" removes this
    // event's triggers.
    skill.actionEvents.removeEvent(event);
    skill.flyEvents.removeEvent(event);
    if (list.empty() || list == "0") return;
    int sequence = 0;
    for (const std::string& piece : tables::splitNonEmpty(list, ";")) {
        const std::vector<int> n = hollin::readInts(piece, ",", hollin::kStrictPieces);
        // The piece 1,1,2,30,250 puts an item in actionEvents for the second occurrence of the
        // event in item 1's animation, with param 30 and a delay of 0.25 s.
        if (n.size() != 5 || (n[0] != 1 && n[0] != 2) || n[1] < 0 || n[2] < 1 || n[4] < 0) {
            engine::log("技能格式错误: id : %d", id);
            continue;
        }
        BattleEventItem item;
        // A rejected piece uses up no number, a duplicate occurrence does; parent indices refer to
        // these numbers.
        item.sequence = ++sequence;
        item.param = n[3];
        item.delay = static_cast<float>(n[4]) / 1000.f;
        item.event = event;
        item.parentIndex = n[1];
        BattleEventStack& stack = n[0] == 1 ? skill.actionEvents : skill.flyEvents;
        if (!stack._pushItem(event, n[1], n[2], item)) engine::log("技能触发点重复: 类型 : %d , id : %d", event, id);
    }
}

// The column checks let a second row for the same id change some fields and keep the rest.
void readSkill(const tables::Row& row, BattleSkillInfo& skill, int id) {
    using tables::readInt;
    using tables::readText;
    if (row.has("attack")) skill.attackAction = readInt(row, "attackAction");
    if (row.has("moveAction")) skill.moveAction = readInt(row, "moveAction");
    if (row.has("position")) skill.position = readInt(row, "position", 2);
    if (row.has("isMultiEffect")) {
        skill.multiEffectMask = 0;
        int n = 0;
        for (const std::string& value : tables::splitNonEmpty(readText(row, "isMultiEffect"), ",")) {
            // Bits start at 1, so 1,0,1 gives mask 10 (bits 1 and 3). Stopping at 32 keeps the
            // shift within the mask's width.
            if (++n >= 32) break;
            if (value == "1") skill.multiEffectMask |= 1u << n;
        }
    }
    for (const auto& [name, event] : kTriggers)
        if (row.has(name)) readTriggers(id, event, readText(row, name), skill);
    if (row.has("isHideSprite")) skill.isHideSprite = readInt(row, "isHideSprite") == 1;
    if (const char* name = row.localised("skillName")) skill.skillName = name;
}

// The name of the animation a sprite plays on track 1 ("" without one).
std::string currentAnimation(NewSKBaseSprite* sprite) {
    engine::TrackEntry* entry = sprite && sprite->getAnimation() ? sprite->getAnimation()->getCurrent(1) : nullptr;
    return entry ? entry->getAnimationName() : std::string();
}

struct Simulation {
    const BattleSkillInfo& skill;
    BattleSKPlayerSprite* figure;
    BattlePendingEvents table;
    std::set<std::pair<int, int>> walked;  // (parent kind, parent index): a chain that comes back ends

    // Records the triggers hanging on one item, then descends into the attacks and effects they
    // start. The events are counted in the animation of the sprite passed as counted: a trigger
    // for a third hit stays out of the table when that animation has two, since waiting for it
    // would never end.
    void walk(int parent, const std::string& animation, int parentIndex, NewSKBaseSprite* counted) {
        if (!counted || !walked.insert({parent, parentIndex}).second) return;
        const BattleEventStack& stack = parent == kAttack ? skill.actionEvents : skill.flyEvents;
        for (int event = kAttack; event <= kLastTrigger; ++event) {
            table[event];
            if (event == kAttack) {
                // Only an attack leads to a follow-up attack, and just the item for occurrence 1
                // is used, however often the event appears.
                if (parent != kAttack || counted->getEventCountInAnimation(NSK_E_Dongzuo, animation) < 1) continue;
                const BattleEventItem item = stack.getItem(kAttack, parentIndex, 1);
                if (item.isEmpty()) continue;
                table[kAttack][item.sequence] = false;
                walk(kAttack, NewSKPlayerSprite::getAnimationNameByState(item.param), item.sequence, figure);
                continue;
            }
            const int count = counted->getEventCountInAnimation(static_cast<NSKEvent>(event), animation);
            for (int k = 1; k <= count; ++k) {
                const BattleEventItem item = stack.getItem(event, parentIndex, k);
                if (item.isEmpty()) continue;
                table[event][item.sequence] = false;
                if (event != kFly) continue;
                NewSKBaseSprite* effect = figure->getEffectSprite(item.param);
                // The effect's own animation is searched, as it stands on track 1 at this moment.
                walk(kFly, currentAnimation(effect), item.sequence, effect);
            }
        }
    }
};

}  // namespace

bool BattleEventStack::_pushItem(int event, int parentIndex, int occurrence, const BattleEventItem& item) {
    return items_[calculateKey(event, parentIndex)].emplace(occurrence, item).second;
}

BattleEventItem BattleEventStack::getItem(int event, int parentIndex, int occurrence) const {
    auto key = items_.find(calculateKey(event, parentIndex));
    if (key == items_.end()) return {};
    auto found = key->second.find(occurrence);
    return found == key->second.end() ? BattleEventItem{} : found->second;
}

std::vector<BattleEventItem> BattleEventStack::itemsOf(int event, int parentIndex) const {
    std::vector<BattleEventItem> out;
    auto key = items_.find(calculateKey(event, parentIndex));
    if (key != items_.end())
        for (const auto& entry : key->second) out.push_back(entry.second);
    return out;
}

void BattleEventStack::removeEvent(int event) {
    // The keys of one event form a contiguous block: event 6 covers 393216 to 458751, parent
    // indices 0 to 65535.
    items_.erase(items_.lower_bound(calculateKey(event, 0)), items_.lower_bound(calculateKey(event + 1, 0)));
}

BattlePendingEvents BattleSkillInfo::getSkillSimulator(BattleSKPlayerSprite* figure) const {
    Simulation sim{*this, figure, {}, {}};
    // The opening attack is item 1 and is awaited even without a figure; its triggers carry parent
    // index 1.
    sim.table[kAttack][1] = false;
    if (figure) sim.walk(kAttack, NewSKPlayerSprite::getAnimationNameByState(attackAction), 1, figure);
    return sim.table;
}

bool BattleSkillInfo::isLastEvent(int event, int sequence, const BattlePendingEvents& table) {
    auto kind = table.find(event);
    if (kind == table.end() || kind->second.count(sequence) == 0) return false;
    // The asked item's own flag is ignored, so marking it first does not change the answer: with 1
    // seen and 2 unseen, asking for 2 gives true, for 1 false.
    for (const auto& [s, done] : kind->second)
        if (s != sequence && !done) return false;
    return true;
}

BattleSkillMap* BattleSkillMap::getInstance() { return gSkills.get(); }
void BattleSkillMap::destroyInstance() { gSkills.drop(); }

BattleSkillMap::BattleSkillMap() {
    tables::forEachRow(
        "skill_anim.xml",
        [this](const tables::Row& row) {
            if (!row.has("id")) return;
            const int id = tables::readInt(row, "id");
            readSkill(row, skills_[id], id);
        },
        tables::Parser::Rxml);
}

const BattleSkillInfo& BattleSkillMap::getSkill(int id) const {
    auto found = skills_.find(id);
    return found == skills_.end() ? empty_ : found->second;
}
