// Table views: only visible cells live, cells are recycled through the reuse
// queue, fill orders, taps against drags, reloads and bad data.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Cells of 200 x 50 (or the sizes given), counted as they are made and reused.
struct Source : TableViewDataSource, TableViewDelegate {
    ssize_t count = 100;
    // Indexed without a range check, so a test that fills it must provide at least `count`
    // entries.
    std::vector<Size> sizes;  // per index when not empty
    int created = 0;
    int reused = 0;
    // Holds each distinct cell once, to be compared later with the live cells plus the queue.
    std::set<TableViewCell*> made;
    std::vector<std::string> events;
    bool giveNull = false;

    Size cellSizeForTable(TableView*) override { return Size(200, 50); }
    Size tableCellSizeForIndex(TableView* t, ssize_t idx) override {
        return sizes.empty() ? cellSizeForTable(t) : sizes[static_cast<size_t>(idx)];
    }
    ssize_t numberOfCellsInTableView(TableView*) override { return count; }
    // Takes a cell from the queue first and creates one only when the queue is empty, so `created`
    // shows how many cells the table really needed. The index argument is ignored: a cell arrives
    // here without an index or parent, and it is the table that gives it both.
    TableViewCell* tableCellAtIndex(TableView* table, ssize_t) override {
        if (giveNull) return nullptr;
        TableViewCell* cell = table->dequeueCell();
        if (cell) {
            ++reused;
            EXPECT_EQ(cell->getIdx(), kInvalidCellIndex);  // reset on recycling
            EXPECT_EQ(cell->getParent(), nullptr);
        } else {
            cell = TableViewCell::create();
            ++created;
            made.insert(cell);
        }
        return cell;
    }
    // Reads the index at the moment of the callback. A "recycle 7" entry therefore also shows that
    // the table sends the notice before it resets the cell's index.
    void note(const char* what, TableViewCell* c) { events.push_back(what + std::to_string(c->getIdx())); }
    void tableCellTouched(TableView*, TableViewCell* c) override { note("touched ", c); }
    void tableCellHighlight(TableView*, TableViewCell* c) override { note("highlight ", c); }
    void tableCellUnhighlight(TableView*, TableViewCell* c) override { note("unhighlight ", c); }
    void tableCellWillRecycle(TableView*, TableViewCell* c) override { note("recycle ", c); }
};

// A 200 x 200 table with its lower-left corner at (100, 100).
class TableViewTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    // Direction, fill order and delegate are set before reloadData(), which lays out the cells, so
    // the first layout already uses them. Tests that compare events clear the list afterwards, to
    // drop whatever the setup recorded.
    TableView* makeTable(ScrollViewDirection dir = ScrollViewDirection::Vertical,
                         TableViewFillOrder order = TableViewFillOrder::TopDown) {
        auto* t = TableView::create(&source_, Size(200, 200));
        t->setDirection(dir);
        t->setVerticalFillOrder(order);
        t->setDelegate(&source_);
        t->setPosition(Vec2(100, 100));
        scene_->addChild(t);
        t->reloadData();
        return t;
    }
    // Keeps the order in which the table holds its cells. The tests compare whole lists, so the
    // live cells have to be sorted by rising index in either fill order.
    static std::vector<ssize_t> liveIndices(TableView* t) {
        std::vector<ssize_t> out;
        for (TableViewCell* c : t->getLiveCells()) out.push_back(c->getIdx());
        return out;
    }
    TouchDispatcher* touches() { return director()->getTouchDispatcher(); }

    Scene* scene_ = nullptr;
    Source source_;
};

