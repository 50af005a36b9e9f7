#include "hub/CLayerNoticeBoard.h"

#include "model/ServiceCalls.h"
#include "base/StringHelpers.h"

CLayerNoticeBoard* CLayerNoticeBoard::create() {
    auto* board = new CLayerNoticeBoard();
    if (!board->init()) {
        delete board;
        return nullptr;
    }
    board->autorelease();
    return board;
}

bool CLayerNoticeBoard::init() {
    if (!Layer::init()) return false;
    setTouchMode(engine::TouchMode::OneByOne);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void CLayerNoticeBoard::setNoticeContent(const std::string& text) {
    ServiceCalls::record("CLayerNoticeBoard::setNoticeContent " + text);
    paragraphs_.clear();
    if (text.empty()) return;
    paragraphs_ = split(text, "#");
}

void CLayerNoticeBoard::close() { removeFromParent(); }
