// The push poll's answer ("user/push"): the body as the server sends it,
// classified, split into its (name, value) records and handed to the
// observers a logged-in player has (tasks, hand-type counts, events, energy,
// arena, recharge).
#include "engine/network/HttpRequest.h"
#include "model/PushManager.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Run run;
    fuzzsupport::logIn();
    PushManager* push = PushManager::getInstance();
    push->requestPush(0);

    auto* request = engine::HttpRequest::create();
    request->setTag(std::to_string(push->getSequence()));
    auto* response = engine::HttpResponse::create(request);
    response->setResponseCode(200);
    response->setSucceed(true);
    response->setResponseData(std::vector<char>(data, data + size));
    push->pushCallback(nullptr, response);
    return 0;
}
