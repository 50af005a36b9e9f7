/*
 * Shows a long run of cells inside a scroll view while keeping only the visible ones as children
 * of the container. updateContentSize asks the data source for the sizes and stores running start
 * positions, which layoutVisibleCells searches on every scroll to find the visible index range.
 * Cells that leave the range go through recycleCell into the freed_ queue, from which the data
 * source can take them back with dequeueCell; new ones enter through placeCell. live_ is kept
 * sorted by index because cellAtIndex and insertLive use binary search. Changed data needs
 * reloadData, or updateCellAtIndex for one cell whose size stays the same.
 */
#include "engine/widgets/TableView.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

// ---- TableViewCell ----

TableViewCell* TableViewCell::create() { return make<TableViewCell>(&TableViewCell::init); }

std::string TableViewCell::getDescriptionDetail() const { return "idx=" + std::to_string(idx_); }

// ---- TableView ----

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize, Node* container) {
    return make<TableView>([&](TableView* t) {
        if (!t->initWithViewSize(viewSize, container)) return false;
        t->setDataSource(dataSource);
        return true;
    });
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    ScrollView::initWithViewSize(viewSize, container);
    direction_ = ScrollViewDirection::Vertical;
    return true;
}

// The base keeps its own pointer to the same object for the scroll and zoom callbacks.
void TableView::setDelegate(TableViewDelegate* d) {
    tableDelegate_ = d;
    ScrollView::setDelegate(d);
}

// Cells lie along one axis, so Both is taken as Vertical. Clearing laidOut_ makes the next
// updateContentSize choose a fresh starting offset; nothing is measured or moved here.
void TableView::setDirection(ScrollViewDirection d) {
    if (d == ScrollViewDirection::Both) d = ScrollViewDirection::Vertical;
    if (d == direction_) return;
    direction_ = d;
    laidOut_ = false;
}

void TableView::setVerticalFillOrder(TableViewFillOrder order) {
    if (order == fillOrder_) return;
    fillOrder_ = order;
    // positions_ is empty only before the first measurement, when there is nothing to lay out
    // again.
    if (!positions_.empty()) reloadData();
}

void TableView::updateContentSize() {
    ssize_t n = dataSource_ ? dataSource_->numberOfCellsInTableView(this) : 0;
    if (n < 0) {
        log("TableView: the data source gave %zd cells; showing none", n);
        n = 0;
    }
    sizes_.assign(static_cast<size_t>(n), Size());
    // One entry more than there are cells: entry i is where cell i starts and the last is the
    // total length. Heights 40, 60 and 50 give 0, 40, 100, 150.
    positions_.assign(static_cast<size_t>(n) + 1, 0.f);
    float at = 0.f;
    for (ssize_t i = 0; i < n; ++i) {
        Size s = dataSource_->tableCellSizeForIndex(this, i);
        // Written as a negated comparison so that NaN is caught as well as negative sizes; either
        // would break the ascending order the binary searches need.
        if (!(s.width >= 0.f) || !(s.height >= 0.f)) {
            log("TableView: cell %zd has the size (%g,%g); using 0", i, s.width, s.height);
            s = Size(std::max(0.f, std::isnan(s.width) ? 0.f : s.width),
                     std::max(0.f, std::isnan(s.height) ? 0.f : s.height));
        }
        sizes_[static_cast<size_t>(i)] = s;
        positions_[static_cast<size_t>(i)] = at;
        at += isVertical() ? s.height : s.width;
    }
    positions_[static_cast<size_t>(n)] = at;
    ScrollView::setContentSize(isVertical() ? Size(viewSize_.width, at) : Size(at, viewSize_.height));
    if (!laidOut_) {
        // Set before applyOffset, whose callbacks may reload the table and would otherwise
        // position it again.
        laidOut_ = true;
        // Start at the top of a vertical table, at the left end of a horizontal one.
        applyOffset(isVertical() ? Vec2(0, getMinContainerOffset().y) : Vec2(0, 0));
    }
}

// Turns a container point into a distance along positions_. A top-down table counts from the top:
// with a total of 150, y = 120 becomes 30.
float TableView::axisPosition(const Vec2& point) const {
    if (!isVertical()) return point.x;
    if (fillOrder_ == TableViewFillOrder::BottomUp) return point.y;
    return positions_.empty() ? 0.f : positions_.back() - point.y;
}

// The inverse mapping, giving a cell's lower left corner. In a top-down table with heights 40, 60
// and 50, cell 0 sits at 150 - 0 - 40 = 110.
Vec2 TableView::cellOrigin(ssize_t idx) const {
    auto i = static_cast<size_t>(idx);
    if (!isVertical()) return Vec2(positions_[i], 0);
    if (fillOrder_ == TableViewFillOrder::BottomUp) return Vec2(0, positions_[i]);
    return Vec2(0, positions_.back() - positions_[i] - sizes_[i].height);
}

