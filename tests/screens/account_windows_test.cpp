// The account window, the settings and the gift codes on a signed-in account
// of the local game server, by taps: what the account window shows, the
// switches the server hears of, the language choice that ends the game, and
// gift codes that are good, used or wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AccountFixture.h"
#include "base/CLanguage.h"
#include "data/CGlobalConfig.h"
#include "hub/CLayerAccount.h"
#include "model/DB_User.h"
#include "model/SystemSetup.h"
#include "shell/WindowManager.h"
#include "support/CaseNames.h"
#include "widgets/BattleBadges.h"
#include "widgets/CommonUtils.h"
#include "base/Singleton.h"

namespace {

// Adds the settings window and the gift code switch to the account fixture. The tests below work
// on a stack that grows from the hub to the account window, then the settings, then the gift code
// window, and each "back" or "cancel" takes one off.
class AccountWindowTest : public AccountTest {
protected:
    // Opens the settings over the account window.
    CLayerSystemSetup* openSettings() {
        // Null comes back when the account window did not open, when it has no "settings" node, or
        // when something other than the settings ends up on top. Callers check the pointer before
        // they use it.
        if (!dynamic_cast<CLayerAccountInfo*>(openAccount()) || !tap("settings")) return nullptr;
        pumpFor(0.2f);
        return dynamic_cast<CLayerSystemSetup*>(top());
    }
    // The game's configuration with "isGiftCodeOpen" set to `value`, or
    // without the key for "(absent)".
    void giftCodes(const std::string& value) {
        // Starts from the game's own configuration and changes a single row, so the other settings
        // stay as the game has them. The changed copy goes to the writable directory, and the
        // asset file is left as it is. Call this before enterHub, so that the hub and its windows
        // are built with the new value.
        std::ifstream in(std::string(HOLLIN_ASSET_DIR) + "/Data/globalConfig.xml");
        std::stringstream all;
        all << in.rdbuf();
        std::string replaced = all.str();
        // The row is matched as exact text, including its two leading spaces and the line break.
        // If the file does not hold it in this form, the copy is written unchanged.
        const std::string row = "  <row key=\"isGiftCodeOpen\" value=\"1\"/>\n";
        const size_t at = replaced.find(row);
        if (at != std::string::npos)
            replaced.replace(at, row.size(),
                             value == "(absent)" ? "" : "  <row key=\"isGiftCodeOpen\" value=\"" + value + "\"/>\n");
        std::ofstream(writableDir_ + "globalConfig.xml") << replaced;
        // Two caches stand between the new file and the game: the file lookups, and the
        // configuration object that was already read. Both are dropped so that the next use loads
        // the copy.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        hollin::SingletonRegistry::reset({hollin::ResetOrder::CGlobalConfig});
    }
};

TEST_F(AccountWindowTest, TheAccountWindowShowsTheProfileAndFollowsARename) {
    enterHub({{"name", "Aster"}, {"level", "3"}, {"exp", "35"}});
    auto* account = dynamic_cast<CLayerAccountInfo*>(openAccount());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(windows(), 2u);
    EXPECT_EQ(account->getRootNode()->getScale(), 1.f) << "grown to its size";
    EXPECT_EQ(labelText("name"), "Aster");
    DB_User* user = DB_User::GetData();
    // The upper figure is taken from the model, so the test holds whatever the level table says;
    // only the 35 is fixed by the login values.
    EXPECT_EQ(labelText("value1"), "35 / " + std::to_string(user->getNextLevelExp()));
    EXPECT_EQ(labelText("value3"), kUserId);
    EXPECT_EQ(labelText("value4"), "support@hollin.example");
    // The name changes in the model alone, with no request and no reopening, so the label can
    // follow only by being told of the change.
    user->setName("Bram");
    EXPECT_EQ(labelText("name"), "Bram") << "the profile change notification renames the label";
    ASSERT_TRUE(tap("back"));
    EXPECT_EQ(windows(), 1u);
}

TEST_F(AccountWindowTest, LogoutEndsTheSessionAndShowsTheLoginScreen) {
    enterHub({{"name", "Aster"}});
    ASSERT_NE(dynamic_cast<CLayerAccountInfo*>(openAccount()), nullptr);
    ASSERT_TRUE(tap("logout"));
    // Gives the scene switch time to finish before the scene and the emptied main stack are
    // checked.
    pumpFor(1.5f);
    EXPECT_EQ(WindowManager::Self()->getCurrentScene(), GAME_SCENE_LOADING) << "a guest's logout resets the game";
    EXPECT_TRUE(WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN).empty());
}

