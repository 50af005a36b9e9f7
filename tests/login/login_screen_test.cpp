// The login and update screen's road from the logo to the profile request:
// what it shows for each outcome of the update, the start buttons, the guest
// and social-network starts, the bind check, the server choice, failures,
// and the way back after a logout.
#include <algorithm>

#include "LoginFixture.h"
#include "engine/inspect/Inspect.h"
#include "host/DesktopHost.h"
#include "host/HostActivity.h"
#include "host/InputScript.h"
#include "hub/CLayerNoticeBoard.h"
#include "login/ServerSelect.h"
#include "model/AssetsManager.h"
#include "model/DB_User.h"
#include "model/GameSave.h"
#include "model/PublishManager.h"
#include "app/AppDelegate.h"
#include "shell/BaseDialog.h"
#include "shell/CLayerConfirmationDialog.h"
#include "base/GameSceneName.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "support/Journal.h"
#include "support/PumpUntil.h"
#include "widgets/CommonUtils.h"

namespace logintest {
namespace {

using host::HostOutcome;

// Matches a whole entry, not a part of one: "Updating" would not be found in a list that holds
// "Updating 1% 1/3".
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Data version first, image version second, the same order as the arguments of offer(): once
// offer(1, 0) has been installed this returns (1, 0).
std::pair<int, int> records() {
    return {AssetsManager::getRecordDataVersion(), AssetsManager::getRecordImageVersion()};
}

// ---------------------------------------------------------------------------
// The update's outcomes.

TEST_F(LoginTest, WithNothingNewTheStartButtonsFadeInWithTheAnnouncement) {
    // Both offered versions equal the recorded ones, so there is nothing to download and the
    // screen goes straight on to the start buttons.
    offer(0, 0);
    boot();
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(buttons(), (std::vector<std::string>{"guest", "social"}));
    // The wait above ends as soon as the buttons exist, so the opacity is read at the start of the
    // fade. Any pumping in between would let it rise; after settle() below it is 255.
    EXPECT_EQ(screen()->getButtonMenu()->getOpacity(), 0) << "fading in: no progress bar was shown";
    EXPECT_TRUE(shown("UpdateLayer/server"));
    EXPECT_EQ(screen()->getProgressBar(), nullptr);
    auto checks = server_.requestsTo("version");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].query, "ver=0&platform=android");

    settle();
    // Looked up by name and then cast, so a node called "notice" of some other type fails the null
    // check as well.
    auto* board = dynamic_cast<CLayerNoticeBoard*>(engine::findByName(screen(), "notice"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getParagraphs(), std::vector<std::string>{"Welcome to Hollin"});
    EXPECT_EQ(screen()->getButtonMenu()->getOpacity(), 255);
    // The board's button takes it away.
    ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
    EXPECT_FALSE(shown("UpdateLayer/notice"));
}

TEST_F(LoginTest, ANewDataPackageIsFetchedWithoutAsking) {
    offer(1, 0, samplePackages());
    boot();
    // The mode and the progress bar are read before any pumping here, because the bar is gone
    // again by the time the start buttons appear.
    EXPECT_TRUE(screen()->isDataMode());
    ASSERT_NE(screen()->getProgressBar(), nullptr);
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    EXPECT_EQ(question(), nullptr) << "no question for the data package";
    EXPECT_EQ(status(), "Up to date");
    // This text is only passing: the label has moved on to "Up to date" by now, so it has to be
    // looked for among the texts collected along the way.
    EXPECT_TRUE(contains(statusTexts_, "Checking for updates"));
    EXPECT_EQ(buttons(), (std::vector<std::string>{"guest", "social"}));
    EXPECT_EQ(screen()->getButtonMenu()->getOpacity(), 255) << "no fade after a download";
    EXPECT_EQ(screen()->getProgressBar(), nullptr);
    EXPECT_EQ(records(), std::make_pair(1, 0));
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist("Data/t_notice.xml"));
    // The lookup by bare name must resolve to the copy below the writable directory's Update
    // folder, or a downloaded file would have no effect on the game.
    EXPECT_EQ(engine::FileUtils::getInstance()->fullPathForFilename("Language.xml"),
              writableDir_ + "Update/Language.xml")
        << "the package's files come first";
}