ssize_t TableView::indexAtContainerPoint(const Vec2& point) const {
    ssize_t n = cellCount();
    if (n == 0) return kInvalidCellIndex;
    float p = axisPosition(point);
    if (p < 0.f || p >= positions_.back()) return kInvalidCellIndex;
    // Finds the last cell starting at or before p. With starts 0, 40, 100 and a total of 150, p =
    // 40 belongs to cell 1, not cell 0. Cells of size zero are passed over, as the next one starts
    // at the same place.
    auto it = std::upper_bound(positions_.begin(), positions_.end(), p);
    ssize_t idx = static_cast<ssize_t>(it - positions_.begin()) - 1;
    return std::min(std::max<ssize_t>(idx, 0), n - 1);
}

void TableView::onScrolled() {
    // Cells are laid out before the delegate hears of the scroll, so it finds the cells for the
    // new offset.
    layoutVisibleCells();
    ScrollView::onScrolled();
}

void TableView::insertLive(TableViewCell* cell) {
    auto at = std::lower_bound(live_.begin(), live_.end(), cell->getIdx(),
                               [](const RefPtr<TableViewCell>& c, ssize_t idx) { return c->getIdx() < idx; });
    live_.insert(at, RefPtr<TableViewCell>(cell));
}

// Takes the cell out of both lists before giving it the new index; changing the index of a cell
// still in live_ would break the sort order. The local reference keeps the cell alive while the
// lists drop theirs.
void TableView::placeCell(ssize_t idx, TableViewCell* cell) {
    RefPtr<TableViewCell> keep(cell);
    // A data source that keeps its own cells may hand back one already in use
    // or still waiting in the queue.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [cell](const auto& c) { return c.get() == cell; }),
                live_.end());
    freed_.erase(std::remove_if(freed_.begin(), freed_.end(), [cell](const auto& c) { return c.get() == cell; }),
                 freed_.end());
    cell->setIdx(idx);
    cell->ignoreAnchorPointForPosition(false);
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(cellOrigin(idx));
    if (cell->getParent() != container_) {
        if (cell->getParent()) cell->removeFromParentAndCleanup(false);
        container_->addChild(cell);
    }
    insertLive(cell);
}

// The order matters: the highlight is ended and the delegate told while the cell is still live and
// has its index, and only then is it queued, reset and detached.
void TableView::recycleCell(TableViewCell* cell) {
    RefPtr<TableViewCell> keep(cell);
    if (touchedCell_.get() == cell) releaseTouchedCell();
    if (tableDelegate_) tableDelegate_->tableCellWillRecycle(this, cell);
    live_.erase(std::remove_if(live_.begin(), live_.end(), [cell](const auto& c) { return c.get() == cell; }),
                live_.end());
    freed_.push_back(keep);
    cell->reset();
    if (cell->getParent() == container_) container_->removeChild(cell, true);
}

// layingOut_ turns away nested calls, which happen when the data source or delegate scrolls or
// reloads during a layout.
void TableView::layoutVisibleCells() {
    if (layingOut_ || !container_) return;
    layingOut_ = true;
    RefPtr<TableView> keep(this);
    ssize_t n = cellCount();
    ssize_t first = 0, last = -1;
    if (n > 0 && dataSource_) {
        Vec2 pos = container_->getPosition();
        // A scale of zero is replaced by 1 to avoid dividing by it.
        float sx = container_->getScaleX() != 0.f ? container_->getScaleX() : 1.f;
        float sy = container_->getScaleY() != 0.f ? container_->getScaleY() : 1.f;
        // The part of the container inside the view, in the container's space.
        Vec2 lo(-pos.x / sx, -pos.y / sy);
        Vec2 hi((viewSize_.width - pos.x) / sx, (viewSize_.height - pos.y) / sy);
        float a = axisPosition(lo), b = axisPosition(hi);
        // The top-down axis runs against y, so the two ends may come out swapped.
        float from = std::min(a, b), to = std::max(a, b);
        // Cells whose span [start, end) overlaps (from, to).
        first = static_cast<ssize_t>(std::upper_bound(positions_.begin() + 1, positions_.end(), from) -
                                     (positions_.begin() + 1));
        // With starts 0, 40, 100, a total of 150 and a visible span of 0 to 100, first is 0 and
        // last is 1: cell 2 only touches the edge and is not made. If there are no cells the range
        // stays 0 to -1, which recycles everything.
        last =
            static_cast<ssize_t>(std::lower_bound(positions_.begin(), positions_.end() - 1, to) - positions_.begin()) -
            1;
        last = std::min(last, n - 1);
    }
    // A copy, because recycleCell erases from live_. Recycling comes before the loop that asks for
    // cells, so the data source can reuse the ones just freed.
    std::vector<RefPtr<TableViewCell>> current = live_;
    for (auto& c : current)
        if (c->getIdx() < first || c->getIdx() > last) recycleCell(c.get());
    for (ssize_t i = first; i <= last; ++i) {
        if (cellAtIndex(i)) continue;
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, i);
        if (!cell) {
            log("TableView: the data source gave no cell for index %zd", i);
            // The slot stays empty and is asked for again at the next layout.
            continue;
        }
        placeCell(i, cell);
    }
    layingOut_ = false;
}

