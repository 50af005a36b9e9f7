/*
 * Drives the account windows through the window stack of the main scene. The front entry of that
 * stack is taken as the hub and the back entry as the top window, which is where taps, typing and
 * label reads go. enterHub has to run before openAccount, because openAccount reads the front
 * entry to find the hub.
 */
#include "AccountFixture.h"

#include <fstream>

#include "hub/MainPage.h"
#include "shell/WindowManager.h"
#include "support/Taps.h"
#include "widgets/UserInfoPanel.h"

void AccountTest::SetUp() {
    FlowTest::SetUp();
    // No guide runs over the windows.
    std::ofstream(writableDir_ + "t_gameGuide.xml") << "<root/>";
    // Drops cached file lookups so that the guide file just written is the one found.
    engine::FileUtils::getInstance()->purgeCachedEntries();
}

void AccountTest::enterHub(const std::map<std::string, std::string>& values) {
    ASSERT_TRUE(login(values));
    enterMainScene();
    ASSERT_EQ(windows(), 1u) << "the hub";
    gems_ = UserInfoPanelRMB::create();
    gems_->setName("topBarGems");
    top()->addChild(gems_);
    // Login and scene entry send requests and can raise toasts; both records are emptied here so
    // that a test sees just what its own taps cause.
    server_.clearRequests();
    takeToasts();
}

engine::Layer* AccountTest::openAccount() {
    auto* hub = dynamic_cast<MainPage*>(WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).front()->getWindow());
    if (!hub) return nullptr;
    hub->accountInfo();
    pumpFor(0.3f);  // the window has grown
    return top();
}

engine::Layer* AccountTest::top() {
    auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
    return stack.empty() ? nullptr : stack.back()->getWindow();
}

size_t AccountTest::windows() { return WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).size(); }

bool AccountTest::tap(const std::string& name) {
    engine::Layer* layer = top();
    if (!layer || !testsupport::tapNamed(layer, name)) return false;
    pump(1);
    return true;
}

void AccountTest::type(const std::string& text) {
    auto* box = top() ? dynamic_cast<engine::EditBox*>(engine::findByName(top(), "editBox")) : nullptr;
    ASSERT_NE(box, nullptr);
    // Deletes run inside an editing session until the box is empty, so the new text replaces the
    // old.
    box->beginEditing();
    while (!box->getText().empty()) box->deleteBackward();
    box->typeText(text);
    box->endEditing();
}

std::string AccountTest::labelText(const std::string& name) {
    auto* label = top() ? dynamic_cast<engine::LabelTTF*>(engine::findByName(top(), name)) : nullptr;
    return label ? label->getString() : "(none)";
}
