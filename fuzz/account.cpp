// What the account windows read from the server: the announcement text the
// notice board lays out, the answer of a rename the rename window sent, and
// the answer of a gift code, for a logged-in player.
//
// Input: the first byte chooses the reader, the rest is the text or the reply body.
#include "engine/engine.h"
#include "hub/CLayerAccount.h"
#include "hub/CLayerChangeName.h"
#include "hub/CLayerNoticeBoard.h"
#include "model/NewWeb.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Run run;
    fuzzsupport::loadScreenAtlases();
    fuzzsupport::logIn();
    const std::string body = fuzzsupport::text(data + 1, size - 1);
    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    // Request ids are handed out in order: the next request gets the one after this.
    const unsigned id = NewWeb::getInstance()->getNewRequestId() + 1;
    switch (data[0] % 3) {
        case 0: {
            CLayerNoticeBoard* board = CLayerNoticeBoard::create();
            scene->addChild(board);
            board->setNoticeContent(body);
            break;
        }
        case 1: {
            auto* rename = static_cast<CLayerChangeName*>(CLayerChangeName::create(nullptr, -100));
            scene->addChild(rename);
            rename->sendChangeNameMessage();
            fuzzsupport::answer(id, body);
            break;
        }
        default: {
            auto* gift = static_cast<CLayerInputRedemptionCode*>(CLayerInputRedemptionCode::create(nullptr, -100));
            scene->addChild(gift);
            gift->editBoxTextChanged(gift->getEditBox(), "HOLLIN-2026");
            gift->yesAction();
            fuzzsupport::answer(id, body);
            break;
        }
    }
    // What the answer scheduled (toasts, popups) runs.
    for (int i = 0; i < 3; ++i) engine::Director::getInstance()->tick(1.f / 30);
    return 0;
}
