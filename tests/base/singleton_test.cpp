// The singleton registry: what the resets drop, in which order, and what they
// leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Fail.h"
#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/engine.h"

namespace {

// Puts small test models into global singleton slots at chosen places of the reset order, and
// checks what each kind of reset destroys, stops or keeps. The models write their construction and
// destruction into one shared list, and most of the registry tests compare that list with the
// expected sequence. Slots and list outlive a test, so the fixture resets the registry and empties
// the list before each one. The last tests cover the failure macro's log line and a replaceable
// function that the reset restores.
std::vector<std::string>& events() {
    static std::vector<std::string> list;
    return list;
}

// Three models that the full reset drops, one it only stops, and one that
// lives for the process. Their orders lie between the game's own entries.
template <int N>
struct Model {
    // N makes each model a type of its own and marks its lines, so "made 1" can only come from
    // First.
    Model() { events().push_back("made " + std::to_string(N)); }
    ~Model() { events().push_back("gone " + std::to_string(N)); }
    // Cleared by gStopped's hook, which lets a test tell a stopped model from an untouched one.
    bool running = true;
};

using First = Model<1>;
using Second = Model<2>;
using Stopped = Model<3>;
using Kept = Model<4>;
using Reviver = Model<5>;

// Turns a plain number into a place, so a slot can also stand at one without a name, such as 150
// below.
constexpr auto at(int order) { return static_cast<hollin::ResetOrder>(order); }

hollin::Singleton<First> gFirst{"test First", at(static_cast<int>(hollin::ResetOrder::Backpack))};
hollin::Singleton<Second> gSecond{"test Second", at(static_cast<int>(hollin::ResetOrder::TaskData))};
// The third hook makes the new-game reset stop this model and keep it. The process reset still
// destroys it, as "gone 3" shows.
hollin::Singleton<Stopped> gStopped{"test Stopped",
                                    at(static_cast<int>(hollin::ResetOrder::TimeManager)),
                                    {nullptr, nullptr, [](Stopped& s) { s.running = false; }}};
hollin::Singleton<Kept> gKept{"test Kept", at(static_cast<int>(hollin::ResetOrder::CItemData))};
// Its destructor asks for the first model again, after the first was dropped.
hollin::Singleton<Reviver> gReviver{
    "test Reviver", at(static_cast<int>(hollin::ResetOrder::ResourceManager)), {nullptr, [](Reviver* r) {
                                                                                    // The hook does the deleting itself, and does it
                                                                                    // first, so "gone 5" is logged before "made 1".
                                                                                    delete r;
                                                                                    gFirst.get();
                                                                                }}};

bool exists(const std::string& name) {
    auto names = hollin::SingletonRegistry::existing();
    return std::find(names.begin(), names.end(), name) != names.end();
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the clear because it may destroy models and log "gone" lines,
        // which would otherwise open the next test's list.
        hollin::SingletonRegistry::resetAll();
        events().clear();
    }
    void TearDown() override { hollin::SingletonRegistry::resetAll(); }
};

TEST_F(RegistryTest, ASlotBuildsOnceAndDropsOnce) {
    // peek() only looks: it returns null until get() has built the instance.
    EXPECT_EQ(gFirst.peek(), nullptr);
    First* made = gFirst.get();
    EXPECT_EQ(gFirst.get(), made);
    EXPECT_TRUE(exists("test First"));
    gFirst.drop();
    gFirst.drop();  // nothing left to drop
    EXPECT_FALSE(exists("test First"));
    EXPECT_EQ(events(), (std::vector<std::string>{"made 1", "gone 1"}));
    // Read after the drop, so the one get() that follows accounts for the whole rise of 1.
    const int generation = gFirst.generation();
    gFirst.get();
    EXPECT_EQ(gFirst.generation(), generation + 1) << "a recreated singleton is a new one";
}

TEST_F(RegistryTest, TheMadeHookSeesTheInstanceThroughTheAccessor) {
    struct Selfish {};
    // The slot is static so that the hook can name it without a capture. The instance must be
    // stored before the hook runs, or get() inside it would not find it.
    static hollin::Singleton<Selfish> slot{"test Selfish", at(150), {[](Selfish& s) { EXPECT_EQ(slot.get(), &s); }}};
    Selfish* s = slot.get();
    EXPECT_EQ(slot.peek(), s);
    slot.drop();
}

