// The fixture of the widget tests: the engine fixture plus the widget sample
// pictures and frames, a running scene, and touch injection at scene points.
#pragma once

#include <string>

#include "support/EngineFixture.h"
#include "widgets/CommonUtils.h"

namespace widgettest {

class WidgetTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        CommonUtils::resetTouchLock();
        engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/widgets/", true);
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("widgets.plist");
        scene_ = runScene();
    }
    void TearDown() override {
        CommonUtils::resetTouchLock();
        EngineTest::TearDown();
    }

    engine::TouchDispatcher* touches() const { return director()->getTouchDispatcher(); }
    void began(float x, float y, int id = 0) { touches()->touchBegan(id, engine::Vec2(x, y)); }
    void moved(float x, float y, int id = 0) { touches()->touchMoved(id, engine::Vec2(x, y)); }
    void ended(float x, float y, int id = 0) { touches()->touchEnded(id, engine::Vec2(x, y)); }
    void cancelled(float x, float y, int id = 0) { touches()->touchCancelled(id, engine::Vec2(x, y)); }
    void tap(float x, float y) { touches()->tap(engine::Vec2(x, y)); }

    // A touch object at a scene point, outside the dispatcher.
    engine::RefPtr<engine::Touch> touchAt(float x, float y) {
        engine::RefPtr<engine::Touch> t(new engine::Touch(0));
        t->release();
        t->setTouchInfo(0, director()->convertToUI(engine::Vec2(x, y)));
        return t;
    }

    engine::Scene* scene_ = nullptr;
};

}  // namespace widgettest