TEST_F(TableViewTest, ScrollingThroughAHundredCellsReusesAFewCells) {
    TableView* t = makeTable();
    // 200 points of view over cells of 50 show exactly four, and the top of the content shows at
    // 200 - 5000 = -4800.
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{0, 1, 2, 3}));
    EXPECT_EQ(t->getContentOffset(), Vec2(0, -4800));  // the top shows first
    EXPECT_EQ(t->getContentSize(), Size(200, 5000));

    // From the top to the bottom in steps of 7 points.
    for (float y = -4800; y <= 0; y += 7) {
        t->setContentOffset(Vec2(0, y));
        std::vector<ssize_t> live = liveIndices(t);
        ASSERT_FALSE(live.empty());
        // A view that starts inside a cell cuts two of them: 63 points down it covers 63 to 263,
        // which touches cells 1 to 5.
        ASSERT_LE(live.size(), 5u);
        // The first live cell is the one at the view's top edge.
        float fromTop = 4800 + y;
        // Nine steps down, y = -4737 gives fromTop = 63, and 63 / 50 is cut to cell 1. At 350 the
        // division is exact: cell 7 comes first, and cell 6, which only touches the edge, must not
        // be live.
        ssize_t first = static_cast<ssize_t>(fromTop / 50);
        EXPECT_EQ(live.front(), first) << y;
        // Every live cell is a child of the container, and nothing else is.
        EXPECT_EQ(t->getContainer()->getChildrenCount(), live.size());
        for (TableViewCell* c : t->getLiveCells()) {
            EXPECT_EQ(c->getParent(), t->getContainer());
            // Positions count from the bottom of the container while indices count from the top:
            // cell 0 sits at 4950 and cell 99 at 0.
            EXPECT_EQ(c->getPosition(), Vec2(0, 5000 - 50.f * (c->getIdx() + 1)));
        }
    }
    // The loop stops at y = -5, because 4800 is not a multiple of 7, so the end is set separately.
    t->setContentOffset(Vec2(0, 0));
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{96, 97, 98, 99}));
    EXPECT_LE(source_.created, 6);
    EXPECT_GT(source_.reused, 90);
    // A cell out of sight and an index out of range get the same answer, so callers have to check
    // for null in both cases.
    EXPECT_EQ(t->cellAtIndex(0), nullptr);
    EXPECT_EQ(t->cellAtIndex(50), nullptr);
    EXPECT_EQ(t->cellAtIndex(100), nullptr);
    EXPECT_EQ(t->cellAtIndex(-1), nullptr);
    ASSERT_NE(t->cellAtIndex(99), nullptr);
    EXPECT_EQ(t->cellAtIndex(99)->getIdx(), 99);
    // Every cell that ever existed is either live or waiting in the queue.
    EXPECT_EQ(t->getLiveCells().size() + t->getReuseQueueSize(), source_.made.size());
}

TEST_F(TableViewTest, DraggingThroughTheTableKeepsTheLiveCellsBounded) {
    TableView* t = makeTable();
    // Strokes from the bottom of the view to its top, each ending at rest.
    for (int stroke = 0; stroke < 30; ++stroke) {
        touches()->touchBegan(0, Vec2(200, 110));
        for (float y = 130; y <= 290; y += 20) {
            touches()->touchMoved(0, Vec2(200, y));
            ASSERT_LE(t->getContainer()->getChildrenCount(), 5u);
        }
        // Repeats the last position so that the release has no speed and no glide adds to the
        // stroke.
        touches()->touchMoved(0, Vec2(200, 290));
        touches()->touchEnded(0, Vec2(200, 290));
        pump(20);
    }
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{96, 97, 98, 99}));
    EXPECT_LE(source_.created, 6);
}

TEST_F(TableViewTest, FillOrderAndDirectionDecideWhereEachCellSits) {
    // Top-down, cell 1 lies at 5000 - 2 * 50 = 4900. Bottom-up counts from the container's floor,
    // so cell 97 lies at 97 * 50 = 4850, and the view, which opens at the top of the content,
    // shows the last four cells. Horizontally cell 2 starts at 2 * 50 = 100.
    const struct {
        const char* name;
        ScrollViewDirection dir;
        TableViewFillOrder order;
        std::vector<ssize_t> firstShown;
        ssize_t idx;
        Vec2 position;
    } cases[] = {
        {"top-down", ScrollViewDirection::Vertical, TableViewFillOrder::TopDown, {0, 1, 2, 3}, 1, {0, 4900}},
        {"bottom-up", ScrollViewDirection::Vertical, TableViewFillOrder::BottomUp, {96, 97, 98, 99}, 97, {0, 4850}},
        {"horizontal", ScrollViewDirection::Horizontal, TableViewFillOrder::TopDown, {0, 1, 2, 3}, 2, {100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Horizontal cells are 50 wide and as high as the view, so four fit across just as four
        // fit down in the other rows.
        source_.sizes.assign(100, c.dir == ScrollViewDirection::Horizontal ? Size(50, 200) : Size(200, 50));
        TableView* t = makeTable(c.dir, c.order);
        EXPECT_EQ(liveIndices(t), c.firstShown);
        ASSERT_NE(t->cellAtIndex(c.idx), nullptr);
        EXPECT_EQ(t->cellAtIndex(c.idx)->getPosition(), c.position);
        t->removeFromParent();
    }
}

TEST_F(TableViewTest, CellsOfDifferentSizesAreFoundByPoint) {
    // Heights 10, 20, 30, ... from the top.
    for (int i = 0; i < 20; ++i) source_.sizes.push_back(Size(200, 10.f * (i + 1)));
    // Has to match the twenty sizes above, since the source looks them up by index.
    source_.count = 20;
    TableView* t = makeTable();
    float total = 2100;  // 10 + 20 + ... + 200
    EXPECT_EQ(t->getContentSize().height, total);
    // A boundary belongs to the cell below it: cell 1 covers 10 up to but not including 30, and 30
    // is already cell 2. By the same rule 2100, the lower edge of the last cell, finds nothing,
    // just like a point above the content.
    const struct {
        float fromTop;
        ssize_t idx;
    } cases[] = {{0, 0},
                 {9.9f, 0},
                 {10, 1},
                 {29.9f, 1},
                 {30, 2},
                 {2099, 19},
                 {2100, kInvalidCellIndex},
                 {-1, kInvalidCellIndex}};
    for (const auto& c : cases) EXPECT_EQ(t->indexAtContainerPoint(Vec2(50, total - c.fromTop)), c.idx) << c.fromTop;
    // The top 200 points hold cells 0..5 (10+20+30+40+50+60 = 210).
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{0, 1, 2, 3, 4, 5}));
}