// The "info" parameter holds two flags, the first for switch 1 and the second for switch 4. From
// both on, tapping 1 gives "0,1", tapping 4 gives "0,0", and tapping 1 again gives "1,0". Switch 2
// is tapped in between and adds no request.
TEST_F(AccountWindowTest, SwitchesOneAndFourAreSentAsSetupAndEveryChangeIsKept) {
    enterHub({{"name", "Aster"}});
    CLayerSystemSetup* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    // This is a reference, so the size and entries read further down follow the windows as they
    // open and close.
    auto& stack = WindowManager::Self()->getWindowStack(GAME_SCENE_MAIN);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_FALSE(stack[1]->getWindow()->isVisible()) << "the account window is hidden underneath";
    for (int type = 0; type < 6; ++type) {
        RadioButtonNode* button = settings->getSwitch(static_cast<SYSTEMSETUPTYPE>(type));
        ASSERT_NE(button, nullptr) << type;
        EXPECT_TRUE(button->getSelect()) << type << ": every switch starts on";
    }

    ASSERT_TRUE(tap("switch1"));
    // Each request is awaited before the next tap, so the three values are sent one by one and
    // their order is certain.
    ASSERT_TRUE(waitForRequests("User/setup", 1));
    ASSERT_TRUE(tap("switch4"));
    ASSERT_TRUE(waitForRequests("User/setup", 2));
    ASSERT_TRUE(tap("switch2"));  // kept on the device only
    ASSERT_TRUE(tap("switch1"));
    ASSERT_TRUE(waitForRequests("User/setup", 3));
    // The extra half second lets a request wrongly sent for switch 2 show up as a fourth value.
    pumpFor(0.5f);
    EXPECT_EQ(sentParams("User/setup", "info"), (std::vector<std::string>{"0,1", "0,0", "1,0"}));
    EXPECT_EQ(serverProfile("switches"), "1,0");
    // Switches 2 and 4 were tapped once and end off. Switch 1 was tapped twice and is on again, as
    // the first flag on the server shows.
    EXPECT_FALSE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_GETENERGY));
    EXPECT_FALSE(SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_INFORMATION));

    ASSERT_TRUE(tap("back"));
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_TRUE(stack[1]->getWindow()->isVisible()) << "going back shows the account window again";
}

// One setting of the configuration key and whether the button is then there. The value also gives
// the case its name in the test listing.
struct GiftButtonCase {
    const char* value;
    bool shown;
};

class GiftButtonTest : public AccountWindowTest, public ::testing::WithParamInterface<GiftButtonCase> {};

