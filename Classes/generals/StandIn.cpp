/*
 * Makes empty nodes and touch-blocking layers named after the text they report to ServiceCalls, so
 * the node name and the journal entry match.
 */
#include "generals/StandIn.h"

#include "shell/DialogLayout.h"
#include "model/ServiceCalls.h"
#include "shell/WindowManager.h"

namespace standin {

engine::Node* emptyNode(const std::string& what) {
    ServiceCalls::record(what);
    auto* node = engine::Node::create();
    node->setName(what);
    return node;
}

Window* Window::create(const std::string& what, int priority) {
    ServiceCalls::record(what);
    auto* layer = new Window();
    layer->init();
    layer->autorelease();
    layer->setName(what);
    layer->setTouchMode(engine::TouchMode::OneByOne);
    layer->setTouchPriority(priority);
    layer->setSwallowsTouches(true);
    layer->setTouchEnabled(true);
    // The layer claims each touch that begins and swallows it, so the button registers at its own
    // value, 100 below the layer's priority.
    auto* close = dialoglayout::button("jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png",
                                       [] { WindowManager::Self()->goBack(); }, priority - 100);
    close->setName("close");
    close->setPosition(800.5f, 640 - 145);
    layer->addChild(close);
    return layer;
}

}  // namespace standin