TEST_F(LoginTest, ImagePackagesWaitForThePlayerThenComeOneByOne) {
    // Image packages go by version number: from a record of 0 to an offer of 3 there are three to
    // fetch, 1.zip, 2.zip and 3.zip. The package count, the "1/3" label and the request checks
    // below all rest on this.
    offer(0, 3, samplePackages());
    boot();
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    EXPECT_EQ(status(), "An update is available");
    EXPECT_EQ(buttons(), std::vector<std::string>{"update"});
    ASSERT_NE(screen()->getChildByTag(UpdateLayer::kTagUpdateText), nullptr);
    EXPECT_TRUE(server_.requestsTo("download/android/1.zip").empty()) << "nothing before the player agrees";

    ASSERT_TRUE(tap("UpdateLayer/buttons/update"));
    ASSERT_TRUE(pumpNoting([&] { return question() != nullptr; }));
    EXPECT_EQ(screen()->getPackageCount(), 3);
    // No touch block may be left over while the question is up, since the player has to be able to
    // answer it.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    engine::Node* ok = engine::findByTag(question(), CLayerConfirmationDialog::kTagOk);
    ASSERT_NE(ok, nullptr);
    // Tapped directly, with no frames pumped before the next checks, so they see what the tap
    // itself leaves behind: the first package announced, the menu and the update text gone, the
    // bar in place.
    host::tapNode(ok);
    EXPECT_EQ(status(), "1/3");
    EXPECT_EQ(screen()->getButtonMenu(), nullptr);
    EXPECT_EQ(screen()->getChildByTag(UpdateLayer::kTagUpdateText), nullptr);
    ASSERT_NE(screen()->getProgressBar(), nullptr);
    // The tap has already removed the update button, so a list that is not empty here means that
    // the start buttons have arrived.
    ASSERT_TRUE(pumpNoting([&] { return question() == nullptr && !buttons().empty(); }));

    EXPECT_EQ(status(), "Update complete");
    EXPECT_EQ(buttons(), (std::vector<std::string>{"guest", "social"}));
    EXPECT_EQ(screen()->getButtonMenu()->getOpacity(), 255);
    EXPECT_EQ(records(), std::make_pair(0, 3));
    // One request each: no package is skipped or fetched twice, even though the recorded version
    // ends at 3 either way.
    for (const char* path : {"download/android/1.zip", "download/android/2.zip", "download/android/3.zip"})
        EXPECT_EQ(server_.requestsTo(path).size(), 1u) << path;
}

TEST_F(LoginTest, TheDataPackageComesFirstThenTheImagesAreOffered) {
    offer(1, 1, samplePackages());
    boot();
    // Waits for exactly the update button rather than for any button, so start buttons shown too
    // early would not satisfy it.
    ASSERT_TRUE(pumpNoting([&] { return buttons() == std::vector<std::string>{"update"}; }));
    // The data version is recorded as soon as its package is in; the image version stays at 0
    // until the player agrees.
    EXPECT_EQ(records(), std::make_pair(1, 0));
    EXPECT_EQ(screen()->getProgressBar(), nullptr) << "the bar goes while the player is asked";
    EXPECT_EQ(status(), "An update is available");
}

TEST_F(LoginTest, DecliningTheUpdateQuestionKeepsTheUpdateButton) {
    offer(0, 1, samplePackages());
    boot();
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    ASSERT_TRUE(tap("UpdateLayer/buttons/update"));
    ASSERT_TRUE(pumpNoting([&] { return question() != nullptr; }));
    answerQuestion(false);
    // A few frames for the question to go away, and for a download started by mistake to show up
    // in the requests.
    pump(5);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(buttons(), std::vector<std::string>{"update"});
    EXPECT_TRUE(server_.requestsTo("download/android/1.zip").empty());
}

