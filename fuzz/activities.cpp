// The texts of expeditions, tasks and timed events that come from the server:
// the expedition state, a refresh's and a claim's replies and a slot text;
// the task state, a task push and a claim's reply; the event state, an event
// push and a claim's reward text. A logged-in player's models take each.
//
// Input: the first byte chooses the text, the rest is the text.
#include <functional>
#include <string>
#include <vector>

#include "activities/CLayerGameEvents.h"
#include "model/CExpeditionConfig.h"
#include "model/GameEventsManager.h"
#include "model/TaskManager.h"
#include "support/FuzzSupport.h"

namespace {

using Take = std::function<void(const std::string&)>;

const std::vector<Take>& takers() {
    static const std::vector<Take> list = {
        [](const std::string& t) { CExpeditionConfig::Self()->initWithInfo(t); },
        [](const std::string& t) {
            CExpeditionConfig::Self()->initWithInfo("1$0$1$10,1,2$20,3,4$0$0|2$0$2$10,1,2$20,3,4$110001$5");
            CExpeditionConfig::Self()->resetPageInfo(t.empty() ? 0 : t[0] % 5, t);
        },
        [](const std::string& t) {
            CExpeditionConfig::Self()->initWithInfo("|2$0$2$10,1,2$20,3,4$110001$5");
            CExpeditionConfig::Self()->getRewardAndUpdate(1, 0, t);
        },
        [](const std::string& t) {
            CExpeditionConfig::Self()->initWithInfo("1$0$1$10,1,2$20,3,4$0$0");
            CExpeditionConfig::Self()->updateBlockInfo(0, 0, t);
            int end = 0, general = 0;
            expedition::parseStart(t, end, general);
        },
        [](const std::string& t) {
            TaskManager* tasks = TaskManager::getInstance();
            tasks->init(t);
            int id = 0, progress = 0;
            if (tasks::parsePush(t, id, progress)) tasks->observerPush(id, progress);
            for (bool ok : {true, false}) tasks::claimOutcome(ok, t, true);
            tasks->getDailyTask();
            tasks->getMainTask();
        },
        [](const std::string& t) {
            GameEventsManager* events = GameEventsManager::Self();
            events->resetTaskState(t);
            int id = 0, progress = 0;
            if (tasks::parsePush(t, id, progress)) events->observerPush(id, progress);
            for (int event : events->getGameEvents()) {
                events->getGameEventTask(event);
                events->overTime(event);
            }
            events->taskCanFinish();
        },
        [](const std::string& t) {
            gameevents::parseReward(t);
            gameevents::refusalResult(t);
            eventPeriod("%s月%s日%s--%s月%s日%s", t, t);
        },
    };
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Run run;
    fuzzsupport::logIn();
    const auto& list = takers();
    list[data[0] % list.size()](fuzzsupport::text(data + 1, size - 1));
    return 0;
}
