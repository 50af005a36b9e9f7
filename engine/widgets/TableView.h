// A scroll view of equal-purpose cells laid out in one column (vertical) or
// one row (horizontal), supplied on demand by a data source.
//
// Only the cells that overlap the view exist as children of the container.
// A cell that scrolls out of sight is reset and moved into a reuse queue,
// from which the data source takes cells back with dequeueCell().
//
// Vertical tables fill top-down (cell 0 at the top of the content) or
// bottom-up (cell 0 at the bottom). A table shows its top (vertical) or its
// left end (horizontal) after its first layout.
//
// Taps: a touch that ends inside the view without having moved more than
// kScrollMoveThreshold points from where it began touches the cell under the
// point where it began; the delegate hears tableCellHighlight at once,
// tableCellUnhighlight when the touch ends or starts dragging, and
// tableCellTouched for a tap. A drag touches nothing.
#pragma once

#include <sys/types.h>

#include <deque>
#include <vector>

#include "engine/widgets/ScrollView.h"

namespace engine {

class TableView;

constexpr ssize_t kInvalidCellIndex = -1;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    const char* getDescriptionClass() const override { return "TableViewCell"; }
    std::string getDescriptionDetail() const override;
    ssize_t getIdx() const { return idx_; }
    void setIdx(ssize_t idx) { idx_ = idx; }
    // Called when the cell leaves the table for the reuse queue.
    virtual void reset() { idx_ = kInvalidCellIndex; }

private:
    ssize_t idx_ = kInvalidCellIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of one cell; by default every cell has cellSizeForTable's size.
    virtual Size tableCellSizeForIndex(TableView* table, ssize_t idx) { return cellSizeForTable(table); }
    virtual Size cellSizeForTable(TableView* table) { return Size(); }
    // The cell to show at idx: a dequeued cell or a new one (autoreleased).
    virtual TableViewCell* tableCellAtIndex(TableView* table, ssize_t idx) = 0;
    virtual ssize_t numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) {}
    virtual void tableCellHighlight(TableView* table, TableViewCell* cell) {}
    virtual void tableCellUnhighlight(TableView* table, TableViewCell* cell) {}
    // The cell is about to go into the reuse queue.
    virtual void tableCellWillRecycle(TableView* table, TableViewCell* cell) {}
};

enum class TableViewFillOrder { TopDown, BottomUp };

class TableView : public ScrollView {
public:
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize, Node* container = nullptr);
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    const char* getDescriptionClass() const override { return "TableView"; }

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* d);
    TableViewDelegate* getDelegate() const { return tableDelegate_; }

    // Vertical or horizontal; Both counts as vertical.
    void setDirection(ScrollViewDirection d);
    void setVerticalFillOrder(TableViewFillOrder order);
    TableViewFillOrder getVerticalFillOrder() const { return fillOrder_; }

    // Drops every live cell into the reuse queue, asks the data source again
    // for the count and the sizes, and fills the view. The offset stays unless
    // the content shrank past it; then it moves to the nearest bound.
    void reloadData();
    // The live cell at idx, or none when that cell is not in sight.
    TableViewCell* cellAtIndex(ssize_t idx) const;
    // Asks the data source again for the cell at idx when it is in sight.
    void updateCellAtIndex(ssize_t idx);
    // A cell from the reuse queue (autoreleased), or none when it is empty.
    TableViewCell* dequeueCell();

    // The live cells, in index order.
    std::vector<TableViewCell*> getLiveCells() const;
    size_t getReuseQueueSize() const { return freed_.size(); }
    // The index of the cell under a point of the container's space, or kInvalidCellIndex.
    ssize_t indexAtContainerPoint(const Vec2& point) const;

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;

protected:
    void onScrolled() override;
    bool isVertical() const { return direction_ != ScrollViewDirection::Horizontal; }
    ssize_t cellCount() const { return static_cast<ssize_t>(positions_.empty() ? 0 : positions_.size() - 1); }
    void updateContentSize();
    void layoutVisibleCells();
    // Distance of a container point from the start edge of cell 0.
    float axisPosition(const Vec2& point) const;
    Vec2 cellOrigin(ssize_t idx) const;
    void placeCell(ssize_t idx, TableViewCell* cell);
    void recycleCell(TableViewCell* cell);
    void insertLive(TableViewCell* cell);
    void releaseTouchedCell();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* tableDelegate_ = nullptr;
    TableViewFillOrder fillOrder_ = TableViewFillOrder::BottomUp;
    // positions_[i] is where cell i starts along the scroll axis; the last
    // entry is the total length.
    std::vector<float> positions_;
    std::vector<Size> sizes_;
    std::vector<RefPtr<TableViewCell>> live_;  // sorted by index
    std::deque<RefPtr<TableViewCell>> freed_;
    RefPtr<TableViewCell> touchedCell_;
    bool laidOut_ = false;
    bool layingOut_ = false;
};

}  // namespace engine