// The status label as the updater reports, step by step: the screen waits at
// its question, so nothing but these calls reaches it.
TEST_F(LoginTest, TheStatusLabelFollowsTheUpdatersReports) {
    // Three packages on offer give the "/3" in the labels below.
    offer(0, 3, samplePackages());
    boot();
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    ASSERT_TRUE(tap("UpdateLayer/buttons/update"));
    UpdateLayer* s = screen();
    // Called directly instead of agreeing to the question, so the bar and its glow exist without a
    // download that would send reports of its own.
    s->showUpdateProgress();
    // The steps run in order on one screen, so each starts from the state the last one left. The
    // glow is hidden at 1 and 99 percent and visible at 45. The last step comes after onUnzip() on
    // purpose: a late 100 percent must not turn "Unpacking 1/3" back into an "Updating" text.
    struct Step {
        std::function<void()> report;
        const char* label;
        bool glow;
    } steps[] = {
        {[&] { s->onProgress(1); }, "Updating 1% 1/3", false},   {[&] { s->onProgress(45); }, "Updating 45% 1/3", true},
        {[&] { s->onProgress(99); }, "Updating 99% 1/3", false}, {[&] { s->onUnzip(); }, "Unpacking 1/3", false},
        {[&] { s->onProgress(100); }, "Unpacking 1/3", false},
    };
    for (const auto& step : steps) {
        step.report();
        EXPECT_EQ(status(), step.label);
        EXPECT_EQ(s->getProgressGlow()->isVisible(), step.glow) << step.label;
    }
    // The late report left the label alone but still moved the bar to its end.
    EXPECT_FLOAT_EQ(s->getProgressBar()->getPercentage(), 100.f);
    // The glow sits at the bar's filled edge; at 100 percent that is the full width of the bar.
    EXPECT_FLOAT_EQ(s->getProgressGlow()->getPositionX(), s->getProgressBar()->getContentSize().width);
}

TEST_F(LoginTest, InDataModeTheNumbersAreZero) {
    offer(1, 0);
    // The data package's download is answered with an error, so it cannot be installed while the
    // test makes the reports itself.
    server_.queueReply("download/xml.zip", devserver::ScriptedReply{"", 404});
    boot();
    ASSERT_TRUE(screen()->isDataMode());
    // The data package is not counted among the numbered image packages, so the current number and
    // the total both read 0 where an image update shows, for instance, "1/3".
    screen()->onProgress(45);
    EXPECT_EQ(status(), "Updating 45% 0/0");
    screen()->onUnzip();
    EXPECT_EQ(status(), "Unpacking 0/0");
}

TEST_F(LoginTest, AFailedCheckIsAskedAgainAndChecksAgain) {
    offer(0, 0);
    // A queued reply serves a single request: the first check gets the 500 and the repeated one
    // gets the server's normal answer.
    server_.queueReply("version", devserver::ScriptedReply{"", 500});
    boot();
    ASSERT_TRUE(pumpNoting([&] { return question() != nullptr; }));
    EXPECT_EQ(status(), "Connection failed");
    EXPECT_TRUE(buttons().empty());
    answerQuestion(true);
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    EXPECT_EQ(server_.requestsTo("version").size(), 2u);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"guest", "social"}));
}

TEST_F(LoginTest, AFailedDownloadIsAskedAgainAndDownloadsAgain) {
    offer(1, 0, samplePackages());
    // Only the first download fails. The retry picks up at the step that failed, which is why the
    // version check is counted once and the package twice.
    server_.queueReply("download/xml.zip", devserver::ScriptedReply{"", 404});
    boot();
    ASSERT_TRUE(pumpNoting([&] { return question() != nullptr; }));
    EXPECT_EQ(status(), "Connection failed");
    answerQuestion(true);
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    EXPECT_EQ(server_.requestsTo("version").size(), 1u) << "the check is not repeated";
    EXPECT_EQ(server_.requestsTo("download/xml.zip").size(), 2u);
    EXPECT_EQ(status(), "Up to date");
}

