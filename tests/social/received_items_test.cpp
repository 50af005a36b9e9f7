// The received-items popup: its geometry by the number of entries, the rows
// of currencies and items, the argument it needs, and confirming with and
// without a callback.
#include <gtest/gtest.h>

#include "SocialFixture.h"
#include "shell/WindowManager.h"
#include "social/CLayerReceiveItemWindow.h"
#include "widgets/ItemAvatars.h"

namespace socialtest {
namespace {

// Checks the layout and parsing functions on their own, then the popup that WindowManager builds
// from an array holding the title, the entries and, if wanted, a callback. Entries are id,count
// pairs divided by #, and each pair becomes one row, a currency with its count or an item with its
// name as well. Confirming closes the popup before the callback runs, so that a window opened by
// the callback survives.
TEST(ReceivedItems, GeometryGrowsBy35PerEntryAfterTheFirst) {
    struct Case {
        size_t entries;
        float panelHeight, innerHeight;
        std::vector<float> rows;
        float confirm;
    };
    // Panel and inner box start at 341 and 108 and gain 35 per entry after the first, so three
    // entries give 411 and 178. Rows lie 46 apart, and the button drops by 12 each time, to -112
    // for three. No entries give the sizes of one.
    const Case cases[] = {
        {1, 341, 108, {42}, -88},         {2, 376, 143, {66, 20}, -100},
        {3, 411, 178, {94, 48, 2}, -112}, {5, 481, 248, {160, 114, 68, 22, -24}, -136},
        {0, 341, 108, {}, -88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        ReceivedItemsLayout l = receivedItemsLayout(c.entries);
        EXPECT_FLOAT_EQ(l.panel.width, 531);
        EXPECT_FLOAT_EQ(l.panel.height, c.panelHeight);
        EXPECT_FLOAT_EQ(l.inner.width, 455);
        EXPECT_FLOAT_EQ(l.inner.height, c.innerHeight);
        EXPECT_EQ(l.rowY, c.rows);
        EXPECT_FLOAT_EQ(l.confirmY, c.confirm);
    }
}

TEST(ReceivedItems, EntriesAreIdAndCountPairs) {
    using Pairs = std::vector<std::pair<int, int>>;
    // A trailing # adds no pair, a missing count reads as 0 and an empty text gives no pairs.
    EXPECT_EQ(parseReceivedItems("10,500#151001,2"), (Pairs{{10, 500}, {151001, 2}}));
    EXPECT_EQ(parseReceivedItems("10,500#"), (Pairs{{10, 500}}));
    EXPECT_EQ(parseReceivedItems("30"), (Pairs{{30, 0}}));
    EXPECT_EQ(parseReceivedItems(""), Pairs{});
    for (int id : {10, 20, 30, 80, 81}) EXPECT_TRUE(isReceivedCurrency(id)) << id;
    // The currencies are single ids and not a range: 81 is one and 82 is not.
    for (int id : {40, 82, 151001}) EXPECT_FALSE(isReceivedCurrency(id)) << id;
}

class ReceivedItemsTest : public SocialScreenTest {
protected:
    engine::Layer* open(const std::string& entries, engine::CallFunc* callback = nullptr) {
        auto* list =
            engine::Array::createWithObjects({engine::String::create("奖励"), engine::String::create(entries)});
        // The callback is the optional third element; without it the array ends after the entries.
        if (callback) list->addObject(callback);
        return WindowManager::Self()->addWindow(CLayerReceiveItemWindow::create, list);
    }
    std::string rowText(engine::Layer* popup, int row) {
        auto* node = find(popup, "row" + std::to_string(row));
        auto* label = node ? dynamic_cast<engine::LabelTTF*>(find(node, "text")) : nullptr;
        return label ? label->getString() : "<none>";
    }
};

TEST_F(ReceivedItemsTest, MoneyShowsItsCountAndAnItemItsName) {
    engine::Layer* one = open("10,500");
    engine::Layer* two = open("10,500#151001,2#999999,1");
    EXPECT_EQ(rowText(two, 0), "x 500");
    EXPECT_EQ(rowText(two, 1), "火攻  x 2");
    EXPECT_EQ(rowText(two, 2), "  x 1") << "an id the item table lacks shows an empty name";
    auto* avatar = dynamic_cast<CItemAvatar*>(find(find(two, "row1"), "item"));
    ASSERT_NE(avatar, nullptr);
    EXPECT_FLOAT_EQ(avatar->getScale(), 0.45f);
    EXPECT_EQ(avatar->getItemID(), 151001);
    auto height = [&](engine::Layer* p) {
        return dynamic_cast<engine::Scale9Sprite*>(find(p, "background"))->getPreferredSize().height;
    };
    // Three entries against one: two more at 35 each make 70.
    EXPECT_FLOAT_EQ(height(two) - height(one), 70);
}

TEST_F(ReceivedItemsTest, SetUpNeedsTheTitleAndTheEntries) {
    EXPECT_EQ(CLayerReceiveItemWindow::create(engine::String::create("10,5"), -100), nullptr);
    // A title without entries is refused just like a wrong type or null.
    EXPECT_EQ(CLayerReceiveItemWindow::create(engine::Array::createWithObjects({engine::String::create("t")}), -100),
              nullptr);
    EXPECT_EQ(CLayerReceiveItemWindow::create(nullptr, -100), nullptr);
}

TEST_F(ReceivedItemsTest, ConfirmingClosesThePopupThenRunsTheCallback) {
    engine::Layer* plain = open("10,5");
    pumpFor(0.3f);
    tap(find(plain, "confirm"));
    EXPECT_EQ(windows(), 0u) << "without a callback it only closes";

    // A callback that opens a window: that window stays open.
    engine::Layer* opened = nullptr;
    int runs = 0;
    auto* callback = engine::CallFunc::create([&] {
        ++runs;
        opened = WindowManager::Self()->addWindow([](engine::Ref*, int) { return engine::Layer::create(); });
    });
    engine::Layer* popup = open("10,5", callback);
    pumpFor(0.3f);
    tap(find(popup, "confirm"));
    EXPECT_EQ(runs, 1);
    // One window is left, the callback's own. Had the popup closed after the callback, it could
    // have taken the new window away instead.
    EXPECT_EQ(windows(), 1u);
    EXPECT_EQ(top(), opened);
}

}  // namespace
}  // namespace socialtest