TEST_F(RegistryTest, TheFullResetDropsTheGameModelsInItsOrderAndLeavesTheRest) {
    // Made in an order other than the reset's.
    gKept.get();
    gSecond.get();
    gStopped.get();
    gFirst.get();
    // Drops the "made" lines, leaving only what the reset itself logs.
    events().clear();

    hollin::SingletonRegistry::resetForNewGame();

    EXPECT_EQ(events(), (std::vector<std::string>{"gone 1", "gone 2"}));
    EXPECT_FALSE(exists("test First"));
    EXPECT_FALSE(exists("test Second"));
    // An ASSERT, because the next line reads through peek(), which is null if the model was
    // destroyed.
    ASSERT_TRUE(exists("test Stopped")) << "the full reset only stops it";
    EXPECT_FALSE(gStopped.peek()->running);
    EXPECT_TRUE(exists("test Kept")) << "it lives for the process";
}

TEST_F(RegistryTest, TheProcessResetDropsEverythingInOrderAndWhatADropBroughtBack) {
    gReviver.get();
    gKept.get();
    gStopped.get();
    gFirst.get();
    events().clear();

    hollin::SingletonRegistry::resetAll();

    // Dropping 5 builds 1 again after its place has passed. The reset goes on to 4 and then drops
    // the new 1, so a single walk through the order would not be enough.
    EXPECT_EQ(events(), (std::vector<std::string>{"gone 1", "gone 3", "gone 5", "made 1", "gone 4", "gone 1"}));
    for (const char* name : {"test First", "test Stopped", "test Kept", "test Reviver"}) EXPECT_FALSE(exists(name));
}

// A partial reset names scopes (read off the places: the second model stands
// where the full reset drops a table, so it counts as a table) or places.
TEST_F(RegistryTest, APartialResetDropsItsScopesInOrderAndWhatADropOfThemBroughtBack) {
    gReviver.get();
    gKept.get();
    gSecond.get();
    gStopped.get();
    gFirst.get();
    events().clear();

    hollin::SingletonRegistry::reset({hollin::ResetScope::GameModels, hollin::ResetScope::Services});
    // The two scopes cover 1, 3 and 5. The revived 1 goes too, while 2 and 4 lie outside them and
    // stay.
    EXPECT_EQ(events(), (std::vector<std::string>{"gone 1", "gone 3", "gone 5", "made 1", "gone 1"}));
    EXPECT_TRUE(exists("test Second")) << "a table";
    EXPECT_TRUE(exists("test Kept"));

    events().clear();
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CItemData});
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CItemData});  // nothing left to drop
    EXPECT_EQ(events(), std::vector<std::string>{"gone 4"});
    EXPECT_TRUE(exists("test Second")) << "only the named place goes";

    hollin::SingletonRegistry::reset({hollin::ResetScope::Tables});
    // The list was not cleared since the previous reset, so "gone 4" still leads.
    EXPECT_EQ(events(), (std::vector<std::string>{"gone 4", "gone 2"}));
}

TEST_F(RegistryTest, EntriesStandInResetOrder) {
    gKept.get();
    gFirst.get();
    int previous = 0;
    for (const hollin::Resettable* entry : hollin::SingletonRegistry::entries()) {
        // Equal places are allowed, since a test slot takes the same number as a named place.
        EXPECT_LE(previous, static_cast<int>(entry->order())) << entry->name();
        previous = static_cast<int>(entry->order());
    }
}

TEST(FailureHelper, LogsTheTagWhatAndWhereAndYieldsTheSafeValue) {
    engine::LogCapture log;
    // The macro call must stay on the very next line, or the expected line number is wrong.
    const int line = __LINE__ + 1;
    int value = HOLLIN_FAIL("TESTD", "a state that should not happen", -1);
    EXPECT_EQ(value, -1);
    HOLLIN_FAIL("TESTD", "without a value");
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0],
              "@@ TESTD: bug: a state that should not happen (singleton_test.cpp:" + std::to_string(line) + ")");
    // rfind from position 0 tests for a prefix, which leaves the line number out of the
    // comparison.
    EXPECT_EQ(log.lines()[1].rfind("@@ TESTD: bug: without a value (singleton_test.cpp:", 0), 0u);
}

}  // namespace

namespace {

TEST(Seam, CallsItsDefaultUntilReplacedAndTheResetRestoresIt) {
    static hollin::Seam<int(int)> twice{"test twice", [](int v) { return 2 * v; }};
    EXPECT_EQ(twice(4), 8);
    twice = [](int v) { return v + 1; };
    EXPECT_EQ(twice(4), 5);
    EXPECT_TRUE(exists("test twice")) << "a replaced seam waits for the reset";
    twice = nullptr;  // an empty replacement does nothing
    EXPECT_FALSE(twice);
    // Calling an emptied seam gives 0 here, where an empty std::function would throw.
    EXPECT_EQ(twice(4), 0);
    // Besides restoring the default, this stands in for the clean-up that RegistryTest does after
    // each test.
    hollin::SingletonRegistry::resetAll();
    EXPECT_TRUE(twice);
    EXPECT_EQ(twice(4), 8);
}

}  // namespace
