#include "generals/CLayerGetNewCardAnimation.h"

#include "base/CAudio.h"
#include "base/TouchLock.h"
#include "shell/NewGameGuideManager.h"
#include "widgets/BigPortraits.h"

namespace {

int intAt(engine::Array* array, size_t i) {
    auto* value = engine::as<engine::Integer>(array->objectAtIndex(i));
    return value ? value->getValue() : 0;
}

}  // namespace

engine::Array* CLayerGetNewCardAnimation::paramAdapter(int generalId, int flag, int shownId, int count,
                                                      engine::CallFuncO* done) {
    return engine::Array::createWithObjects({engine::Integer::create(generalId), engine::Integer::create(flag),
                                             engine::Integer::create(shownId), engine::Integer::create(count), done});
}

CLayerGetNewCardAnimation* CLayerGetNewCardAnimation::create(engine::Ref* argument, int touchPriority) {
    auto* array = engine::as<engine::Array>(argument);
    if (!array || array->count() < 5 || !engine::as<engine::CallFuncO>(array->objectAtIndex(4))) return nullptr;
    auto* layer = new CLayerGetNewCardAnimation();
    if (!layer->initWith(array, touchPriority)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CLayerGetNewCardAnimation::initWith(engine::Array* argument, int touchPriority) {
    if (!engine::Layer::init()) return false;
    generalId_ = intAt(argument, 0);
    flag_ = intAt(argument, 1);
    shownId_ = intAt(argument, 2);
    count_ = intAt(argument, 3);
    done_ = engine::as<engine::CallFuncO>(argument->objectAtIndex(4));
    touchIndex_ = touchPriority;
    CommonUtils::blockTouch();
    if (auto* portrait = GeneralImageBig::create(shownId_ != 0 ? shownId_ : generalId_, false, false)) {
        portrait->setName("portrait");
        portrait->setPosition(568, 360);
        addChild(portrait);
    }
    runAction(engine::Sequence::create(engine::DelayTime::create(kAppearSeconds),
                                       engine::CallFunc::create([this] { appeared(); })));
    return true;
}

void CLayerGetNewCardAnimation::onEnter() {
    engine::Layer::onEnter();
    CAudio::Self()->playEffect("get_s");
}

void CLayerGetNewCardAnimation::appeared() {
    NewGameGuideManager::Self()->fireTrigger("popupView");
    CommonUtils::resumeTouch();
    engine::RefPtr<engine::CallFuncO> done = done_;
    done_ = nullptr;
    if (!done) return;
    // The closer keeps the reveal alive until it has run.
    engine::RefPtr<CLayerGetNewCardAnimation> self(this);
    done->executeWithObject(engine::CallFunc::create([self] { self->closeReveal(); }));
}

void CLayerGetNewCardAnimation::closeReveal() {
    runAction(engine::Sequence::create(engine::DelayTime::create(kCloseSeconds), engine::CallFunc::create([this] {
                                           NewGameGuideManager::Self()->fireTrigger("closeView");
                                       }),
                                       engine::RemoveSelf::create()));
}