TEST_F(LoginTest, DecliningToTryAgainEndsTheGame) {
    server_.queueReply("version", devserver::ScriptedReply{"", 500});
    boot();
    ASSERT_TRUE(pumpNoting([&] { return question() != nullptr; }));
    answerQuestion(false);
    EXPECT_TRUE(director()->isEnded());
}

TEST_F(LoginTest, WithoutAServerNothingIsAsked) {
    // The server list has to be in place before the renderer is started, so this test writes it
    // first and starts the renderer itself instead of calling boot().
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + "Update/server.xml", "<servers/>"));
    rendererInit(1136, 640);
    ASSERT_TRUE(pumpNoting([&] { return status() == "Connection failed"; }));
    // The message is already up. This further second gives a question, buttons or a request time
    // to appear if they were going to, unlike the failed check, which does raise a question.
    pumpFor(1.f, 1.f / 30.f);
    EXPECT_TRUE(buttons().empty());
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(question(), nullptr);
}

TEST_F(LoginTest, ASocialNetworkLoginOnTheHostLeavesOnlyItsButton) {
    // Set before boot(), so the login is already known when the screen chooses its buttons.
    HostActivity::desktop()->setFacebookLoggedIn(true);
    boot();
    ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
    EXPECT_EQ(buttons(), std::vector<std::string>{"social"});
}

// ---------------------------------------------------------------------------
// Logins.

class StartedLoginTest : public LoginTest {
protected:
    // Brings each login test to the same point: start buttons fully faded in, announcement closed,
    // request log empty. The log is cleared last so that the counts in the tests cover only what
    // their own taps cause.
    void SetUp() override {
        LoginTest::SetUp();
        boot();
        ASSERT_TRUE(pumpNoting([&] { return !buttons().empty(); }));
        settle();
        ASSERT_TRUE(tap("UpdateLayer/notice/root/close"));
        server_.clearRequests();
    }
};

TEST_F(StartedLoginTest, TheGuestButtonCreatesTheAccountAndFetchesTheProfile) {
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    ASSERT_TRUE(pumpNoting([&] { return !server_.requestsTo("User/GetInfo").empty(); }));
    settle();
    // A guest start sends User/CreatUser twice and User/binddevice once; a social start, tested
    // further down, sends User/CreatUser once.
    EXPECT_EQ(server_.requestsTo("User/CreatUser").size(), 2u);
    EXPECT_EQ(server_.requestsTo("User/binddevice").size(), 1u);
    const std::string id = GameSave::getLoginID();
    ASSERT_FALSE(id.empty());
    // The saved login ID is text and the user data holds a number, so the number is converted
    // before the two are compared.
    EXPECT_EQ(std::to_string(DB_User::GetData()->getUserID()), id);
    EXPECT_TRUE(PublishManager::getInstance()->checkGuestData());
    EXPECT_EQ(testsupport::journal("GameManage::userDataAnalysis").size(), 1u);
}

TEST_F(StartedLoginTest, ARefusedGuestAccountSaysSoAndTheButtonsWorkAgain) {
    server_.queueReply("User/CreatUser", "0#3");
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    settle();
    EXPECT_EQ(status(), "Login failed");
    // The failed start has to release its touch block, or the second tap below could not reach the
    // button.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
    EXPECT_TRUE(server_.requestsTo("User/GetInfo").empty());
    // Trying again works.
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    ASSERT_TRUE(pumpNoting([&] { return !server_.requestsTo("User/GetInfo").empty(); }));
}

