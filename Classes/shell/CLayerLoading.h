// The busy indicator of server requests: a counted singleton. While any
// request that asked for it is outstanding, touches are blocked; only when the
// wait passes 1.55 s does it draw a dimmed screen with a spinning coin and
// growing dots.
#pragma once

#include "base/Singleton.h"
#include "engine/engine.h"

class CLayerLoading : public engine::Layer {
public:
    static constexpr float kShowDelay = 1.55f;

    // Created on first use; lives for the process (tests may destroy it).
    static CLayerLoading* Self();
    static void destroyInstance();
    const char* getDescriptionClass() const override { return "CLayerLoading"; }

    // One more waiting request.
    void open();
    // One less; the last one hides the indicator and lifts the touch block.
    void close();

    int getOpenCount() const { return count_; }
    bool isShown() const { return shown_; }
    // True once the dimmed screen, coin and dots are built.
    bool isDrawn() const { return dim_ != nullptr; }

private:
    friend class hollin::Singleton<CLayerLoading>;
    CLayerLoading() = default;
    void buildVisible(float);
    void addDot(float);

    engine::LayerColor* dim_ = nullptr;
    engine::Sprite* coinFront_ = nullptr;
    engine::Sprite* coinBack_ = nullptr;
    engine::Node* dots_ = nullptr;
    int nextDot_ = 1;
    int count_ = 0;
    bool shown_ = false;
};
