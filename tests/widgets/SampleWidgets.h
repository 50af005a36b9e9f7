// The fixture of the shared-widget tests that build on the shipped sample
// data: the language chosen, the sample tables on the search path, the
// common atlas set loaded, a plain running scene, the device clock standing
// still, and small helpers that give the player items and generals through
// the models' own loaders.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/EngineFixture.h"

namespace widgettest {

// Finding the parts of a widget tree.
engine::Node* childAt(engine::Node* node, size_t i);
// The first TTF label below the node showing that text, or none.
engine::LabelTTF* labelOf(engine::Node* node, const std::string& text);
// The sprites below the node showing that frame, depth first.
std::vector<engine::Sprite*> spritesOf(engine::Node* node, const std::string& frame);
engine::Sprite* spriteOf(engine::Node* node, const std::string& frame);
// A node's position; far off the screen for none, so a missing part fails.
engine::Vec2 at(const engine::Node* node);

class SampleWidgetTest : public testsupport::EngineTest {
protected:
    // 2023-11-14 22:13:20 UTC, 06:13:20 of the 15th in UTC+8.
    static constexpr long kNow = 1700000000;

    void SetUp() override;
    void TearDown() override;

    // Call in SetUp before SampleWidgetTest::SetUp to run in another language.
    void useLanguage(const std::string& code) { language_ = code; }

    // Puts the widget tests' own item table and configuration
    // (tests/data/widgets/tables) in front of the sample ones.
    void useTestTables();

    // Holds `count` of the item (an inventory entry of the login format).
    void hold(int itemId, int count);
    // Owns a general at that progress: inventory, progress and display record.
    void own(int generalId, int level, int post, int rarity, const std::vector<int>& fitted = {0, 0, 0, 0, 0, 0});

    // Taps and touches at scene points.
    void began(float x, float y) { touches()->touchBegan(0, engine::Vec2(x, y)); }
    void moved(float x, float y) { touches()->touchMoved(0, engine::Vec2(x, y)); }
    void ended(float x, float y) { touches()->touchEnded(0, engine::Vec2(x, y)); }
    void tap(float x, float y) { touches()->tap(engine::Vec2(x, y)); }
    // The world point of a node's own point.
    static engine::Vec2 worldOf(const engine::Node* node, const engine::Vec2& local = engine::Vec2());
    engine::TouchDispatcher* touches() const { return director()->getTouchDispatcher(); }

    // Adds a node to the running scene at a point.
    template <class T>
    T* show(T* node, float x = 568, float y = 320) {
        node->setPosition(x, y);
        scene_->addChild(node);
        return node;
    }

    // The frame names of the sprites directly below a node, in child order
    // ("" for a sprite without a frame name).
    static std::vector<std::string> frames(const engine::Node* node);
    // The texts of the TTF labels anywhere below a node, depth first.
    static std::vector<std::string> texts(engine::Node* node);
    // The localised text of a Chinese source text.
    static std::string tr(const std::string& source);
    // Lines that name a missing picture, row, skeleton or file since SetUp.
    std::vector<std::string> missingLines() const;

    long now_ = kNow;
    std::string language_ = "zh";
    engine::Scene* scene_ = nullptr;
    engine::LogCapture log_;

private:
    std::vector<std::string> generalRecords_;
};

}  // namespace widgettest
