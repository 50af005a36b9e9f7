/*
 * Starts the shell afresh for each test and records what it plays and triggers. SetUp resets the
 * game, fixes the clock and starts the root scene; TearDown resets the game again. Effects and
 * music are read from the audio engine's call list, while triggers come from the journal, starting
 * at a remembered position. clearRecords moves both to a new starting point.
 */
#include "ScreensFixture.h"

#include "support/ShellScene.h"

#include <algorithm>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "shell/GameScene.h"
#include "shell/NewGameGuideManager.h"
#include "base/ResourceManager.h"
#include "shell/WindowManager.h"
#include "support/GameReset.h"
#include "support/Journal.h"
#include "support/ShellScene.h"

int RecordingWindow::built = 0;

engine::Layer* RecordingWindow::create(engine::Ref* argument, int priority) {
    return engine::make<RecordingWindow>([&](RecordingWindow* w) {
        // A window whose init fails is not counted, because built goes up only after init has
        // succeeded.
        if (!w->init()) return false;
        w->factoryPriority = priority;
        w->argument = argument;
        ++built;
        return true;
    });
}

namespace {

// "Audio/popup_window.wav" -> "popup_window".
std::string stem(const std::string& file) {
    // The directory goes first and the extension second, so a dot in a directory name cuts
    // nothing. For "Audio/popup_window.wav" the slash is at 5, the rest is "popup_window.wav", and
    // its dot at 12 leaves "popup_window".
    size_t slash = file.rfind('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

void ScreensTest::resetShell() { testsupport::resetGame(); }

void ScreensTest::SetUp() {
    EngineTest::SetUp();
    resetShell();
    // The counter is static and would otherwise carry over from the test before.
    RecordingWindow::built = 0;
    // The clock reads the member on each call, so a test can move time by assigning wallClock_.
    engine::platform::setWallClock([this] { return wallClock_; });
    startShell();
}

void ScreensTest::startShell() {
    testsupport::quietLoginScreen();
    CLanguage::Self()->initLanguageEngine();
    // The opening cartoons come with the game's assets; small stand-ins here.
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/screens/");
    CAudio::Self()->initAudio();
    director()->runWithScene(GameScene::getInstance());
    ResourceManager::getInstance()->loadSceneResource(GAME_SCENE_COMMON, {});
    // Starting the shell may itself play sounds or fire triggers, so the records begin after it.
    clearRecords();
}

void ScreensTest::TearDown() {
    resetShell();
    EngineTest::TearDown();
}

void ScreensTest::switchAndSettle(int scene) {
    WindowManager::Self()->switchTo(scene);
    pumpFor(1.5f);
}

void ScreensTest::tapNode(engine::Node* node) {
    ASSERT_NE(node, nullptr);
    // The centre is in the node's own coordinates and becomes a scene point only at the tap below.
    engine::Vec2 centre(node->getContentSize().width / 2, node->getContentSize().height / 2);
    // Menus are full-screen layers: tap their first item instead.
    if (auto* menu = dynamic_cast<engine::Menu*>(node)) {
        ASSERT_FALSE(menu->getChildren().empty());
        engine::Node* item = menu->getChildren().front();
        centre = engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2);
        node = item;
    }
    director()->getTouchDispatcher()->tap(node->convertToWorldSpace(centre));
}

int ScreensTest::count(const std::vector<std::string>& list, const std::string& name) const {
    return static_cast<int>(std::count(list.begin(), list.end(), name));
}

std::vector<std::string> ScreensTest::effects() const {
    std::vector<std::string> out;
    for (const auto& call : engine::SimpleAudioEngine::getInstance()->calls())
        if (call.method == "playEffect") out.push_back(stem(call.file));
    return out;
}

std::vector<std::string> ScreensTest::music() const {
    std::vector<std::string> out;
    for (const auto& call : engine::SimpleAudioEngine::getInstance()->calls()) {
        if (call.method == "playBackgroundMusic")
            out.push_back("play " + stem(call.file));
        else if (call.method == "stopBackgroundMusic")
            out.push_back("stop");
        else if (call.method == "pauseBackgroundMusic")
            out.push_back("pause");
        else if (call.method == "resumeBackgroundMusic")
            out.push_back("resume");
    }
    return out;
}

namespace {
// How the journal notes a trigger the tutorial was told of.
const std::string kTriggerEntry = "NewGameGuideManager::fireTrigger ";
}  // namespace

std::vector<std::string> ScreensTest::triggers() const {
    std::vector<std::string> all;
    for (const std::string& entry : testsupport::journal(kTriggerEntry))
        all.push_back(entry.substr(kTriggerEntry.size()));
    // A mark beyond the end means that the journal was emptied since it was taken, so everything
    // now in it is new. With a mark of 5 and 2 entries, both are returned; with 7 entries, the
    // last two are.
    size_t from = triggerMark_ <= all.size() ? triggerMark_ : 0;
    return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
}

void ScreensTest::clearRecords() {
    engine::SimpleAudioEngine::getInstance()->clearCalls();
    // The journal itself is left alone; only its present length is kept, and triggers() skips that
    // many entries.
    triggerMark_ = testsupport::journal(kTriggerEntry).size();
}
