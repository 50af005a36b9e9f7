/*
 * Drives the real login screen against a local server and reads back what the player would see.
 * SetUp prepares the server, language and server list; a test may then change the offer or the
 * list before boot() launches the game. From there the helpers look nodes up afresh in the running
 * scene, so they follow scene changes, and input goes in as taps on nodes. Time passes only while
 * a helper pumps frames, and pumpNoting() also gathers the status history in statusTexts_.
 */
#include "LoginFixture.h"

#include "engine/inspect/Inspect.h"
#include "host/InputScript.h"
#include "app/AppDelegate.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/WindowManager.h"
#include "support/PumpUntil.h"
#include "support/ZipFixtures.h"

namespace logintest {

std::string packageFolder() { return std::string(HOLLIN_TEST_DATA_DIR) + "/update/"; }

void LoginTest::SetUp() {
    EngineTest::SetUp();
    ASSERT_TRUE(server_.start(0));
    auto* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("UserLanguage", "en");
    settings->flush();
    // Needs the started server, whose base URL goes into the list, and the writable folder from
    // the base SetUp.
    writeServerList();
}

// The game goes down first, so the client never runs on after its server has stopped.
void LoginTest::TearDown() {
    EngineTest::TearDown();
    server_.stop();
}

void LoginTest::offer(int dataVersion, int imageVersion, std::map<std::string, std::string> packages) {
    server_.withState([&](devserver::GameState& s) {
        s.update.dataVersion = dataVersion;
        s.update.imageVersion = imageVersion;
        // A fixed figure, not derived from the packages passed in.
        s.update.size = 3 * 1024;
        s.update.packages = std::move(packages);
    });
}

std::map<std::string, std::string> LoginTest::samplePackages() {
    return {{"download/xml.zip", testsupport::infoZip(packageFolder() + "xml")},
            {"download/android/1.zip", testsupport::infoZip(packageFolder() + "android/1")},
            {"download/android/2.zip", testsupport::infoZip(packageFolder() + "android/2", "-0")},
            {"download/android/3.zip", testsupport::infoZip(packageFolder() + "android/3", "-D")}};
}

void LoginTest::writeServerList(const std::vector<std::string>& extraUrls) {
    // The local server is always number 1; one extra URL becomes "Realm 2". Paths are appended
    // directly, so each URL must end in a slash.
    std::vector<std::string> urls{server_.baseUrl()};
    urls.insert(urls.end(), extraUrls.begin(), extraUrls.end());
    std::string xml = "<servers>\n";
    for (size_t i = 0; i < urls.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        xml += "  <server server_id=\"" + n + "\" name=\"Realm " + n + "\" ip=\"ip" + n + "\" indexURL=\"" + urls[i] +
               "\" checkVerURL=\"" + urls[i] + "version?ver=\" downloadURL=\"" + urls[i] +
               "download/\" status=\"3\"/>\n";
    }
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + "Update/server.xml", xml + "</servers>\n"));
}

void LoginTest::boot() {
    rendererInit(1136, 640);
    // The common atlas set, the loading scene, then the logo's animation.
    ASSERT_TRUE(pumpNoting([&] { return (screen() && screen()->isChecked()) || !buttons().empty() || question(); }));
}

UpdateLayer* LoginTest::screen() {
    engine::Scene* running = director()->getRunningScene();
    return running ? dynamic_cast<UpdateLayer*>(engine::findByName(running, "UpdateLayer")) : nullptr;
}

std::string LoginTest::status() { return screen() ? screen()->getStatusLabel()->getString() : "<no screen>"; }

std::vector<std::string> LoginTest::buttons() {
    std::vector<std::string> names;
    if (!screen() || !screen()->getButtonMenu()) return names;
    for (engine::Node* item : screen()->getButtonMenu()->getChildren()) names.push_back(item->getName());
    return names;
}

bool LoginTest::shown(const std::string& path) {
    engine::Node* node = host::findNodeByPath(director()->getRunningScene(), path);
    return node && node->isVisibleInTree();
}

// True means the touch was sent, not that the node reacted: a layer above may still take it.
bool LoginTest::tap(const std::string& path) {
    engine::Node* node = host::findNodeByPath(director()->getRunningScene(), path);
    if (!node || !node->isVisibleInTree()) return false;
    host::tapNode(node);
    pump(1);
    return true;
}

bool LoginTest::pumpNoting(const std::function<bool()>& done, double seconds) {
    return testsupport::pumpUntil(
        [&] {
            const std::string now = status();
            // Only consecutive repeats are dropped: A, A, B, A is noted as A, B, A. Noting comes
            // before done(), so the text that ends the wait is included.
            if (statusTexts_.empty() || statusTexts_.back() != now) statusTexts_.push_back(now);
            return done();
        },
        seconds, 1.f / 30.f);
}

void LoginTest::settle() {
    // An answer can trigger a further request, hence several rounds. Wait results are ignored, so
    // a timeout here fails no test.
    for (int i = 0; i < 3; ++i) {
        testsupport::pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; });
        pump(10, 1.f / 30.f);
        // A resend waits for its pause on the frame clock.
        testsupport::pumpUntilResendsSent(5.0, 1.f / 30.f);
    }
}

engine::Node* LoginTest::question() {
    engine::Scene* running = WindowManager::runningScene();
    return running ? running->getChildByTag(UpdateLayer::kTagPopHelper) : nullptr;
}

void LoginTest::answerQuestion(bool ok) {
    engine::Node* dialog = question();
    ASSERT_NE(dialog, nullptr);
    engine::Node* button =
        engine::findByTag(dialog, ok ? CLayerConfirmationDialog::kTagOk : CLayerConfirmationDialog::kTagCancel);
    ASSERT_NE(button, nullptr);
    host::tapNode(button);
    pump(2);
}

}  // namespace logintest