TEST_P(GiftButtonTest, TheGiftCodeButtonExistsOnlyWhenOpened) {
    // The configuration has to be in place before the login, because the settings window is built
    // from it later on.
    giftCodes(GetParam().value);
    enterHub({{"name", "Aster"}});
    CLayerSystemSetup* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(engine::findByName(settings, "giftCode") != nullptr, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Config, GiftButtonTest,
                         ::testing::Values(GiftButtonCase{"1", true}, GiftButtonCase{"0", false},
                                           GiftButtonCase{"(absent)", false}),
                         testsupport::caseNames(&GiftButtonCase::value));

struct LanguageCase {
    const char* tapped;
    const char* stored;
    const char* toast;
};

class LanguageChoiceTest : public AccountWindowTest, public ::testing::WithParamInterface<LanguageCase> {};

// The choice has three effects at different times: the stored code and the toast are there right
// after the tap, while the end of the game comes later.
TEST_P(LanguageChoiceTest, IsStoredToldAsWrittenAndEndsTheGameASecondLater) {
    const LanguageCase& c = GetParam();
    enterHub({{"name", "Aster"}});
    CLayerSystemSetup* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(tap(c.tapped));
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("UserLanguage", ""), c.stored);
    EXPECT_EQ(takeToasts(), std::vector<std::string>{c.toast});
    // The two waits bracket the delay: about 0.9 s after the tap the director still runs, and at
    // about 1.1 s it has ended.
    pumpFor(0.9f);
    EXPECT_FALSE(director()->isEnded());
    pumpFor(0.2f);
    EXPECT_TRUE(director()->isEnded()) << "the application closes";
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageChoiceTest,
                         ::testing::Values(LanguageCase{"language_en", "en", CLayerSystemSetup::kEnglishToast},
                                           LanguageCase{"language_zh", "zh", CLayerSystemSetup::kChineseToast}),
                         testsupport::caseNames(&LanguageCase::stored));

// Both languages are tried within one test and one login. The language engine is started again
// after each stored code, and the settings window is opened anew so that its labels are coloured
// for the new choice.
TEST_F(AccountWindowTest, TheLanguageInUseIsRed) {
    for (const char* code : {"en", "zh"}) {
        engine::UserDefault::getInstance()->setStringForKey("UserLanguage", code);
        CLanguage::Self()->initLanguageEngine();
        engine::FileUtils::getInstance()->addSearchPath(writableDir_, true);
        // Only the first pass finds an empty stack and logs in. The two "back" taps at the end of
        // a pass close the settings and the account window, which leaves the hub for the next
        // pass.
        if (windows() == 0) enterHub({{"name", "Aster"}});
        CLayerSystemSetup* settings = openSettings();
        ASSERT_NE(settings, nullptr);
        const engine::Color3B red(255, 0, 0), white(255, 255, 255);
        auto colour = [&](const char* name) {
            return static_cast<engine::LabelTTF*>(engine::findByName(settings, name))->getColor();
        };
        const bool english = std::string(code) == "en";
        EXPECT_EQ(colour("english"), english ? red : white) << code;
        EXPECT_EQ(colour("chinese"), english ? white : red) << code;
        ASSERT_TRUE(tap("back"));
        ASSERT_TRUE(tap("back"));
    }
}

// ---------------------------------------------------------------- gift codes

class GiftCodeTest : public AccountWindowTest {
protected:
    void SetUp() override {
        AccountWindowTest::SetUp();
        // The codes are put on the server before the login. The second one is full of characters
        // that have a meaning in a form body or an address, for the test of the request's
        // encoding.
        server_.withState([](devserver::GameState& s) {
            s.giftCodes["HOLLIN-2026"].items = "80,50$10,1000";
            s.giftCodes["A&B=C%D#E+F"].items = "80,5";
        });
        enterHub({{"name", "Aster"}});
    }
    CLayerInputRedemptionCode* openGiftCode() {
        if (!openSettings() || !tap("giftCode")) return nullptr;
        return dynamic_cast<CLayerInputRedemptionCode*>(top());
    }
    // Types the code and confirms it; the toasts it brought.
    std::vector<std::string> redeem(const std::string& code) {
        // The order matters: settle waits until the answer is in, the extra frame lets its outcome
        // reach the scene, and only then are the toasts collected. Taking them also empties the
        // scene, so each call returns just its own.
        type(code);
        EXPECT_TRUE(tap("confirm"));
        EXPECT_TRUE(settle());
        pump(1);
        return takeToasts();
    }
    std::vector<std::string> mailItems() {
        std::vector<std::string> out;
        // Reads the mailbox on the server, so it shows what a code really brought and not what the
        // client displays.
        server_.withState([&](devserver::GameState& s) {
            for (const auto& mail : s.social.mailboxes[kUserId]) out.push_back(mail.items);
        });
        return out;
    }
};

