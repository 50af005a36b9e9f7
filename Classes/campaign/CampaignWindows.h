// What the campaign windows share: the facts of a stage their decisions read,
// the question that leads to the VIP page, toasts of Chinese source texts,
// named buttons, placing design positions inside an area, and a counted hold
// of the touch lock that a window gives back when it goes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/TouchLock.h"
#include "campaign/CampaignRules.h"
#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class CBattle;
class CWindow;

namespace campaign {

// The log tag of the campaign screens.
constexpr const char* kLogTag = "@@ CAMPAIGN";

// The stage row, or none.
const CBattle* battleRow(int battleId);
// "dailyEliteBattleCount" and "dailyPillageBattleCount".
int dailyEliteRuns();
int dailyPillageRuns();
// The level the sweep opens at (system unlock row 4).
int sweepOpenLevel();
// Whether the VIP row of a level allows repeated sweeps ("E_MopUp"); a level
// without a row does not.
bool vipAllowsRepeats(int vipLevel);

// The facts of a stage for the sweep decisions, from the models.
SweepFacts sweepFacts(int battleId, bool eliteTab);

// Whether the layer is the top window of the current scene.
bool isTopWindow(engine::Layer* layer);
// The main scene's window entry that shows the layer, or none.
const CWindow* windowOf(engine::Layer* layer);
// Whether the entry is still one of the main scene's windows: so it is while
// the scene is taken down around its layer (for a battle), not once it was
// closed. The entry is only compared, never read.
bool isKeptWindow(const CWindow* window);

// The localised text of a Chinese source text as a toast.
void toast(const std::string& source);
// The question "是否提升VIP至%d级以开启连续扫荡" (titled "扫荡失败") whose OK opens
// the VIP page.
void askForVip(int level);

// A design position (x, y from the top-left corner, y down) in an area of
// `area` seen from the area's centre.
inline engine::Vec2 inArea(float x, float y, const engine::Size& area) {
    return engine::Vec2(x - area.width / 2, area.height / 2 - y);
}

// The full-screen backdrop of a campaign window ("jun_tuan_bian_bei_jing.png"
// scaled 1.44 at the centre) and the content node at the centre that holds
// the window's elements; returns the content node.
engine::Node* addBackdrop(engine::Layer* window);

// A two-picture button named `name` that calls `onClick` when released
// inside, asked for touches at `priority`, with an optional label picture.
CommonUtils::ButtonNode* button(const std::string& name, const std::string& normal, const std::string& pressed,
                                std::function<void()> onClick, int priority, const std::string& label = "");

// Holds of the counted touch lock taken by one owner (CommonUtils::TouchHold):
// each take blocks touches once, each give lets one of the owner's holds go,
// and giving back everything (when the owner goes) lets the rest go, so that
// the owner never lifts a block another screen took.
class TouchHolds {
public:
    ~TouchHolds() { giveAll(); }
    void take();
    // False when the owner holds none.
    bool give();
    void giveAll();
    int count() const { return static_cast<int>(holds_.size()); }

private:
    std::vector<std::shared_ptr<CommonUtils::TouchHold>> holds_;
};

}  // namespace campaign
