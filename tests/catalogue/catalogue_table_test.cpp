// The request catalogue, method by method, end to end through the request
// layer and the real HTTP client against the local game server: the path and
// parameters each method sends, and what it does with a success, a refusal
// and a failure (an HTTP 500, or another status where the method treats 500
// specially). A failure that is resent is answered with the success reply the
// second time, so its row shows the success events after its own.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "CatalogueFixture.h"
#include "support/CaseNames.h"

namespace cataloguetest {
namespace {

// The leading "1" marks success. Six numbers follow because SKILL_TRAIN ignores a reply with fewer
// fields; the other rows just pass them on. As a payload this reads "7#8#9#10#11#12".
const char* const kOkReply = "1#7#8#9#10#11#12";
// Code 1 with a trailing field, so that a row shows whether a method passes on the whole payload,
// "1#no", or only the code, as in "skillErr 1".
const char* const kRefusedReply = "0#1#no";

// One catalogue call with the request it must send and the events that follow each of three
// outcomes. An empty event list is an expectation too: the outcome must leave no trace in events.
struct Row {
    const char* name;
    std::function<void(CWeb*)> call;
    // Used to queue the replies, to find the requests and to look up the route, so this one
    // spelling has to fit all three.
    const char* path;
    // Compared as a whole map after decoding, so an extra parameter fails the row just as a
    // missing one does. The account prefix and the key are taken out beforehand and do not belong
    // here.
    std::map<std::string, std::string> params;
    // Events; "$P" and "$R" stand for the payload and the raw reply.
    std::vector<std::string> onOk;
    std::vector<std::string> onRefused;
    // The failed answer has an empty body, so both placeholders become empty text. That is why the
    // "battle 17 4 " entry ends in a space.
    std::vector<std::string> onFailure;  // before the resend, if any
    // When true, the test expects two requests and adds the success events after the failure's
    // own; when false, it expects exactly one request.
    bool failureResent = true;
    // resetChallenge needs two rows because of this: a 500 ends in a toast without a resend, while
    // a 404 is resent like other failures.
    int failureStatus = 500;
};

// Lets gtest print the row's name in its messages instead of the raw bytes of the struct. It must
// stay in Row's namespace to be found.
std::ostream& operator<<(std::ostream& os, const Row& row) { return os << row.name; }

// The table is built on the first call and shared after that, so the suite's instantiation and the
// coverage test read the same rows whatever the order of static initialisation.
const std::vector<Row>& rows() {
    // Rows that leave out the last two members get the defaults, a resend and status 500. Two
    // methods may share a path: strategySelect and friendAttack both send to "user/Sp" and differ
    // in their parameters. To add a method, give it a row here, list any new bus id or
    // notification in the fixture, and make sure the server has a route for its path.
    static const std::vector<Row> table = {
        // Account and profile.
        {"CreatUser",
         [](CWeb* w) { w->CreatUser(); },
         "User/CreatUser",
         {{"from", "9"}, {"token", "tok"}, {"platform", "android"}, {"DeviceUniqueId", "dev-1"}, {"idfa", "af-1"}},
         {"userKey $R", "initUserData", "userDataAnalysis"},
         // Touches are blocked from the send to the final answer and then
         // released once: no release beyond the request's own block.
         {},
         {}},
        {"GetInfo",
         [](CWeb* w) { w->GetInfo(); },
         "User/GetInfo",
         {{"DeviceUniqueId", "dev-1"}},
         {"note GetInfoSuccess $P"},
         {},
         {}},
        {"GetBattle",
         [](CWeb* w) { w->GetBattle(); },
         "User/GetBattle",
         {},
         {"note GetBattle $R"},
         {"note GetBattle $R"},
         {}},
        {"UpdateTutorial",
         [](CWeb* w) { w->UpdateTutorial("1,3,5"); },
         "user/UpdateTutorial",
         {{"text", "1,3,5"}},
         {},
         {},
         {}},
        // Economy.
        {"Levy", [](CWeb* w) { w->Levy(); }, "User/Levy", {}, {"bus 11 $R", "note WEBDATA_LEVY_SUCCESS $R"}, {}, {}},
        {"RaiseEnergy",
         [](CWeb* w) { w->RaiseEnergy(); },
         "User/BuyEn",
         {},
         {"bus 13 $R"},
         {"toast 满能量", "toast $P"},
         {}},
        {"getBonusEnergy",
         [](CWeb* w) { w->getBonusEnergy(); },
         "user/GetEn",
         {},
         {"note WEBDATA_GET_BONUS_ENERGY_SUCCESS $R"},
         {"note WEBDATA_GET_BONUS_ENERGY_ERROR $R"},
         {}},
        {"recharge",
         [](CWeb* w) { w->recharge("r-4", "order=4&sig=x"); },
         "User/AddGold",
         {{"data", "order=4&sig=x"}},
         {"bus 84 $R"},
         {"bus 85 $R", "note recharge_error_message [r-4|$R]"},
         {"resumeChargeTouch"}},
        {"buyMonthlyCard",
         [](CWeb* w) { w->buyMonthlyCard(); },
         "user/buycard",
         {},
         {"bus 86 $P"},
         {"bus 87 $P"},
         {"resumeTouch"}},
        {"turnGoldToCash",
         [](CWeb* w) { w->turnGoldToCash(3); },
         "user/GoldToCash",
         {{"count", "3"}},
         {"note GoldToCashSucess $P"},
         {"note GoldToCashError $P"},
         {}},
        {"changeName",
         [](CWeb* w) { w->changeName("Lord & Co=1%#"); },
         "user/SetName",
         {{"name", "Lord & Co=1%#"}},
         {"note SetNameSucess $P"},
         {"note SetNameError $P"},
         {}},
        // Social.
        {"RefashFirend", [](CWeb* w) { w->RefashFirend(); }, "User/RefashFirend", {}, {"bus 72 $P"}, {}, {}},
        {"updateFriend", [](CWeb* w) { w->updateFriend(); }, "User/getfirned", {}, {"bus 73 $P"}, {}, {}},
        {"SendFriend", [](CWeb* w) { w->SendFriend(42); }, "User/SendFriend", {{"id", "42"}}, {"bus 31 $R"}, {}, {}},
        {"addFriend",
         [](CWeb* w) { w->addFriend(43); },
         "User/addFriend",
         {{"id", "43"}},
         {"bus 39 $R"},
         {"bus 40 $P"},
         // Only resent: the invitation's lock is released by the answer that finally comes.
         {}},
        {"deleteFriend", [](CWeb* w) { w->deleteFriend(44); }, "User/DelFriend", {{"id", "44"}}, {"bus 33 $R"}, {}, {}},
        {"searchFriend",
         [](CWeb* w) { w->searchFriend("Zhao Yun"); },
         "User/SearchFriend",
         {{"str", "Zhao Yun"}},
         {"bus 35 $P"},
         {"bus 36 $P"},
         {}},
        {"GetPlayerInfo",
         [](CWeb* w) {
             // The caller supplies the parameter map itself, and the comma inside the value must
             // arrive as part of one parameter.
             w->GetPlayerInfo({{"id", "7,8"}});
         },
         "User/GetPlayerInfo",
         {{"id", "7,8"}},
         {"bus 70 $P"},
         {"bus 71 $R"},
         {}},
        {"SendMail",
         [](CWeb* w) { w->SendMail("hi", "", 45); },
         "User/SendMail",
         {{"text", "hi"}, {"name", ""}, {"to", "45"}},
         {"bus 41 $R"},
         {},
         {}},
        {"GetMail",
         [](CWeb* w) { w->GetMail("1700000000"); },
         "User/GetMail",
         {{"time", "1700000000"}},
         {"bus 75 $P"},
         {"bus 0 $P"},
         {}},
        {"DelMail", [](CWeb* w) { w->DelMail(46); }, "User/DelMail", {{"id", "46"}}, {"bus 76 $R"}, {"bus 0 $R"}, {}},
        {"GetSystemRewardMail",
         [](CWeb* w) { w->GetSystemRewardMail(47); },
         "User/get_mail_item",
         {{"id", "47"}},
         {"bus 77 $P"},
         {"bus 0 $P", "bus 78 $P"},
         {}},
        // Legions, generals and loadout.
        {"EditBattleArray",
         [](CWeb* w) {
             // The commas and the "$" must survive the encoding of the request. "$5" is not a
             // placeholder, since substitution is applied to events and not to parameters.
             w->EditBattleArray({{"id", "1"}, {"info", "1,2,3,4$5,6,7,8"}});
         },
         "User/EditBattleArray",
         {{"id", "1"}, {"info", "1,2,3,4$5,6,7,8"}},
         {"bus 7 $R"},
         {"bus 8 $R"},
         {}},
        {"ChangeBattleArray",
         [](CWeb* w) { w->ChangeBattleArray(2); },
         "User/ChangeBattleArray",
         {{"id", "2"}},
         {"note ChangeBattleArray $P", "bus 5 $P"},
         {},
         {}},
        {"Exchange",
         [](CWeb* w) {
             w->Exchange({{"id", "48"}, {"count", "2"}});
         },
         "User/Exchange",
         {{"id", "48"}, {"count", "2"}},
         {"bus 27 $P"},
         {"bus 28 $P"},
         {}},
        {"generalRarityUp",
         [](CWeb* w) { w->generalRarityUp(49); },
         "user/GeneralRarityUp",
         {{"id", "49"}},
         {"bus 104 $R"},
         {"bus 105 $R"},
         {}},
        {"changeCounselor",
         [](CWeb* w) { w->changeCounselor(50); },
         "user/ChangeStaff",
         {{"id", "50"}},
         {"bus 109 $R"},
         {"bus 110 $R"},
         {}},
        {"changeStrategy",
         [](CWeb* w) {
             // The numbers are joined with commas and the zero keeps its place, giving "51,0,53";
             // dropping it would shift the entry after it.
             w->changeStrategy(50, {51, 0, 53});
         },
         "user/EditStaff",
         {{"id", "50"}, {"list", "51,0,53"}},
         {"bus 111 $R"},
         {"bus 112 $R"},
         {}},
        {"SKILL_TRAIN",
         [](CWeb* w) { w->SKILL_TRAIN(7, 12, 11, 8); },
         "user/skilllevelup",
         {{"id", "7"}, {"itemid", "12"}, {"count", "11"}, {"index", "8"}},
         {"skill 7,8,9,10,11,12", "removeItem 12,11", "note SkillLevelChange 8"},
         {"skillErr 1"},
         {}},
        {"generalAllEquipPutOn",
         [](CWeb* w) { w->generalAllEquipPutOn(54, "3,0#4,1"); },
         "user/equip_all",
         {{"id", "54"}, {"list", "3,0#4,1"}},
         {"bus 108 $P"},
         {"bus 107 $R"},
         {}},
        // Battles.
        {"createChallengeBattle_Pve",
         [](CWeb* w) { w->createChallengeBattle_Pve(55); },
         "User/CreateChallengeBattle_Pve",
         {{"id", "55"}},
         {"battle 17 0 $R"},
         {"battle 17 9 $R"},
         {"battle 17 4 "},
         false},
        {"Battle_MopUp",
         [](CWeb* w) { w->Battle_MopUp(56, 10); },
         "User/MopUp",
         {{"id", "56"}, {"count", "10"}},
         {"note WEBDATA_MopUp_SUCCESS $R"},
         {"toast 未完成", "toast $P"},
         {}},
        {"strategySelect",
         [](CWeb* w) { w->strategySelect(57, "1,2", 2); },
         "user/Sp",
         {{"itemid", "57"}, {"list", "1,2"}, {"num", "2"}},
         {"note WEBDATA_STRATEGY_USE_SUCCESS $R"},
         {"note WEBDATA_STRATEGY_USE_ERROR $R"},
         {}},  // the answer to the resend lifts the sender's lock
        {"endWait",
         [](CWeb* w) {
             // An empty list still sends its parameter, with an empty value, so "change_list" has
             // to appear in the expected map.
             w->endWait(std::vector<int>{0, 3}, std::vector<int>{});
         },
         "user/end_wait",
         {{"index_list", "0,3"}, {"change_list", ""}},
         {"note WEB_SelectedPoker_success $P"},
         {"resumeTouch"},
         {}},
        {"friendAttack",
         [](CWeb* w) { w->friendAttack(58, 2, 100002); },
         "user/Sp",
         {{"itemid", "58"}, {"enemy", "2"}, {"friend", "100002"}},
         {"note WEB_friendAttack_success $R"},
         {"toast 已经使用过该计策", "goBack", "resumeTouch"},
         {}},
        // Campaign, challenge and events.
        {"getCurEventInfo", [](CWeb* w) { w->getCurEventInfo(); }, "user/GetActivity", {}, {"bus 101 $R"}, {}, {}},
        {"getCurEventMyRank",
         [](CWeb* w) { w->getCurEventMyRank(); },
         "user/getuserranknum",
         {},
         {"note WEBDATA_GET_CURRENT_EVENT_MY_RANK $P", "bus 102 $P"},
         {"bus 100 $P"},
         {}},
        {"getCurEventRankList", [](CWeb* w) { w->getCurEventRankList(); }, "user/getrank", {}, {"bus 103 $P"}, {}, {}},
        {"resetChallenge",
         [](CWeb* w) { w->resetChallenge(); },
         "user/Createchallenge",
         {},
         {"note ResetChallenge $R"},
         {},
         {"toast 服务器错误"},
         false},
        {"resetChallenge_notFound",
         [](CWeb* w) { w->resetChallenge(); },
         "user/Createchallenge",
         {},
         {"note ResetChallenge $R"},
         {},
         {},
         true,
         404},
        {"getChallengeInfo",
         [](CWeb* w) { w->getChallengeInfo(); },
         "user/Getchallenge",
         {},
         {"note GetChallengeInfo $P"},
         {},
         {}},
    };
    return table;
}

// Fills in the placeholders for one reply. With "0#1#no", "toast $P" becomes "toast 1#no" and "bus
// 85 $R" becomes "bus 85 0#1#no".
std::vector<std::string> substitute(const std::vector<std::string>& events, const std::string& reply) {
    // Drops the status digit and its "#". The length test also covers the empty reply of a
    // failure, where substr(2) would throw.
    std::string payload = reply.size() > 2 ? reply.substr(2) : "";
    std::vector<std::string> out;
    // Taken by value, because the text is edited in place while the table's own strings must stay
    // as they are.
    for (std::string e : events) {
        for (auto [token, value] : {std::pair<std::string, std::string>{"$P", payload}, {"$R", reply}}) {
            // The search goes on behind the inserted value, so a value that contained the token
            // could not make this loop forever. With an empty value it continues at the same spot,
            // where the token is already gone.
            for (size_t at = e.find(token); at != std::string::npos; at = e.find(token, at + value.size()))
                e.replace(at, token.size(), value);
        }
        out.push_back(e);
    }
    return out;
}

// Each row becomes a test of its own with a fresh fixture and server; the three outcomes of a row
// then run one after the other on that same server.
class CatalogueTable : public CatalogueFixture, public ::testing::WithParamInterface<Row> {
protected:
    // Runs the row's call against the queued replies and checks what it did.
    void expectOutcome(const char* outcome, const std::vector<devserver::ScriptedReply>& replies,
                       const std::vector<std::string>& expected, size_t requests) {
        const Row& row = GetParam();
        SCOPED_TRACE(outcome);
        // Removes what an earlier outcome left behind, since a stale reply would be served to this
        // run and an old request would be counted in it.
        server.clearScriptedReplies();
        server.clearRequests();
        events.clear();
        for (const auto& r : replies) server.queueReply(row.path, r);
        row.call(CWeb::Request());
        ASSERT_TRUE(waitForAnswers(row.path, requests));
        // The wait can end as soon as enough requests were seen and none is pending. Two more
        // frames give an extra event or request a chance to show up before the exact checks.
        pump(2);
        EXPECT_EQ(events, expected);
        auto seen = server.requestsTo(row.path);
        ASSERT_EQ(seen.size(), requests);
        // A resent request must meet the same checks as the first, so each one is examined.
        for (const auto& request : seen) {
            EXPECT_EQ(callerParams(request), row.params);
            // callerParams() removes these two from the comparison above, so they are checked
            // here.
            EXPECT_EQ(request.params.at("userid"), kUserId);
            EXPECT_FALSE(request.params.at("key").empty());
        }
        // Two requests are expected only in the failure run of a row that is resent.
        if (requests == 2) {
            EXPECT_EQ(seen[0].params.at("key"), seen[1].params.at("key")) << "a resend keeps its key";
        }
    }
};

// The three runs differ in the queued replies and in the number of requests. A fatal failure
// inside expectOutcome() ends that run only, so the remaining outcomes are still tried.
TEST_P(CatalogueTable, AnswersTravelAsTheCatalogueFixes) {
    const Row& row = GetParam();
    expectOutcome("success", {{kOkReply}}, substitute(row.onOk, kOkReply), 1);
    expectOutcome("refusal", {{kRefusedReply}}, substitute(row.onRefused, kRefusedReply), 1);

    std::vector<std::string> failure = substitute(row.onFailure, "");
    // For recharge this yields "resumeChargeTouch" from the 500, followed by "bus 84
    // 1#7#8#9#10#11#12" from the answer to the resend.
    if (row.failureResent) {
        auto then = substitute(row.onOk, kOkReply);
        failure.insert(failure.end(), then.begin(), then.end());
    }
    // The success reply is queued even when no resend is expected. An unwanted resend would then
    // be answered normally and show up in the events or the request count.
    expectOutcome("failure", {{"", row.failureStatus}, {kOkReply}}, failure, row.failureResent ? 2 : 1);
}

// Test names are made from Row::name, and gtest needs them to be unique; the second resetChallenge
// row therefore has a suffix.
INSTANTIATE_TEST_SUITE_P(EveryMethod, CatalogueTable, ::testing::ValuesIn(rows()), testsupport::caseNames(&Row::name));

// The local server answers every path of the catalogue from its own table.
TEST(CatalogueCoverage, EveryCataloguePathHasARoute) {
    // Needs no fixture, because it compares two tables and starts no server.
    std::set<std::string> routed;
    for (const auto& route : devserver::routeTable()) {
        // insert() reports false in second when the path is already there, which exposes a
        // duplicate route.
        EXPECT_TRUE(routed.insert(route.path).second) << "one entry per path: " << route.path;
        EXPECT_STRNE(route.summary, "") << route.path;
    }
    // The lookup is exact, including upper and lower case, so "User/Sp" would not match a route
    // named "user/Sp".
    for (const auto& row : rows()) EXPECT_TRUE(routed.count(row.path)) << row.path;
    // The device binding has no row of its own, as it is sent in the course of account creation,
    // so its route is checked by name.
    EXPECT_TRUE(routed.count("User/binddevice"));
}

}  // namespace
}  // namespace cataloguetest
