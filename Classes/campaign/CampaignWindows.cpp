/*
 * Connects the campaign rules to the models and the window manager. sweepFacts copies the state of
 * a stage, the user and the configuration into one SweepFacts, so that the sweep rules can decide
 * without touching a model. The remaining helpers find a layer's window entry, show texts after a
 * language lookup, and build backdrops and buttons. TouchHolds keeps one entry for each block its
 * owner has taken.
 */
#include "campaign/CampaignWindows.h"

#include <algorithm>

#include "base/CLanguage.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "data/CBattle.h"
#include "data/CGlobalConfig.h"
#include "data/CVipLevelData.h"
#include "data/GameData.h"
#include "hub/CLayerVipPage.h"
#include "model/DB_User.h"
#include "model/PVEManager.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/DialogLayout.h"
#include "shell/WindowManager.h"

namespace campaign {

namespace {

// The unlock row of the sweep.
constexpr int kSweepUnlockRow = 4;

int configInt(const char* key) { return StringToInt(CGlobalConfig::Self()->getData(key)); }

std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }

}  // namespace

// The result is null for an id without a row, which sweepFacts checks before reading it.
const CBattle* battleRow(int battleId) { return GameData::BattleData()->getElementByID(battleId); }

int dailyEliteRuns() { return configInt("dailyEliteBattleCount"); }

int dailyPillageRuns() { return configInt("dailyPillageBattleCount"); }

int sweepOpenLevel() {
    const CSystemUnlock* row = GameData::SystemUnlockData()->getElementByID(kSweepUnlockRow);
    // Without the unlock row the level is 0, so the level check in decideSweep holds back no user
    // of level 0 or above.
    return row ? row->getOpenLevel() : 0;
}

bool vipAllowsRepeats(int vipLevel) {
    const CVipLevel* row = CVipLevelData::Self()->getElementByID(vipLevel);
    return row && row->getOpenElitePermission();
}

SweepFacts sweepFacts(int battleId, bool eliteTab) {
    SweepFacts facts;
    const CBattle* row = battleRow(battleId);
    const DB_User* user = DB_User::GetData();
    PVEManager* pve = PVEManager::Self();
    // Type 0 is none of the battle types, so a stage without a row counts as one that limits no
    // runs and costs no energy.
    facts.type = row ? row->getBattleType() : 0;
    facts.needEnergy = row ? row->getNeedEn() : 0;
    facts.level = user->getLevel();
    facts.sweepLevel = sweepOpenLevel();
    facts.medal = pve->isObtainCup(battleId);
    facts.eliteTab = eliteTab;
    facts.dailyElite = dailyEliteRuns();
    facts.runsToday = pve->getBattleRunCount(battleId);
    facts.dailyPillage = dailyPillageRuns();
    facts.pillageCount = user->getPillageBattleCount();
    facts.energy = user->getEnergy();
    facts.vipLevel = user->getVipLevel();
    // The function itself is stored, not an answer for one level, because lowestVipWithRepeats has
    // to ask about higher levels as well.
    facts.vipRepeats = vipAllowsRepeats;
    return facts;
}

bool isTopWindow(engine::Layer* layer) {
    WindowManager* windows = WindowManager::Self();
    // This looks at the current scene, while windowOf and isKeptWindow search the main scene
    // whichever scene is running.
    const auto& stack = windows->getWindowStack(windows->getCurrentScene());
    return !stack.empty() && stack.back()->getWindow() == layer;
}

const CWindow* windowOf(engine::Layer* layer) {
    for (const CWindow* window : WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN))
        if (window->getWindow() == layer) return window;
    return nullptr;
}

bool isKeptWindow(const CWindow* window) {
    const auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
    // A null entry, which windowOf gives for an unknown layer, counts as not kept.
    return window && std::find(stack.begin(), stack.end(), window) != stack.end();
}

void toast(const std::string& source) { WindowManager::Self()->alert(text(source)); }

void askForVip(int level) {
    // The order in the array is question, title, action. The level is filled in after the lookup,
    // because the source text with its %d is the key of the translation.
    auto* arguments = engine::Array::createWithObjects(
        {engine::String::create(formatText(text("是否提升VIP至%d级以开启连续扫荡"), level)),
         engine::String::create(text("扫荡失败")),
         engine::CallFunc::create([] { WindowManager::Self()->addWindow(CLayerVipPage::create, nullptr); })});
    WindowManager::Self()->addWindow(CLayerConfirmationDialog::create, arguments);
}

engine::Node* addBackdrop(engine::Layer* window) {
    engine::Sprite* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setName("background");
    background->setScale(1.44f);
    background->setPosition(dialoglayout::kDesignWidth / 2, dialoglayout::kDesignHeight / 2);
    window->addChild(background);
    // Added after the background, so it is drawn above it. Its origin is the centre of the design
    // area, which fits positions computed by inArea for an area of that size.
    engine::Node* content = engine::Node::create();
    content->setName("content");
    content->setPosition(dialoglayout::kDesignWidth / 2, dialoglayout::kDesignHeight / 2);
    window->addChild(content);
    return content;
}

CommonUtils::ButtonNode* button(const std::string& name, const std::string& normal, const std::string& pressed,
                                std::function<void()> onClick, int priority, const std::string& label) {
    CommonUtils::ButtonNode* node =
        CommonUtils::getButton(CommonUtils::loadSprite(normal), CommonUtils::loadSprite(pressed), std::move(onClick));
    // No button node means a null result, so callers check it before adding the button to a
    // parent.
    if (!node) return nullptr;
    node->setName(name);
    node->setPriority(priority);
    if (!label.empty()) {
        engine::Sprite* caption = CommonUtils::loadSprite(label);
        caption->setName("label");
        // Order 1 puts the caption above children added at the default order 0.
        node->addChild(caption, 1);
    }
    return node;
}

void TouchHolds::take() { holds_.push_back(CommonUtils::TouchHold::take()); }

bool TouchHolds::give() {
    if (holds_.empty()) return false;
    // The hold is released explicitly, since popping a shared pointer only drops this one
    // reference to it. The newest hold goes first.
    holds_.back()->release();
    holds_.pop_back();
    return true;
}

void TouchHolds::giveAll() {
    // Each successful give removes one entry, so the loop ends once the list is empty; calling it
    // again, as the destructor may, does nothing.
    while (give()) {}
}

}  // namespace campaign
