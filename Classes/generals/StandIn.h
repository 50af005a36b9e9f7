// Screens of the general detail window that are not built yet: each note
// that it was opened (the service journal) and shows an empty layer; a
// window among them closes with its close button.
#pragma once

#include <string>

#include "engine/engine.h"

namespace standin {

// An empty node that notes "<what>" in the service journal.
engine::Node* emptyNode(const std::string& what);
// An empty modal window at the priority that notes "<what>" and goes back
// when its close button (named "close") is released.
class Window : public engine::Layer {
public:
    static Window* create(const std::string& what, int priority);
    const char* getDescriptionClass() const override { return "StandInWindow"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }
};

}  // namespace standin
