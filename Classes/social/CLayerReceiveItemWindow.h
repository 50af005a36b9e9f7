// The received-items popup: a list of currencies and items with their counts
// under a title, and one confirm button that runs an optional callback. The
// items are already booked by the caller; the popup only shows them.
//
// The argument is an engine array [title (string, already localised), the
// entries (string: item id and count joined by ',', entries joined by '#'),
// an optional call-function run on confirm]. Anything else makes the factory
// return none. Confirming closes the popup first and then runs the callback,
// so that a window the callback opens stays open.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

// The popup's geometry for a number of entries: the panel (531 wide) and the
// inner frame (455 wide) grow by 35 per entry after the first; the rows'
// heights from the panel's centre, 46 apart; the confirm button's height.
struct ReceivedItemsLayout {
    engine::Size panel;
    engine::Size inner;
    std::vector<float> rowY;
    float confirmY = 0.f;
};
ReceivedItemsLayout receivedItemsLayout(size_t entries);

// The entries of a list text: pairs of item id and count (missing numbers 0;
// empty entries skipped).
std::vector<std::pair<int, int>> parseReceivedItems(const std::string& text);

// Money, experience, energy, gems and arena currency show as a counter picture
// and "x N"; every other id is an item of the item table.
bool isReceivedCurrency(int itemId);

class CLayerReceiveItemWindow : public engine::Layer {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerReceiveItemWindow"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
    void onEnter() override;
    void onExit() override;

    void confirm();
    const std::vector<std::pair<int, int>>& getEntries() const { return entries_; }
    engine::Node* getPanel() const { return panel_; }

private:
    bool init(const std::string& title, const std::string& entries, engine::CallFunc* callback, int priority);
    void build();

    int priority_ = 0;
    engine::Node* panel_ = nullptr;
    std::string title_;
    engine::RefPtr<engine::CallFunc> callback_;
    std::vector<std::pair<int, int>> entries_;
};
