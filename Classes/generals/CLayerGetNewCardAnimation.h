// The full-screen reveal of a newly gained general. A thin form that keeps
// the reveal's contract for its callers: it holds one level of the touch
// lock while it appears, shows the general's big portrait, and when it has
// finished appearing hands its done callback a closer that removes it.
#pragma once

#include "engine/engine.h"

class CLayerGetNewCardAnimation : public engine::Layer {
public:
    // Appearing takes the frame's turn and the portrait's fade-in.
    static constexpr float kAppearSeconds = 0.59f;
    static constexpr float kCloseSeconds = 0.22f;

    // [general id, flag, shown id, count, done callback] as engine objects.
    static engine::Array* paramAdapter(int generalId, int flag, int shownId, int count, engine::CallFuncO* done);
    // The array must hold all five entries, the fifth a callback object;
    // otherwise no reveal is made. Auto-released and already running.
    static CLayerGetNewCardAnimation* create(engine::Ref* argument, int touchPriority);
    const char* getDescriptionClass() const override { return "CLayerGetNewCardAnimation"; }
    void onEnter() override;

    int getGeneralId() const { return generalId_; }
    int getTouchIndex() const { return touchIndex_; }
    void setTouchIndex(int priority) { touchIndex_ = priority; }

private:
    bool initWith(engine::Array* argument, int touchPriority);
    void appeared();
    void closeReveal();

    int generalId_ = 0;
    int flag_ = 0;
    int shownId_ = 0;
    int count_ = 0;
    int touchIndex_ = 0;
    engine::RefPtr<engine::CallFuncO> done_;
};