void TableView::reloadData() {
    RefPtr<TableView> keep(this);
    std::vector<RefPtr<TableViewCell>> current = live_;
    for (auto& c : current) recycleCell(c.get());
    // Read before updateContentSize sets the flag. The first layout picks its own offset; later
    // ones keep the scroll position unless it is now out of bounds, as when content 500 high at
    // offset -300 in a 200 high view shrinks to 300 and moves to -100.
    bool wasLaidOut = laidOut_;
    updateContentSize();
    // Content that shrank would leave the view showing nothing.
    Vec2 offset = getContentOffset();
    if (wasLaidOut && clampOffset(offset) != offset) applyOffset(clampOffset(offset));
    // Needed when the offset did not change, since no scroll callback has then laid out the cells.
    layoutVisibleCells();
}

TableViewCell* TableView::cellAtIndex(ssize_t idx) const {
    auto it = std::lower_bound(live_.begin(), live_.end(), idx,
                               [](const RefPtr<TableViewCell>& c, ssize_t i) { return c->getIdx() < i; });
    if (it == live_.end() || (*it)->getIdx() != idx) return nullptr;
    return it->get();
}

// An index that is not on show is left alone, as its cell is fetched when it scrolls in. The old
// cell is recycled first so that the data source may dequeue it again.
void TableView::updateCellAtIndex(ssize_t idx) {
    if (!dataSource_ || idx < 0 || idx >= cellCount()) return;
    TableViewCell* old = cellAtIndex(idx);
    if (!old) return;
    recycleCell(old);
    TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
    if (!cell) {
        log("TableView: the data source gave no cell for index %zd", idx);
        return;
    }
    placeCell(idx, cell);
}

TableViewCell* TableView::dequeueCell() {
    if (freed_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = freed_.front();
    freed_.pop_front();
    // The queue's reference is gone and the local one ends on return; the autoreleased one keeps
    // the cell alive until the caller has added it.
    cell->retain();
    cell->autorelease();
    return cell.get();
}

std::vector<TableViewCell*> TableView::getLiveCells() const {
    std::vector<TableViewCell*> out;
    for (auto& c : live_) out.push_back(c.get());
    return out;
}

void TableView::releaseTouchedCell() {
    if (!touchedCell_) return;
    RefPtr<TableViewCell> cell = touchedCell_;
    // Cleared before the delegate is told, so a reload made from that callback does not report the
    // same cell twice.
    touchedCell_ = nullptr;
    if (tableDelegate_) tableDelegate_->tableCellUnhighlight(this, cell.get());
}

bool TableView::ccTouchBegan(Touch* touch, Event* event) {
    if (!ScrollView::ccTouchBegan(touch, event)) return false;
    releaseTouchedCell();
    // The base call has confirmed the container exists and stopped any movement, so the hit test
    // uses the resting position.
    ssize_t idx = indexAtContainerPoint(container_->convertToNodeSpace(touch->getLocation()));
    if (TableViewCell* cell = cellAtIndex(idx)) {
        touchedCell_ = cell;
        if (tableDelegate_) tableDelegate_->tableCellHighlight(this, cell);
    }
    return true;
}

void TableView::ccTouchMoved(Touch* touch, Event* event) {
    if (!tracked_.is(touch)) return;
    ScrollView::ccTouchMoved(touch, event);
    if (touchMoved_) releaseTouchedCell();
}

void TableView::ccTouchEnded(Touch* touch, Event* event) {
    if (!tracked_.is(touch)) return;
    RefPtr<TableView> keep(this);
    // Read now because the base call resets touchMoved_. A tap is a touch that never passed the
    // move threshold and ends inside the view.
    bool tap = !touchMoved_ && isInsideView(touch->getLocation());
    RefPtr<TableViewCell> cell = touchedCell_;
    ScrollView::ccTouchEnded(touch, event);
    releaseTouchedCell();
    // The callbacks above may have reloaded the table; a recycled cell has left the container and
    // is not reported.
    if (tap && cell && cell->getParent() == container_ && tableDelegate_)
        tableDelegate_->tableCellTouched(this, cell.get());
}

void TableView::ccTouchCancelled(Touch* touch, Event* event) {
    if (!tracked_.is(touch)) return;
    releaseTouchedCell();
    ScrollView::ccTouchCancelled(touch, event);
}

}  // namespace engine
