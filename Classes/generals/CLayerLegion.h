// The legion editor. For now only its report after a legion was saved.
#pragma once

#include "engine/nodes/Scene.h"

class CLayerLegion : public engine::Layer {
public:
    // Window factory: the argument is kept, the touch priority applied.
    static CLayerLegion* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "CLayerLegion"; }

    // After a legion has been saved: posts "SYSTEM_EDIT_BATTLE_ARRAY_SUCCESS"
    // (no object).
    void onLegionSaved();

    engine::Ref* getArgument() const { return argument_.get(); }

private:
    engine::RefPtr<engine::Ref> argument_;
};
