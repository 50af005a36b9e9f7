// The tall card of a legion position or of a general to choose: the general's
// card, name, card colour, level and fighting strength over a change button,
// or the empty-position picture. The legion editor shows five of them, the
// general selector one per general; both lay them side by side in a
// horizontal table (LegionCardTable) that sees the touches its owner forwards.
#pragma once

#include <functional>
#include <string>

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class LegionCard;

// What the legion editor and the general selector share: a window that takes
// every touch at `priority` and swallows it, with the background at the
// screen centre and an empty node there for the layout, which is returned.
engine::Node* buildLegionWindow(engine::Layer* window, int priority);
// A two-picture button of the two windows with its touch size and priority.
CommonUtils::ButtonNode* legionButton(const std::string& normal, const std::string& pressed, std::function<void()> fn,
                                      int priority, const engine::Size& size);

class LegionGeneralCell : public engine::Layer {
public:
    static constexpr float kWidth = 158.f;
    static constexpr float kHeight = 505.f;
    // The horizontal distance a touch moves before it no longer counts as a tap.
    static constexpr float kMoveSlop = 10.f;

    // `callback` runs with an engine integer holding `index`; the cell's
    // touches go at `priority` - 1. `kind` (1 editor, 2 selector) is kept only.
    static LegionGeneralCell* create(int index, int priority, engine::CallFuncO* callback, int kind);
    const char* getDescriptionClass() const override { return "LegionGeneralCell"; }

    // Shows the general (the flag is not used).
    void setGeneral(int generalId, bool flag);
    // With false: the empty-position picture.
    void setUnlocked(bool unlocked);
    // The mark of the general standing in the position being edited.
    void setSelected();
    // The general stands in the legion: grey change button. Call before setGeneral.
    void setMark();

    void onExit() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    int getIndex() const { return index_; }
    int getGeneralId() const { return generalId_; }
    int getKind() const { return kind_; }
    bool isShowingGeneral() const { return showsGeneral_; }
    bool isMarked() const { return marked_; }
    engine::Node* getContainer() const { return container_; }

private:
    bool initWith(int index, int priority, engine::CallFuncO* callback, int kind);
    // Replaces the container's pictures with this bottom picture.
    void showBackground(const std::string& frame, const std::string& name);
    void runCallback();
    void settle();
    static bool inside(engine::Node* node, engine::Touch* touch);

    int index_ = 0;
    int generalId_ = 0;
    int kind_ = 0;
    engine::RefPtr<engine::CallFuncO> callback_;
    bool showsGeneral_ = false;
    bool moved_ = false;
    bool marked_ = false;
    engine::Vec2 touchStart_;
    engine::Node* container_ = nullptr;
    engine::Node* background_ = nullptr;
    LegionCard* card_ = nullptr;
    engine::Node* cardFrame_ = nullptr;
    engine::Node* buttonPressed_ = nullptr;
};

// A horizontal table of 174 x 470 cells whose own touch handling is off: the
// layer takes the touches at `handlerPriority` without swallowing and hands
// them on (drags only while no tutorial step shows). Subclasses give the cells.
class LegionCardTable : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    static constexpr float kCellWidth = 174.f;
    static constexpr float kCellHeight = 470.f;

    engine::Size cellSizeForTable(engine::TableView*) override { return engine::Size(kCellWidth, kCellHeight); }
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onExit() override;

    engine::TableView* getTable() const { return table_; }

protected:
    bool initTable(float width, int handlerPriority);
    // Reloads and starts taking touches.
    void startTouches();
    // A table cell (a reused one when there is one) holding the content.
    engine::TableViewCell* wrap(LegionGeneralCell* content);

    engine::TableView* table_ = nullptr;
    int handlerPriority_ = 0;
};
