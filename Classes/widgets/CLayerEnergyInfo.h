// The small box near the top of the screen that the energy counter of the top
// bar shows while it is held: the server's current time, today's energy
// purchases, the time until the next energy point, the time until energy is
// full and the recovery interval. The clock and both countdowns tick about
// once a second through the game's clock service, in server time. One layer,
// created on first use and kept; opening builds the content, closing removes
// it and takes the layer off the screen.
#pragma once

#include <string>

#include "engine/engine.h"

class CLayerEnergyInfo : public engine::Layer {
public:
    static CLayerEnergyInfo* getInstance();
    // Drops the singleton (test reset).
    static void destroyInstance();

    const char* getDescriptionClass() const override { return "CLayerEnergyInfo"; }
    void onEnter() override;
    void onExit() override;

    // Onto the parent, or without one onto the running scene at the top z
    // order, with freshly built content.
    void open(engine::Node* parent);
    void close();
    // Rewrites the clock and both countdowns.
    void updateTimes();

    // "hh:mm:ss" of the time of day of a server time (UTC+8).
    static std::string calCurtime(long serverTime);
    // "hh:mm:ss" of a duration, hours not wrapped at a day; a negative
    // duration shows 00:00:00.
    static std::string transFormTimeShow(int seconds);
    // The two countdowns for energy E of maximum M with interval I and the
    // seconds to the next point: both 0 unless E < M; otherwise next is the
    // whole seconds to the next point (never below 0) and full adds I for
    // every further point.
    static void countdowns(int energy, int maxEnergy, int interval, float toNextPoint, int& next, int& full);

    engine::Node* getContainer() const { return container_; }
    engine::LabelTTF* getCurrentTimeLabel() const { return currentTime_; }
    engine::LabelTTF* getNextPointLabel() const { return nextPoint_; }
    engine::LabelTTF* getFullEnergyLabel() const { return fullEnergy_; }
    unsigned int getObserverId() const { return observerId_; }

private:
    engine::Node* container_ = nullptr;
    engine::Scale9Sprite* background_ = nullptr;
    engine::LabelTTF* currentTime_ = nullptr;
    engine::LabelTTF* nextPoint_ = nullptr;
    engine::LabelTTF* fullEnergy_ = nullptr;
    int maxEnergy_ = 0;
    int interval_ = 0;
    unsigned int observerId_ = 0;
};
