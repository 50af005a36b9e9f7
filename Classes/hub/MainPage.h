// The hub screen, the main scene's first window.
#pragma once

#include "hub/HubWindowLayer.h"

class MainPage : public HubWindowLayer {
public:
    // The hub window carries this tag (the tutorial finds it by it).
    static constexpr int kTag = 100000;

    // Window factory (opened with no argument).
    static MainPage* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "MainPage"; }

    // The portrait's action: opens the account information.
    void accountInfo();
};