TEST_F(StartedLoginTest, ARefusedAccountAfterASocialLoginSaysSo) {
    // Different refusals with one result for the player. The last one, "1#", has nothing after the
    // separator and is still refused, although the stored guest data used further down also starts
    // with "1#".
    for (const char* reply : {"0#1", "3#", "1#"}) {
        server_.queueReply("User/CreatUser", reply);
        ASSERT_TRUE(tap("UpdateLayer/buttons/social")) << reply;
        settle();
        EXPECT_EQ(status(), "Login failed") << reply;
        EXPECT_TRUE(server_.requestsTo("User/GetInfo").empty()) << reply;
        EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0) << reply;
        // Cleared so that the next round cannot pass on the "Login failed" left by this one.
        screen()->getStatusLabel()->setString("");
        // "client too old" also shows the version dialog: it is put away.
        for (auto* dialog : engine::findAllOfType<BaseDialog>(WindowManager::Self()->getRunScene()))
            dialog->removeFromParent();
    }
    // Three rounds, three requests: a refusal is final until the player taps again.
    EXPECT_EQ(server_.requestsTo("User/CreatUser").size(), 3u) << "none is sent again";
}

struct SocialCase {
    const char* name;
    HostOutcome outcome;
    const char* message;  // the host's text shown on failure; "" on success
};

// Built on StartedLoginTest, so every case begins at the start buttons with an empty request log.
class SocialStartTest : public StartedLoginTest, public ::testing::WithParamInterface<SocialCase> {};

TEST_P(SocialStartTest, TheHostsAnswerDecides) {
    const SocialCase& c = GetParam();
    // Decides how the desktop host will answer the next social login, so it has to be set before
    // the tap.
    HostActivity::desktop()->config().socialLogin.outcome = c.outcome;
    ASSERT_TRUE(tap("UpdateLayer/buttons/social"));
    settle();
    auto dialogs = engine::findAllOfType<BaseDialog>(WindowManager::Self()->getRunScene());
    // An empty message marks the success case. It returns early, because everything after this
    // block describes a failed or cancelled login.
    if (!*c.message) {
        EXPECT_TRUE(dialogs.empty());
        auto creates = server_.requestsTo("User/CreatUser");
        ASSERT_EQ(creates.size(), 1u);
        EXPECT_EQ(creates[0].params.at("from"), "12");
        // The token handed over by the host must reach the server unchanged.
        EXPECT_EQ(creates[0].params.at("token"), "desktop-login-token");
        EXPECT_EQ(server_.requestsTo("User/GetInfo").size(), 1u);
        return;
    }
    EXPECT_EQ(status(), "Login failed");
    ASSERT_EQ(dialogs.size(), 1u);
    // The title is the same for a failure and a cancel; only the text below it tells them apart.
    EXPECT_EQ(dialogs[0]->getTitleLabel()->getString(), "Login failed");
    EXPECT_EQ(dialogs[0]->getTextLabel()->getString(), c.message);
    EXPECT_TRUE(server_.requestsTo("User/CreatUser").empty());
    dialogs[0]->clickOK();
    pumpFor(1.f, 1.f / 30.f);
    EXPECT_TRUE(engine::findAllOfType<BaseDialog>(WindowManager::Self()->getRunScene()).empty());
    EXPECT_EQ(buttons(), (std::vector<std::string>{"guest", "social"})) << "the start buttons stay";
}

// The name field gives each case its readable test name, so the names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(HostAnswers, SocialStartTest,
                         ::testing::Values(SocialCase{"Success", HostOutcome::Success, ""},
                                           SocialCase{"Failure", HostOutcome::Failure, "Login failed"},
                                           SocialCase{"Cancel", HostOutcome::Cancel, "Login cancelled"}),
                         testsupport::caseNames(&SocialCase::name));