// Four attempts on one account, in an order that matters: an empty code, an unknown one, a good
// one, and the same good one again, which is used up by then. The empty code brings the same toast
// as the unknown one, so only the request list tells them apart.
TEST_F(GiftCodeTest, AGoodCodeDropsItsMailAndClosesAUsedOrWrongOneIsTold) {
    CLayerInputRedemptionCode* gift = openGiftCode();
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(redeem(""), std::vector<std::string>{text("兑换码错误")}) << "an empty code";
    EXPECT_TRUE(server_.requestsTo("User/addgift").empty()) << "an empty code is not sent";

    EXPECT_EQ(redeem("NOT-A-CODE"), std::vector<std::string>{text("兑换码错误")});
    EXPECT_EQ(top(), gift) << "a wrong code leaves the window open";

    EXPECT_EQ(redeem("HOLLIN-2026"), std::vector<std::string>{text("兑换成功，请到邮箱确认")});
    EXPECT_NE(dynamic_cast<CLayerSystemSetup*>(top()), nullptr) << "success closes the window";
    EXPECT_EQ(mailItems(), std::vector<std::string>{"80,50$10,1000"});

    // The success closed the gift code window and left the settings on top, so its button can be
    // tapped directly. The old pointer is replaced by the new window.
    ASSERT_TRUE(tap("giftCode"));
    gift = dynamic_cast<CLayerInputRedemptionCode*>(top());
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(redeem("HOLLIN-2026"), std::vector<std::string>{text("兑换码已经被使用")});
    EXPECT_EQ(top(), gift) << "a used code leaves the window open";
    EXPECT_EQ(mailItems().size(), 1u);
    // Every touch block set up during the four attempts has been lifted again.
    EXPECT_EQ(CommonUtils::getTouchBlockCount(), 0);
}

// The code has to be encoded in the body: sent raw, its "&" would end the value after "A". The
// server must read back the same text, and the mail shows that it matched the stored code.
TEST_F(GiftCodeTest, TheCodeIsTheKeyOfItsRequestWithItsSeparatorsKept) {
    ASSERT_NE(openGiftCode(), nullptr);
    EXPECT_EQ(redeem("A&B=C%D#E+F"), std::vector<std::string>{text("兑换成功，请到邮箱确认")});
    auto sent = server_.requestsTo("User/addgift");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.at("key"), "A&B=C%D#E+F");
    size_t keys = 0;
    // Counts "key=" in the raw body, because the parsed parameters hold one value per name and
    // could hide a second one. The search goes on one character after each hit.
    for (size_t at = sent[0].rawBody.find("key="); at != std::string::npos; at = sent[0].rawBody.find("key=", at + 1))
        ++keys;
    EXPECT_EQ(keys, 1u) << "no time key beside the code: " << sent[0].rawBody;
    EXPECT_EQ(mailItems(), std::vector<std::string>{"80,5"});
}

TEST_F(GiftCodeTest, TheBoxTakesSixteenCharacters) {
    CLayerInputRedemptionCode* gift = openGiftCode();
    ASSERT_NE(gift, nullptr);
    engine::EditBox* box = gift->getEditBox();
    // The box is used directly and not through type(), since type() ends the editing and the code
    // has to be right while the player is still typing.
    box->beginEditing();
    // Seventeen letters, A to Q; the Q is the one that must not arrive.
    box->typeText("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(gift->getCode(), "ABCDEFGHIJKLMNOP") << "every change becomes the code; a seventeenth is not typed";
    ASSERT_TRUE(tap("cancel"));
    EXPECT_NE(dynamic_cast<CLayerSystemSetup*>(top()), nullptr);
}

}  // namespace
