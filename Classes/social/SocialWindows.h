// What the social windows share: the modal set-up of a window layer, two-frame
// buttons, the one-line toast of a Chinese source text, closing a window by
// identity, the popup frame of the mail readers, and the player row of the
// friend, stranger and search lists.
#pragma once

#include <functional>
#include <string>

#include "base/DesignCanvas.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class CFriend;

namespace social {

// Design positions of the popups are given from the centre of the screen.
constexpr float kScreenWidth = hollin::kDesignWidth;
constexpr float kScreenHeight = hollin::kDesignHeight;
extern const char* const kFont;        // "HelveticaNeue-Medium"
extern const char* const kReaderFont;  // "FZDaHei-B02S"
extern const engine::Color3B kReaderColour;

// A nine-slice picture of a frame sized to `size`.
engine::Scale9Sprite* nineSlice(const std::string& frame, const engine::Size& size);

// A button of two frames (touch area `size`, or the normal picture plus 5 x 5
// when `size` is empty) at `priority`, swallowing its touches; a label picture
// may sit on it. Null when the pictures cannot be made.
CommonUtils::ButtonNode* frameButton(const std::string& normal, const std::string& pressed,
                                     std::function<void()> onClick, int priority,
                                     const engine::Size& size = engine::Size(), const std::string& label = "");

// The localised text of a Chinese source text as a toast.
void toast(const std::string& source);

// Closes the window whose layer this is, when it is the top window of the
// current scene; a window that is no longer on top is left alone (a later
// window may have been opened over it). True when it closed.
bool closeWindowOf(engine::Layer* layer);

// The top bar's gem, energy and money counters, left to right, on `window`
// at its topmost z order.
void addTopBarCounters(engine::Node* window);

// The full-screen shade behind a popup.
engine::LayerColor* shade();

// The mail readers' frame on `parent` (centred at the origin): the panel of
// `height` (617 wide), the inner frame, the header with the title picture and
// the close button at the top right, which calls `onClose`.
struct ReaderFrame {
    engine::Scale9Sprite* panel = nullptr;
    CommonUtils::ButtonNode* close = nullptr;
};
ReaderFrame buildReaderFrame(engine::Node* parent, float height, const std::string& title,
                             std::function<void()> onClose, int priority);

// A player's portrait: the leading general's head picture between its
// backing and its ring, centred at the origin.
engine::Node* playerPortrait(int generalId);

// The item portrait the mail rows, the reward reader and the received-items
// popup show: without a count, a tooltip or the owned rarity, except in the
// reward reader, which shows the count and the item's tooltip.
engine::Node* itemAvatar(int itemId, int count = -1, bool details = false);

// A player row of the friend lists (827 x 147): the leading general's
// portrait, the name (or "未知" without a record), "战力:" and the power, and
// "上次登陆" with the last sign-in text.
engine::Node* playerRow(const CFriend* player);

// The lists' table (830 x 445, rows filled top-down) with its source and
// delegate, asked for touches at `priority`, placed at `position` on `parent`.
engine::TableView* rowTable(engine::Node* parent, engine::TableViewDataSource* source,
                            engine::TableViewDelegate* delegate, int priority, const engine::Vec2& position);

// Reloads a top-down table keeping its top where it was: rows added below or
// above do not move what the player looks at, and a table that was at its top
// stays there.
void reloadTable(engine::TableView* table);

// The first `limit` characters of a text and "..." when it is longer.
std::string previewText(const std::string& text, size_t limit = 20);

}  // namespace social