TEST_F(StartedLoginTest, AGuestWhoAgreesToTheBindingLogsInWithTheSocialAccount) {
    // The server must know the same account that the stored guest data names below: user ID 555
    // with the password pw5.
    server_.withState([](devserver::GameState& s) {
        devserver::Account a;
        a.userId = "555";
        a.password = "pw5";
        s.accounts["555"] = a;
    });
    // Stored guest data is what leads to the binding question; without it, the social start in the
    // tests above goes straight to the account request.
    PublishManager::getInstance()->setGuestData("1#555#pw5");
    ASSERT_TRUE(tap("UpdateLayer/buttons/social"));
    settle();
    auto dialogs = engine::findAllOfType<BaseDialog>(WindowManager::Self()->getRunScene());
    ASSERT_EQ(dialogs.size(), 1u) << "no social account bound yet: the binding question";
    dialogs[0]->clickOK();
    pumpFor(1.f, 1.f / 30.f);
    settle();
    EXPECT_EQ(server_.requestsTo("User/bindingfacebookplayer").size(), 1u);
    EXPECT_EQ(server_.requestsTo("User/CreatUser").size(), 1u);
    EXPECT_EQ(server_.requestsTo("User/GetInfo").size(), 1u);
    // Once bound, the player no longer counts as a guest, so the stored guest data has to be gone.
    EXPECT_FALSE(PublishManager::getInstance()->checkGuestData());
}

TEST_F(StartedLoginTest, TheRequestsGoToTheServerChosenAtThatMoment) {
    devserver::Server other;
    ASSERT_TRUE(other.start(0));
    // The address is taken after the server has started. The dialog then lists two cells, the
    // second of them this added server.
    writeServerList({other.baseUrl()});
    // The list has changed on disk since the launch, so it is loaded again before the dialog is
    // opened.
    ServerManage::Self()->init();
    ServerManage::Self()->joinServer("ip1");
    ASSERT_TRUE(tap("UpdateLayer/server"));
    pump(5);
    auto cells = engine::findAllOfType<ServerCell>(WindowManager::Self()->getRunScene());
    ASSERT_EQ(cells.size(), 2u);
    host::tapNode(cells[1]);
    pump(5);
    EXPECT_EQ(ServerManage::Self()->getLastJoinServer()->indexURL, other.baseUrl());
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    // Waits on the second server's log; the check after it shows that the first one received no
    // account request.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !other.requestsTo("User/GetInfo").empty(); }));
    EXPECT_TRUE(server_.requestsTo("User/CreatUser").empty());
    settle();
    other.stop();
}

// ---------------------------------------------------------------------------
// Logout: the reset of the game brings the login screen back.

TEST_F(StartedLoginTest, ALogoutResetsTheGameAndTheLoadingSceneShowsANewLoginScreen) {
    UpdateLayer* first = screen();
    // Keeps the first screen alive through the reset. Without it the pointer comparison could be
    // fooled by a new screen at the same address, and first->isRunning() would read a destroyed
    // object.
    engine::RefPtr<UpdateLayer> held(first);
    ASSERT_TRUE(tap("UpdateLayer/buttons/guest"));
    ASSERT_TRUE(pumpNoting([&] { return !server_.requestsTo("User/GetInfo").empty(); }));
    settle();
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_MAIN) << "the game went on to the hub";
    // Drops the requests of the login, so the version check counted below can only come from the
    // new screen.
    server_.clearRequests();
    // The player opened chat before logging out.
    engine::UserDefault::getInstance()->setStringForKey("ChatEnabled", "Yes");
    PublishManager::getInstance()->logout();
    settle();
    EXPECT_EQ(testsupport::journal("GameManage::resetGame").size(), 1u);

    // The reset ends in the loading scene: a new screen, a new check, the start buttons.
    ASSERT_TRUE(pumpNoting([&] { return screen() && !buttons().empty(); }));
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING);
    EXPECT_NE(screen(), first);
    EXPECT_FALSE(first->isRunning());
    EXPECT_EQ(server_.requestsTo("version").size(), 1u);
    EXPECT_EQ(buttons(), (std::vector<std::string>{"guest", "social"}));
    // The value was set to "Yes" just before the logout, so "No" shows that it was written again
    // on the way back and is not simply left from the launch.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("ChatEnabled"), "No")
        << "chat stays off after a return to the login screen, as after the launch";
}

}  // namespace
}  // namespace logintest