TEST_F(TableViewTest, ATapTouchesTheCellAndADragDoesNot) {
    // Each press highlights the cell, and each ending removes the highlight; only a tap adds the
    // touch after that. The wobble is about 6.4 points long, and a move of 7 still counts as a
    // tap. The sideways drag cannot scroll a vertical table, yet it is no tap either, because the
    // distance counts in any direction.
    const struct {
        const char* name;
        Vec2 move;  // from the press at (200, 275): cell 0 (top) is at y 250..300 of the scene
        std::vector<std::string> events;
    } cases[] = {
        {"tap", {0, 0}, {"highlight 0", "unhighlight 0", "touched 0"}},
        {"small wobble", {4, -5}, {"highlight 0", "unhighlight 0", "touched 0"}},
        {"just at the threshold", {0, -7}, {"highlight 0", "unhighlight 0", "touched 0"}},
        {"drag", {0, -30}, {"highlight 0", "unhighlight 0"}},
        {"sideways drag", {30, 0}, {"highlight 0", "unhighlight 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableView* t = makeTable();
        // The table opens at its top end, so a drag of 30 points down would pull the content past
        // it. Without bounce the offset stays at -4800 and cell 0 stays under the finger.
        t->setBounceable(false);
        source_.events.clear();
        Vec2 at(200, 275);
        touches()->touchBegan(0, at);
        touches()->touchMoved(0, at + c.move);
        touches()->touchEnded(0, at + c.move);
        pump(30);
        std::vector<std::string> got;
        // Recycling depends on how the content moves, not on the touch, so those entries are left
        // out of the comparison.
        for (auto& e : source_.events)
            if (e.rfind("recycle", 0) != 0) got.push_back(e);
        EXPECT_EQ(got, c.events);
        t->removeFromParent();
    }
}

TEST_F(TableViewTest, TouchesOutsideTheViewOrBetweenCellsTouchNothing) {
    source_.count = 2;  // 100 points of cells at the top of a 200-point view
    TableView* t = makeTable();
    // 200 - 100 = 100 lifts the short content to the top of the view. In the scene the cells then
    // cover y 200 to 300, with cell 1 from 200 to 250, so the tap at 210 finds it and the one at
    // 150 does not.
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 100));
    source_.events.clear();
    touches()->tap(Vec2(200, 150));  // inside the view, below the cells
    touches()->tap(Vec2(200, 320));  // above the view
    EXPECT_TRUE(source_.events.empty());
    touches()->tap(Vec2(200, 210));  // cell 1
    EXPECT_EQ(source_.events, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));
}

TEST_F(TableViewTest, ForwardedTouchesWorkWithTheTableOwnTouchOff) {
    TableView* t = makeTable();
    // Takes the table out of the normal touch delivery; the tap below has to leave no event.
    // Calling its touch methods directly must still work.
    t->setTouchEnabled(false);
    touches()->tap(Vec2(200, 275));
    EXPECT_TRUE(source_.events.empty());
    // An owner forwards the touches it receives.
    struct Owner : TargetedTouchDelegate {
        TableView* table;
        // Passes on the table's own answer, so the owner claims only the touches the table wants.
        bool ccTouchBegan(Touch* t, Event* e) override { return table->ccTouchBegan(t, e); }
        void ccTouchMoved(Touch* t, Event* e) override { table->ccTouchMoved(t, e); }
        void ccTouchEnded(Touch* t, Event* e) override { table->ccTouchEnded(t, e); }
    } owner;
    // Must be set before the owner is registered, because every touch it receives goes through
    // this pointer.
    owner.table = t;
    touches()->addTargetedDelegate(&owner, -1, false);
    touches()->tap(Vec2(200, 275));
    EXPECT_EQ(source_.events, (std::vector<std::string>{"highlight 0", "unhighlight 0", "touched 0"}));
    // The owner is a local, so the dispatcher must let go of it before the test ends.
    touches()->removeDelegate(&owner);
}

