// engine::make, the factory behind every `create`: an init that fails leaves
// nothing behind (the object is deleted, the pool never sees it; ASan's leak
// check at exit would also catch a survivor), and a made object belongs to
// the autorelease pool, which frees it when it drains.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "support/CaseNames.h"
#include "support/EngineFixture.h"

namespace {

using engine::AutoreleasePool;
using engine::constructWith;
using engine::make;
using engine::Ref;

// A node (engine objects come from the block pool in release builds) that
// records what its constructor and init were given.
class Probe : public engine::Node {
public:
    Probe() = default;
    Probe(std::string name, std::unique_ptr<int> owned) : name_(std::move(name)), owned_(std::move(owned)) {}

    bool initWith(int value, bool ok) {
        if (!Node::init()) return false;
        value_ = value;
        return ok;
    }
    void setValue(int value) { value_ = value; }

    std::string name_;
    std::unique_ptr<int> owned_;
    int value_ = 0;
};

struct MakeCase {
    const char* name;
    std::function<Probe*()> make;
    bool made;
    int value;  // what the init left in the made probe
};

class MakeTest : public testsupport::EngineTest, public ::testing::WithParamInterface<MakeCase> {};

TEST_P(MakeTest, AFailedInitLeavesNothingAndAMadeObjectBelongsToThePool) {
    AutoreleasePool& pool = AutoreleasePool::instance();
    pool.drain();
    const long before = Ref::liveObjectCount();

    Probe* probe = GetParam().make();
    if (!GetParam().made) {
        EXPECT_EQ(probe, nullptr);
        EXPECT_EQ(Ref::liveObjectCount(), before);
        EXPECT_EQ(pool.size(), 0u);
        return;
    }
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value_, GetParam().value);
    EXPECT_TRUE(pool.contains(probe));
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_EQ(Ref::liveObjectCount(), before + 1);
    pool.drain();
    EXPECT_EQ(Ref::liveObjectCount(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Inits, MakeTest,
    ::testing::Values(
        MakeCase{"noInit", [] { return make<Probe>(); }, true, 0},
        MakeCase{"memberInitSucceeds", [] { return make<Probe>(&Probe::initWith, 3, true); }, true, 3},
        MakeCase{"memberInitFails", [] { return make<Probe>(&Probe::initWith, 3, false); }, false, 0},
        MakeCase{"baseClassInit", [] { return make<Probe>(&engine::Node::init); }, true, 0},
        MakeCase{"voidMemberInit", [] { return make<Probe>(&Probe::setValue, 5); }, true, 5},
        MakeCase{"functionSucceeds",
                 [] { return make<Probe>([](Probe* p, int v) { return p->initWith(v, true) && v > 0; }, 4); }, true, 4},
        MakeCase{"functionFailsAfterInit",
                 [] { return make<Probe>([](Probe* p, int v) { return p->initWith(v, true) && v > 0; }, -4); }, false,
                 0},
        MakeCase{"voidFunction", [] { return make<Probe>([](Probe* p) { p->setValue(6); }); }, true, 6},
        MakeCase{"constructedWithoutInit", [] { return make<Probe>(constructWith("built", std::make_unique<int>(1))); },
                 true, 0},
        MakeCase{
            "constructedThenInitFails",
            [] { return make<Probe>(constructWith("built", std::make_unique<int>(1)), &Probe::initWith, 2, false); },
            false, 0}),
    testsupport::caseNames(&MakeCase::name));

using MakeArgumentsTest = testsupport::EngineTest;

// The constructor's and the init's arguments arrive as given: a move-only
// value is moved through, not copied, to either.
TEST_F(MakeArgumentsTest, ConstructorAndInitArgumentsAreForwarded) {
    std::unique_ptr<int> seen;
    Probe* probe = make<Probe>(
        constructWith(std::string("named"), std::make_unique<int>(7)),
        [&seen](Probe* p, std::unique_ptr<int> extra) {
            seen = std::move(extra);
            return p->initWith(9, true);
        },
        std::make_unique<int>(8));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->name_, "named");
    ASSERT_NE(probe->owned_, nullptr);
    EXPECT_EQ(*probe->owned_, 7);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(*seen, 8);
    EXPECT_EQ(probe->value_, 9);
}

}  // namespace
