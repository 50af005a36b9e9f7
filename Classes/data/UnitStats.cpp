// Stat formulas of generals and troops at the player's progress. The battle
// itself is computed by the server; these values serve the displays, the
// legion power figures and the development screens.
#include <climits>
#include <cmath>
#include <iterator>

#include "data/CPeople.h"
#include "data/GameData.h"
#include "base/StringHelpers.h"

namespace {
// The rarity factor by rarity 1 to 6.
constexpr double kRarityFactor[6] = {1.0, 1.5, 2.0, 2.5, 3.0, 3.5};

// The values double as offsets: generalStat adds them to kBonusCodeFirst to find a stat's own post
// bonus, so attack, defence and hit points must stay 0, 1 and 2. Offset 3 is the bonus shared by
// all three.
enum Stat { kAttack = 0, kDefence = 1, kHitPoints = 2 };

// Must hold before kRarityFactor is indexed with rarity - 1. Rarity 0 or 7 has no entry there.
bool validRarity(int rarity) { return rarity >= 1 && rarity <= static_cast<int>(std::size(kRarityFactor)); }

// Asks the seam anew on each call. Code that needs several stats of one general fetches the
// progress once and passes it on.
CGeneral::Progress progressOf(int id) { return CGeneral::progress()(id); }

int equipBonus(const CGeneral::Progress& p, Stat stat) {
    switch (stat) {
        case kAttack: return p.equipAttack;
        case kDefence: return p.equipDefense;
        default: return p.equipHP;
    }
}

// A stat as an int, held at the int limits: levels and bonuses come from the
// server, and a level far above any cap must not overflow the conversion.
int toStat(double value) {
    // NaN fails both comparisons below and would come out as INT_MAX, so it is caught first.
    if (std::isnan(value)) return 0;
    if (value <= INT_MIN) return INT_MIN;
    // The range is tested before the cast, since converting a double outside the int range is
    // undefined. The fraction is cut off, so callers round with floor or ceil beforehand.
    return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

// Adds up in double, so three large stats cannot overflow before toStat limits the result. Attack
// 100, defence 50 and 30 hit points give 157.5, rounded up to 158.
int fighting(int attack, int defence, int hp) {
    return toStat(std::ceil(static_cast<double>(attack) + defence + hp * 0.25));
}

// A negative post counts as post 0, so loops running up to the result include at least the bonuses
// of post 0.
int clampPost(int post) {
    if (post < 0) return 0;
    return post > CGeneral::kPostCount - 1 ? CGeneral::kPostCount - 1 : post;
}
}  // namespace

// The seam is a function-local static, built on the first call. It is returned by reference, so
// callers share one object.
hollin::Seam<CGeneral::Progress(int)>& CGeneral::progress() {
    static hollin::Seam<Progress(int)> seam{"CGeneral progress", nullptr};
    return seam;
}

// --- official-post bonuses ---------------------------------------------------

void CGeneral::addOfficialBonus(const std::string& entry) {
    // An entry reads "post,code,value". An entry with another number of parts, a post out of range
    // or an unknown code is dropped without a message. A later entry for the same post and code
    // replaces the earlier value.
    std::vector<std::string> parts = split(entry, ",");
    if (parts.size() != 3) return;
    int post = StringToInt(parts[0]);
    int code = StringToInt(parts[1]);
    if (post < 0 || post >= kPostCount) return;
    // The two code ranges share one row per post: general codes fill columns 0 to 3, troop codes
    // columns 4 to 7. For example, kTroopBonusCodeFirst + 1 lands in column 5. A column still at
    // -1 marks a code in neither range.
    int column = -1;
    if (code >= kBonusCodeFirst && code < kBonusCodeFirst + 4) column = code - kBonusCodeFirst;
    if (code >= kTroopBonusCodeFirst && code < kTroopBonusCodeFirst + 4) column = 4 + code - kTroopBonusCodeFirst;
    if (column < 0) return;
    officialBonus_[post][column] = StringToFloat(parts[2]);
}

// Maps codes to columns just as addOfficialBonus does, so the two must change together. An unknown
// post or code gives 0, which leaves the sums built from it unchanged.
float CGeneral::getOfficialBonus(int post, int code) const {
    if (post < 0 || post >= kPostCount) return 0.f;
    if (code >= kBonusCodeFirst && code < kBonusCodeFirst + 4) return officialBonus_[post][code - kBonusCodeFirst];
    if (code >= kTroopBonusCodeFirst && code < kTroopBonusCodeFirst + 4)
        return officialBonus_[post][4 + code - kTroopBonusCodeFirst];
    return 0.f;
}

namespace {
// The general's stat at a level, a post and a rarity factor.
int generalStat(const CGeneral& g, const CGeneral::Progress& p, int base, Stat stat, int level, int post,
                double factor) {
    // Each level above the first adds a tenth of the base. Base 100 at level 11 with factor 1.5
    // gives 100 * 2.0 * 1.5 = 300. Level is widened before 1 is subtracted, so an extreme level
    // does not overflow.
    double scaled = static_cast<double>(base) * (1.0 + (static_cast<double>(level) - 1) * 0.1) * factor;
    // Equipment is added after the level and rarity scaling, so neither multiplies it. The post
    // bonus below does.
    double s = std::floor(scaled) + equipBonus(p, stat);
    double q = 0;
    // Bonuses accumulate: a general at post 2 has those of posts 0, 1 and 2, each made up of the
    // stat's own bonus and the shared one.
    for (int p = 0; p <= clampPost(post); ++p)
        q += g.getOfficialBonus(p, CGeneral::kBonusCodeFirst + stat) +
             g.getOfficialBonus(p, CGeneral::kBonusCodeFirst + 3);
    // The summed bonus counts in ten-thousandths. With s = 300 and q = 550 the extra is 16.5,
    // floored to 16, giving 316.
    return toStat(s + std::floor(s * q * 0.0001));
}

// The troop bonus of one code summed over posts 0 to the general's post.
double troopRatio(const CGeneral& g, const CGeneral::Progress& progress, int code) {
    double sum = 0;
    int post = clampPost(progress.post);
    for (int p = 0; p <= post; ++p) sum += g.getOfficialBonus(p, code);
    return sum;
}

// Fetches the progress itself, for callers that need a single ratio.
double troopRatio(const CGeneral& g, int code) { return troopRatio(g, progressOf(g.getID()), code); }
}  // namespace

// --- general stats -----------------------------------------------------------

namespace {
// The CPeople:: qualifier is essential. CGeneral's own getters come back here through statNow and
// statAt, so an unqualified call would recurse without end.
int baseOf(const CGeneral& g, Stat stat) {
    switch (stat) {
        case kAttack: return g.CPeople::getAttacks();
        case kDefence: return g.CPeople::getDefenses();
        default: return g.CPeople::getHP();
    }
}

int statAt(const CGeneral& g, const CGeneral::Progress& p, Stat stat, int level, int post) {
    // Without a valid rarity the plain base value is returned: level, equipment and post have no
    // effect.
    if (!validRarity(p.rarity)) return baseOf(g, stat);
    return generalStat(g, p, baseOf(g, stat), stat, level, post, kRarityFactor[p.rarity - 1]);
}

int statAt(const CGeneral& g, Stat stat, int level, int post) {
    return statAt(g, progressOf(g.getID()), stat, level, post);
}

int statNow(const CGeneral& g, const CGeneral::Progress& p, Stat stat) { return statAt(g, p, stat, p.level, p.post); }

int statNow(const CGeneral& g, Stat stat) { return statNow(g, progressOf(g.getID()), stat); }

// The stat with the factor rarity + step (step 1 or -1), as the rarity
// previews show it; the current value when there is no such step.
int statPreview(const CGeneral& g, const CGeneral::Progress& p, Stat stat, int step) {
    // Rarity 6 has no next step and rarity 1 no previous one, so both fall back to statNow. An
    // invalid rarity does too, and thereby ends at the base value.
    int rarity = p.rarity;
    if (!validRarity(rarity) || (step > 0 && rarity > 5) || (step < 0 && rarity <= 1)) return statNow(g, p, stat);
    // The factor is the rarity number itself, not a kRarityFactor entry: rarity 3 with step 1 is
    // computed with 4.0. Level, post and equipment stay as they are now.
    return generalStat(g, p, baseOf(g, stat), stat, p.level, p.post, static_cast<double>(rarity + step));
}

int statPreview(const CGeneral& g, Stat stat, int step) { return statPreview(g, progressOf(g.getID()), stat, step); }
}  // namespace

int CGeneral::getAttacks() const { return statNow(*this, kAttack); }
int CGeneral::getDefenses() const { return statNow(*this, kDefence); }
int CGeneral::getHP() const { return statNow(*this, kHitPoints); }
int CGeneral::getAttacks(int level, int post) const { return statAt(*this, kAttack, level, post); }
int CGeneral::getDefenses(int level, int post) const { return statAt(*this, kDefence, level, post); }
int CGeneral::getHP(int level, int post) const { return statAt(*this, kHitPoints, level, post); }
int CGeneral::getNextRarityAttacks() const { return statPreview(*this, kAttack, 1); }
int CGeneral::getNextRarityDefenses() const { return statPreview(*this, kDefence, 1); }
int CGeneral::getNextRarityHP() const { return statPreview(*this, kHitPoints, 1); }
int CGeneral::getLastRarityAttacks() const { return statPreview(*this, kAttack, -1); }
int CGeneral::getLastRarityDefenses() const { return statPreview(*this, kDefence, -1); }
int CGeneral::getLastRarityHP() const { return statPreview(*this, kHitPoints, -1); }

// One progress read serves all three stats, so they describe the same moment.
CPeople::Stats CGeneral::getStats() const {
    const Progress p = progressOf(id_);
    return {statNow(*this, p, kAttack), statNow(*this, p, kDefence), statNow(*this, p, kHitPoints)};
}

CPeople::Stats CGeneral::getStats(int level, int post) const {
    const Progress p = progressOf(id_);
    return {statAt(*this, p, kAttack, level, post), statAt(*this, p, kDefence, level, post),
            statAt(*this, p, kHitPoints, level, post)};
}

CPeople::Stats CGeneral::getNextRarityStats() const {
    const Progress p = progressOf(id_);
    return {statPreview(*this, p, kAttack, 1), statPreview(*this, p, kDefence, 1),
            statPreview(*this, p, kHitPoints, 1)};
}

int CGeneral::getFighting() const {
    // An invalid rarity takes the CPeople figure instead of applying the formula here to the base
    // stats.
    if (!validRarity(progressOf(id_).rarity)) return CPeople::getFighting();
    return fighting(getAttacks(), getDefenses(), getHP());
}

int CGeneral::getFighting(int level, int post) const {
    if (!validRarity(progressOf(id_).rarity)) return CPeople::getFighting();
    return fighting(getAttacks(level, post), getDefenses(level, post), getHP(level, post));
}

int CGeneral::getNextRarityFighting() const {
    return fighting(getNextRarityAttacks(), getNextRarityDefenses(), getNextRarityHP());
}

int CGeneral::getLastRarityFighting() const {
    return fighting(getLastRarityAttacks(), getLastRarityDefenses(), getLastRarityHP());
}

// Returns the raw sum in ten-thousandths, so 500 stands for 5 percent. The shared troop bonus is
// not included; getTroopPassiveAllRatio gives that separately.
float CGeneral::getTroopPassiveAttackRatio() const {
    return static_cast<float>(troopRatio(*this, kTroopBonusCodeFirst));
}
float CGeneral::getTroopPassiveDefRatio() const {
    return static_cast<float>(troopRatio(*this, kTroopBonusCodeFirst + 1));
}
float CGeneral::getTroopPassiveHpRatio() const {
    return static_cast<float>(troopRatio(*this, kTroopBonusCodeFirst + 2));
}
float CGeneral::getTroopPassiveAllRatio() const {
    return static_cast<float>(troopRatio(*this, kTroopBonusCodeFirst + 3));
}

// --- troop stats -------------------------------------------------------------

namespace {
// A troop stat led by a general at that progress: the base raised by the
// general's level, then by the troop ratios of its code and of code 1014.
int troopStat(int base, const CGeneral& general, const CGeneral::Progress& p, int ratioCode) {
    // Troops gain a fifth of their base per general level above the first: base 100 at level 6
    // becomes 200. The general's rarity and equipment play no part.
    double b = static_cast<double>(base) * (1.0 + (static_cast<double>(p.level) - 1) * 0.2);
    double ratio = troopRatio(general, p, ratioCode) + troopRatio(general, p, CGeneral::kTroopBonusCodeFirst + 3);
    // The own and shared ratios are added before being applied, not multiplied. With b = 200 and
    // ratio 500 the result is 210. This is the one rounding step; b keeps its fraction until here.
    return toStat(std::floor(b + b * ratio * 0.0001));
}

// A general id that the table lacks leaves the base value unchanged.
int troopStat(int base, int generalId, int ratioCode) {
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId);
    if (!general) return base;
    return troopStat(base, *general, progressOf(generalId), ratioCode);
}
}  // namespace

