// The victory screen of a PVE battle. For now it keeps what the battle model
// hands it: the end reply, the medal margin (cards below the stage's minimum
// count) and whether the battle was a campaign battle. The reward booking and
// the show join it later with the same signature.
#pragma once

#include <functional>
#include <string>

#include "engine/nodes/Scene.h"

class NewBattleLayer;

class CLayerBattleEndRewardShow : public engine::Layer {
public:
    // `closed` runs when the screen is done (the layer's touch is resumed).
    static CLayerBattleEndRewardShow* create(const std::string& payload, NewBattleLayer* layer,
                                             std::function<void()> closed, int margin, bool campaign);

    const char* getDescriptionClass() const override { return "CLayerBattleEndRewardShow"; }

    const std::string& getPayload() const { return payload_; }
    int getMargin() const { return margin_; }
    bool isCampaign() const { return campaign_; }

private:
    CLayerBattleEndRewardShow() = default;

    std::string payload_;
    std::function<void()> closed_;
    int margin_ = 0;
    bool campaign_ = false;
};
