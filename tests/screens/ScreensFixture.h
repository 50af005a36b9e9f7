// Shared fixture of the shell screen tests: a clean game, the root scene
// running, the sound service started, the common atlas set loaded, and a fixed
// wall clock. Effects are read back from the recording audio engine, tutorial
// triggers from the tutorial manager.
#pragma once

#include <string>
#include <vector>

#include "support/EngineFixture.h"

class ScreensTest : public testsupport::EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Resets every game singleton (the director stays).
    static void resetShell();
    // Chooses the language, runs the root scene and loads the common atlas set.
    void startShell();
    // Switches scenes and pumps until the switch has settled.
    void switchAndSettle(int scene);
    // Taps the centre of a node.
    void tapNode(engine::Node* node);
    int count(const std::vector<std::string>& list, const std::string& name) const;

    // Logical names of the effects played since the last clearRecords (the
    // sample sound table names each file after its logical name).
    std::vector<std::string> effects() const;
    // Music calls since the last clearRecords: "play <name>", "stop", "pause", "resume".
    std::vector<std::string> music() const;
    // Tutorial triggers fired since the last clearRecords.
    std::vector<std::string> triggers() const;
    void clearRecords();

    size_t triggerMark_ = 0;
    double wallClock_ = 1.7e9;
};

// A layer under dialogs and overlays that counts the touches it is offered.
class TouchCounter : public engine::Layer {
public:
    static TouchCounter* create() {
        return engine::make<TouchCounter>([](TouchCounter* l) {
            if (!l->init()) return false;
            l->setTouchMode(engine::TouchMode::OneByOne);
            l->setTouchEnabled(true);
            return true;
        });
    }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override {
        ++touches;
        return true;
    }
    int touches = 0;
};

// A test window: counts how often it was built and what it was handed back.
class RecordingWindow : public engine::Layer {
public:
    static int built;
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "RecordingWindow"; }
    void upDateNode(engine::Ref* object) override {
        ++updates;
        lastUpdate = object;
    }
    int factoryPriority = 0;
    engine::Ref* argument = nullptr;
    int updates = 0;
    engine::Ref* lastUpdate = nullptr;
};
