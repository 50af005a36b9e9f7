// The table of texts named by number that the scheduler keeps its timers'
// keys in.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/KeyTable.h"

namespace {

using engine::KeyTable;

TEST(KeyTableTest, ATextIsKeptWhileAnyHolderHoldsItAndItsNumberIsReusedAfterwards) {
    KeyTable keys;
    uint32_t a = keys.acquire("a");
    EXPECT_EQ(keys.acquire("a"), a);
    uint32_t b = keys.acquire("b");
    EXPECT_NE(a, b);
    keys.release(a);
    EXPECT_EQ(keys.find("a"), a);  // one holder left
    keys.release(a);
    EXPECT_EQ(keys.find("a"), KeyTable::kNone);
    EXPECT_EQ(keys.size(), 1u);
    // The number goes to the next new text; the old text, asked for just
    // before, does not find it.
    uint32_t c = keys.acquire("c");
    EXPECT_EQ(c, a);
    EXPECT_EQ(keys.find("a"), KeyTable::kNone);
    EXPECT_EQ(keys.find("c"), c);
    EXPECT_EQ(keys.find("b"), b);
    // Releasing a number nobody holds any more, or one never given out,
    // changes nothing.
    keys.release(c);
    keys.release(c);
    keys.release(12345);
    EXPECT_EQ(keys.find("c"), KeyTable::kNone);
    EXPECT_EQ(keys.find("b"), b);
    EXPECT_EQ(keys.acquire("b"), b);
}

TEST(KeyTableTest, TextsMadeUpOnTheFlyDoNotPileUp) {
    KeyTable keys;
    for (int i = 0; i < 10000; ++i) {
        uint32_t id = keys.acquire("timer " + std::to_string(i));
        EXPECT_LT(id, 2u);
        keys.release(id);
    }
    EXPECT_EQ(keys.size(), 0u);
}

}  // namespace
