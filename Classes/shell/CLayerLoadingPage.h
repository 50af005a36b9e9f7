// The full-screen page shown while the window manager switches scenes: a
// random background, a random tip from "t_loadingtips.xml" and an animated
// loading text. It stays up for at least one clock second.
#pragma once

#include <string>

#include "engine/engine.h"

class CLayerLoadingPage : public engine::Layer {
public:
    static CLayerLoadingPage* create();
    const char* getDescriptionClass() const override { return "CLayerLoadingPage"; }

    // Removes the page, respecting the minimum display time, then runs the
    // call-function (may be none).
    void close(engine::CallFunc* callFunc);
    // Removes the page at once.
    void close();

    // What the page picked, for inspection.
    const std::string& getBackgroundName() const { return background_; }
    const std::string& getTip() const { return tip_; }
    engine::LabelTTF* getLoadingLabel() const { return label_; }

    // The tip text of "t_loadingtips.xml" for the pick k (1..N) and language.
    static std::string tipFor(int k, const std::string& language);
    // The number of tips the file announces (its first row's "text_id").
    static int tipCount();

private:
    bool init() override;
    void stepDots(float);

    int priority_ = 0;
    engine::LabelTTF* label_ = nullptr;
    int dotCount_ = 0;
    long buildTime_ = 0;
    std::string background_;
    std::string tip_;
};