TEST_F(TableViewTest, ReloadRecyclesEveryLiveCellAndAsksAgain) {
    TableView* t = makeTable();
    t->setContentOffset(Vec2(0, -2000));
    // Taken before the reload, which empties this list. At -2000 the view starts 2800 points down,
    // so these are cells 56 to 59.
    std::vector<ssize_t> before = liveIndices(t);
    source_.events.clear();
    source_.count = 3;
    t->reloadData();
    std::vector<std::string> recycled;
    for (ssize_t i : before) recycled.push_back("recycle " + std::to_string(i));
    // Equality of the whole list means that each old cell is recycled once, in index order and
    // under its old index, and that nothing else is reported.
    EXPECT_EQ(source_.events, recycled);
    EXPECT_EQ(t->getContentSize(), Size(200, 150));
    // The old offset lay past the shrunk content: the three cells show at the top.
    EXPECT_EQ(t->getContentOffset(), Vec2(0, 50));
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{0, 1, 2}));

    source_.count = 0;
    t->reloadData();
    EXPECT_TRUE(t->getLiveCells().empty());
    EXPECT_EQ(t->getContainer()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, UpdateCellAtIndexAsksTheDataSourceForThatCellOnly) {
    TableView* t = makeTable();
    TableViewCell* old = t->cellAtIndex(2);
    ASSERT_NE(old, nullptr);
    int created = source_.created, reused = source_.reused;
    t->updateCellAtIndex(2);
    // The sum counts requests to the data source whether a cell was created or taken from the
    // queue, so the check does not depend on which one the table uses.
    EXPECT_EQ(source_.created + source_.reused, created + reused + 1);
    ASSERT_NE(t->cellAtIndex(2), nullptr);
    EXPECT_EQ(t->cellAtIndex(2)->getPosition(), Vec2(0, 4850));
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{0, 1, 2, 3}));
    // Neither call may add, drop or move a live cell: an update applies only to a cell that is in
    // sight.
    t->updateCellAtIndex(50);   // not in sight
    t->updateCellAtIndex(500);  // no such cell
    EXPECT_EQ(liveIndices(t), (std::vector<ssize_t>{0, 1, 2, 3}));
}

TEST_F(TableViewTest, BadCountsSizesAndMissingCellsAreLoggedNotFatal) {
    // Has to exist before the table is made, as the bad count is already met in the first reload.
    LogCapture logs;
    source_.count = -5;
    TableView* t = makeTable();
    EXPECT_TRUE(t->getLiveCells().empty());
    EXPECT_TRUE(logs.contains("TableView"));

    source_.count = 3;
    // The negative height counts as zero, so the content is 0 + 50 + 50 = 100 high. The height
    // comes from the sizes alone and stays the same while the source returns null for every cell.
    source_.sizes = {Size(200, -40), Size(200, 50), Size(200, 50)};
    source_.giveNull = true;
    t->reloadData();
    EXPECT_TRUE(t->getLiveCells().empty());
    EXPECT_EQ(t->getContentSize().height, 100.f);
    source_.giveNull = false;
    t->reloadData();
    EXPECT_EQ(t->getLiveCells().size(), 2u);  // the cell of no height is never in sight
}

TEST_F(TableViewTest, ACellRecycledWhileHighlightedIsUnhighlightedFirst) {
    TableView* t = makeTable();
    touches()->touchBegan(0, Vec2(200, 275));
    // Cleared after the press, so the highlight is gone and the first entry has to come from the
    // jump below.
    source_.events.clear();
    // Jumps 2800 points, which takes cells 0 to 3 out of sight while the finger is still down on
    // cell 0.
    t->setContentOffset(Vec2(0, -2000));
    // Stops the test before the two lookups below could read past the end of the list.
    ASSERT_GE(source_.events.size(), 2u);
    EXPECT_EQ(source_.events[0], "unhighlight 0");
    EXPECT_EQ(source_.events[1], "recycle 0");
    source_.events.clear();
    // By now the pressed cell may already serve another index, so the release must not report a
    // touch for any cell.
    touches()->touchEnded(0, Vec2(200, 275));
    for (auto& e : source_.events) EXPECT_EQ(e.rfind("touched", 0), std::string::npos) << e;
}

}  // namespace