int CTroop::getAttacks(int generalId) const { return troopStat(atk_, generalId, CGeneral::kTroopBonusCodeFirst); }
int CTroop::getDefenses(int generalId) const { return troopStat(def_, generalId, CGeneral::kTroopBonusCodeFirst + 1); }
int CTroop::getHP(int generalId) const { return troopStat(hp_, generalId, CGeneral::kTroopBonusCodeFirst + 2); }

CPeople::Stats CTroop::getStats(int generalId) const {
    const CGeneral* general = GameData::GeneralData()->getElementByID(generalId);
    return general ? getStats(*general) : Stats{atk_, def_, hp_};
}

// Takes the progress once for the three stats. The overload with an id comes here after its
// lookup.
CPeople::Stats CTroop::getStats(const CGeneral& general) const {
    const CGeneral::Progress p = progressOf(general.getID());
    return {troopStat(atk_, general, p, CGeneral::kTroopBonusCodeFirst),
            troopStat(def_, general, p, CGeneral::kTroopBonusCodeFirst + 1),
            troopStat(hp_, general, p, CGeneral::kTroopBonusCodeFirst + 2)};
}

int CTroop::getFighting(int generalId) const {
    // Without a general the troop's own figure without arguments applies, not the sum below over
    // unraised stats.
    if (!GameData::GeneralData()->getElementByID(generalId)) return getFighting();
    const Stats s = getStats(generalId);
    // Dividing by 4.0 keeps the fraction for the final rounding up: 30 hit points count as 7.5,
    // not 7.
    return toStat(std::ceil(static_cast<double>(s.attack) + s.defense + s.hp / 4.0));
}
