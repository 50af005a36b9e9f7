/*
 * Builds the objects for skills, strategies, buffs and character animations from their XML tables.
 * Each create function copies the columns of one row into a new object, and readXmlData gives it
 * to load together with the id that serves as key. Strategies, buffs and animations are reached
 * through Self, backed by singletons that are private to this file. Two helpers clean up text on
 * the way: one restores line breaks, the other reads number pairs and rejects incomplete ones.
 */
#include "data/CSkillData.h"

#include <vector>

#include "base/Numbers.h"

using tables::readDouble;
using tables::readInt;
using tables::readLocalised;
using tables::readText;

namespace {
// Every two-character sequence backslash + 'n' becomes a line break.
std::string withLineBreaks(std::string text) {
    // The break takes one character where two stood, so the search goes on at the character right
    // after it.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

// Reads "10,20" as 10 and 20. On false, first and second keep what the caller put there; one
// number or three count as failure.
template <class T>
bool exactlyTwo(const std::string& text, T& first, T& second) {
    std::vector<std::string> pieces = tables::splitNonEmpty(text, ",");
    if (pieces.size() != 2) return false;
    // Both numbers are parsed into locals first, so a bad second number cannot leave the pair half
    // changed.
    double a = 0, b = 0;
    if (!hollin::wholeDecimal(pieces[0], a) || !hollin::wholeDecimal(pieces[1], b)) return false;
    // With T as int, a fraction is cut off here.
    first = static_cast<T>(a);
    second = static_cast<T>(b);
    return true;
}
}  // namespace

CSkillInfo* CSkillInfo::create(const tables::Row& e) {
    auto* row = new CSkillInfo();
    row->id_ = readInt(e, "id");
    row->name_ = readLocalised(e, "name");
    row->info_ = readLocalised(e, "info");
    row->shortInfo_ = readLocalised(e, "shortInfo");
    row->icon_ = readText(e, "icon");
    row->upInfo_ = readLocalised(e, "upInfo");
    return row;
}

void CSkillData::readXmlData() {
    load("t_skillInfo.xml", CSkillInfo::create, [](const CSkillInfo& row) { return row.getID(); });
}

CStrategy* CStrategy::create(const tables::Row& e) {
    auto* row = new CStrategy();
    row->id_ = readInt(e, "strategyID");
    row->panelType_ = readInt(e, "panelType");
    row->effectType_ = readInt(e, "strategytype");
    row->selectedCountMax_ = readInt(e, "selectedCountMax");
    row->banPlayerSelected_ = readInt(e, "BanPlayerSelected");
    // Stays text, with no parsing or check at load time.
    row->value_ = readText(e, "value");
    row->name_ = readLocalised(e, "name");
    // Title and tip may carry a written-out backslash and n for a line break; the name is taken as
    // it stands.
    row->title_ = withLineBreaks(readLocalised(e, "title"));
    row->tip_ = withLineBreaks(readLocalised(e, "tip"));
    row->multiplyFix_ = static_cast<float>(readDouble(e, "cardRate"));
    return row;
}

namespace {
// Hidden in this file, so other code has to go through Self and reset.
hollin::Singleton<CStrategyData> gCStrategyData{"CStrategyData", hollin::ResetOrder::CStrategyData};
}  // namespace

CStrategyData* CStrategyData::Self() { return gCStrategyData.get(); }
void CStrategyData::reset() { gCStrategyData.drop(); }
void CStrategyData::readXmlData() {
    load("t_strategy.xml", CStrategy::create, [](const CStrategy& row) { return row.getID(); });
}

BufferData* BufferData::create(const tables::Row& e) {
    auto* row = new BufferData();
    row->buff_id = readInt(e, "buff_id");
    row->bufftype = readInt(e, "bufftype");
    row->team = readInt(e, "team");
    row->turn = readInt(e, "turn");
    row->turntype = readInt(e, "turntype");
    row->buffTipsType = readInt(e, "buffTipsType");
    // Kept as text, unlike the other columns of the row, which are read as integers.
    row->buffvalue = readText(e, "buffvalue");
    return row;
}

namespace {
hollin::Singleton<BufferConfig> gBufferConfig{"BufferConfig", hollin::ResetOrder::BufferConfig};
}  // namespace

BufferConfig* BufferConfig::Self() { return gBufferConfig.get(); }
void BufferConfig::reset() { gBufferConfig.drop(); }
void BufferConfig::readXmlData() {
    // buff_id is read directly as a field, where the other tables here use getID.
    load("buff_config.xml", BufferData::create, [](const BufferData& row) { return row.buff_id; });
}

AnimationFrameData* AnimationFrameData::create(const tables::Row& e) {
    auto* row = new AnimationFrameData();
    row->id_ = readInt(e, "animationID");
    row->avatarName_ = readText(e, "AvatarName");
    row->moveSpeed_ = static_cast<float>(readDouble(e, "move"));
    int x = 0, y = 0;
    // The int locals make this a pair of integers. If the text is not exactly two numbers, the
    // assignment is skipped and positionFix_ keeps its initial value.
    if (exactlyTwo(readText(e, "positionFix"), x, y)) row->positionFix_ = {x, y};
    float sx = 1.f, sy = 1.f;
    // The float locals let scale factors keep their fractions. The 1.f start values never reach
    // scaleFix_, because a failed read skips the assignment.
    if (exactlyTwo(readText(e, "scaleFix"), sx, sy)) row->scaleFix_ = {sx, sy};
    return row;
}

namespace {
hollin::Singleton<CCharacterAnimationData> gCCharacterAnimationData{"CCharacterAnimationData",
                                                                    hollin::ResetOrder::CCharacterAnimationData};
}  // namespace

CCharacterAnimationData* CCharacterAnimationData::Self() { return gCCharacterAnimationData.get(); }
void CCharacterAnimationData::reset() { gCCharacterAnimationData.drop(); }
void CCharacterAnimationData::readXmlData() {
    load("animation.xml", AnimationFrameData::create, [](const AnimationFrameData& row) { return row.getID(); });
}
