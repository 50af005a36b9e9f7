// The collection view: where the grid puts each card, that every general of
// the table is shown once (owned in colour, the others greyed), and that a tap
// opens the general's detail window in preview while a sideways drag does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DetailFixture.h"
#include "data/GameData.h"
#include "generals/CLayerTrainSecPage.h"
#include "generals/CollectionView.h"
#include "shell/WindowManager.h"
#include "widgets/BigPortraits.h"

namespace gendevtest {
namespace {

// Columns stand 174 apart from x 87, so the sixth is at 87 + 5 x 174 = 957. Rows stand 312 apart,
// and the first row's height is 312 x (count / 6 + 1) in whole numbers: 936 for twelve and
// thirteen cards, 624 for six, 312 for one.
TEST(CollectionGrid, SixColumnsWithTheFirstRowOnTop) {
    struct Case {
        const char* name;
        size_t count, index;
        float x, y;
    };
    const Case cases[] = {
        {"the first card of twelve", 12, 0, 87, 936},
        {"the sixth card of twelve", 12, 5, 957, 936},
        {"the last card of twelve: the bottom row stands at 624", 12, 11, 957, 624},
        {"the last card of thirteen: a partial row at 312", 13, 12, 87, 312},
        {"the seventh card of thirteen", 13, 6, 87, 624},
        {"a single card", 1, 0, 87, 312},
        {"six cards fill one row at 624", 6, 5, 957, 624},
    };
    for (const Case& c : cases) {
        const engine::Vec2 at = collectionViewGeneralSelected::cellPosition(c.index, c.count);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.name;
    }
    struct Extent {
        size_t count;
        float height, offset;
    };
    // Height is 156 plus 312 for each row step: none for an empty grid, one for a single card,
    // three for twelve or thirteen. Offset and height add up to 624 throughout, as in 1092 - 468,
    // so the content's top edge stays at one place whatever the count.
    const Extent extents[] = {{0, 156, 468}, {1, 468, 156}, {12, 1092, -468}, {13, 1092, -468}};
    for (const Extent& e : extents) {
        EXPECT_FLOAT_EQ(collectionViewGeneralSelected::contentSizeFor(e.count).height, e.height) << e.count;
        EXPECT_FLOAT_EQ(collectionViewGeneralSelected::contentSizeFor(e.count).width, 1044) << e.count;
        EXPECT_FLOAT_EQ(collectionViewGeneralSelected::contentOffsetFor(e.count).y, e.offset) << e.count;
    }
}

class CollectionViewTest : public DetailTest {
protected:
    collectionView* openView() {
        auto* view = dynamic_cast<collectionView*>(WindowManager::Self()->addWindow(collectionView::create));
        pump(2);
        return view;
    }
    collectionViewGeneralSelected* grid(collectionView* view) {
        return dynamic_cast<collectionViewGeneralSelected*>(engine::findByName(view, "grid"));
    }
    collectionViewGeneralCell* cellOf(collectionView* view, int general) {
        // Gives null when no cell carries the id, so callers assert on the result before using it.
        for (auto* cell : engine::findAllOfType<collectionViewGeneralCell>(view))
            if (cell->getId() == general) return cell;
        return nullptr;
    }
    // Plays one whole touch in world coordinates, since a node's position is relative to its
    // parent. The move comes in two steps, half way and then the full distance, and the release is
    // at the end point.
    void drag(engine::Node* node, const engine::Vec2& by) {
        engine::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
        auto* touches = director()->getTouchDispatcher();
        touches->touchBegan(1, at);
        touches->touchMoved(1, at + engine::Vec2(by.x / 2, by.y / 2));
        touches->touchMoved(1, at + by);
        touches->touchEnded(1, at + by);
        pump(2);
    }
};

TEST_F(CollectionViewTest, EveryGeneralOfTheTableOnceOwnedOnesInColour) {
    // Two general records joined by '#', with matching inventory entries: 110001 and 110003 are
    // the owned ones that the loop below expects in colour.
    login(generalRecord(1, 0, "0,0,0,0,0,0", 1) + "#110003,1,0,0,0,0,0,0,0,10,10,100,1", "110001,1,0#110003,1,0");
    collectionView* view = openView();
    ASSERT_NE(view, nullptr);
    collectionViewGeneralSelected* g = grid(view);
    ASSERT_NE(g, nullptr);
    std::vector<int> table;
    // The expected ids come from the loaded table, so new sample rows need no change here. The
    // check for an empty table keeps the comparison from passing on nothing.
    for (const auto& entry : GameData::GeneralData()->getAllElement()) table.push_back(entry.first);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(g->getShownIds(), table) << "ascending ids";
    auto cells = engine::findAllOfType<collectionViewGeneralCell>(view);
    EXPECT_EQ(cells.size(), table.size());
    for (auto* cell : cells) {
        const bool owned = cell->getId() == 110001 || cell->getId() == 110003;
        EXPECT_EQ(cell->isOwned(), owned) << cell->getId();
    }
    // The view has to open scrolled to the first row, which is the offset computed for this number
    // of cards.
    EXPECT_FLOAT_EQ(g->getScrollView()->getContentOffset().y,
                    collectionViewGeneralSelected::contentOffsetFor(table.size()).y);
}

TEST_F(CollectionViewTest, ATapOpensThePreviewADragDoesNot) {
    login(generalRecord(1, 0, "0,0,0,0,0,0", 1), "110001,1,0");
    collectionView* view = openView();
    ASSERT_NE(view, nullptr);
    collectionViewGeneralCell* cell = cellOf(view, 110002);
    ASSERT_NE(cell, nullptr);
    // 110002 is not in the login's record, so this also shows that a card of an unowned general
    // reacts. The drag and the tap use the same touch area; only the 40 units of movement differ.
    drag(cell->getTouchArea(), engine::Vec2(40, 0));
    EXPECT_EQ(topWindow(), view) << "a sideways drag opens nothing";
    tapNode(cell->getTouchArea());
    auto* detail = dynamic_cast<CLayerTrainSecPage*>(topWindow());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getGeneralId(), 110002);
    EXPECT_TRUE(detail->isPreview());
    // Going back is checked one window at a time: first from the preview to the collection, then
    // out of the collection.
    tapNode(detail->getBackButton());
    pump(2);
    EXPECT_EQ(topWindow(), view);
    tapNode(engine::findByName(view, "back"));
    pump(2);
    EXPECT_NE(topWindow(), view);
}

}  // namespace
}  // namespace gendevtest
