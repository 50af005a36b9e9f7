/*
 * Plays the reveal of a gained general and lets the caller decide when it goes away. paramAdapter
 * packs the request into an array, create and initWith unpack and check it, and a timed sequence
 * then runs showPortrait and finishAppearing. The touch lock is taken in initWith and given back
 * by finishAppearing or by onExit, whichever comes first, with locked_ as the record. The done
 * callback receives an action that calls close, so the finished reveal stays up until that action
 * is run.
 */
#include "generals/CLayerGetNewCardAnimation.h"

#include "base/CAudio.h"
#include "base/TouchLock.h"
#include "data/CPeople.h"
#include "data/GameData.h"
#include "shell/NewGameGuideManager.h"
#include "widgets/BigPortraits.h"
#include "widgets/CommonUtils.h"

namespace {

const engine::Vec2 kCentre(568, 360);
const engine::Color3B kNameColour(255, 238, 54);
constexpr const char* kNameFont = "FZDaHei-B02S";
constexpr float kFade = 0.16f;

// ok is only cleared here and not set, so one flag gathers the result of several reads. A returned
// 0 may be a real zero or a wrong type, which is why the caller must look at ok.
int integerAt(engine::Array* args, size_t i, bool& ok) {
    auto* v = dynamic_cast<engine::Integer*>(args->objectAtIndex(i));
    if (!v) ok = false;
    return v ? v->getValue() : 0;
}

}  // namespace

engine::Array* CLayerGetNewCardAnimation::paramAdapter(int generalId, int flag, int shownId, int count,
                                                       engine::CallFuncO* done) {
    auto* args = engine::Array::create();
    args->addObject(engine::Integer::create(generalId));
    args->addObject(engine::Integer::create(flag));
    args->addObject(engine::Integer::create(shownId));
    args->addObject(engine::Integer::create(count));
    // Without a callback the array holds four entries, one short of the five that initWith asks
    // for.
    if (done) args->addObject(done);
    return args;
}

CLayerGetNewCardAnimation* CLayerGetNewCardAnimation::create(engine::Ref* argument, int touchPriority) {
    // The cast gives null both for a null argument and for an object of another type, so one check
    // covers both.
    auto* args = dynamic_cast<engine::Array*>(argument);
    if (!args) {
        engine::log("@@ REVEAL: the reveal needs its five arguments");
        return nullptr;
    }
    return engine::make<CLayerGetNewCardAnimation>(&CLayerGetNewCardAnimation::initWith, args, touchPriority);
}

bool CLayerGetNewCardAnimation::initWith(engine::Array* args, int touchPriority) {
    if (!engine::Layer::init()) return false;
    bool ok = args->count() >= 5;
    generalId_ = integerAt(args, 0, ok);
    flag_ = integerAt(args, 1, ok);
    shownId_ = integerAt(args, 2, ok);
    count_ = integerAt(args, 3, ok);
    auto* done = dynamic_cast<engine::CallFuncO*>(args->objectAtIndex(4));
    if (!ok || !done) {
        engine::log("@@ REVEAL: the reveal needs four integers and a done callback");
        return false;
    }
    done_ = done;
    touchIndex_ = touchPriority;

    frame_ = CommonUtils::loadSprite("wu_jiang_bai_kuang.png");
    frame_->setPosition(kCentre);
    frame_->setScale(0.5f);
    addChild(frame_, 2);
    // 1080 degrees in 0.32 seconds is three full turns, made while the frame grows from half to
    // full size.
    frame_->runAction(
        engine::Spawn::create(engine::RotateTo::create(0.32f, 1080), engine::ScaleTo::create(0.32f, 1.f)));
    // The lock is taken after the last refusal, so a rejected reveal does not hold it. locked_
    // must be set along with it, or releaseLock would do nothing and the hold would stay.
    CommonUtils::blockTouch();
    locked_ = true;

    runAction(engine::Sequence::create(engine::DelayTime::create(kPortraitDelay),
                                       engine::CallFunc::create(this, &CLayerGetNewCardAnimation::showPortrait),
                                       engine::DelayTime::create(kFinishDelay),
                                       engine::CallFunc::create(this, &CLayerGetNewCardAnimation::finishAppearing)));
    return true;
}

void CLayerGetNewCardAnimation::onEnter() {
    engine::Layer::onEnter();
    CAudio::Self()->playEffect("get_s");
}

void CLayerGetNewCardAnimation::onExit() {
    // Taken away before it finished appearing: its hold of the lock ends with it.
    releaseLock();
    engine::Layer::onExit();
}

void CLayerGetNewCardAnimation::releaseLock() {
    // Makes a second call harmless: when onExit follows finishAppearing, another resume would give
    // back a hold that is not this layer's.
    if (!locked_) return;
    locked_ = false;
    CommonUtils::resumeTouch();
}

void CLayerGetNewCardAnimation::showPortrait() {
    // A shownId_ of 0 means that generalId_ is drawn and no plate, name or count is made. With
    // generalId_ 12 and shownId_ 30 the portrait is that of 30, and the plate appears if the
    // general table has a row for 30.
    portrait_ = GeneralImageBig::create(shownId_ != 0 ? shownId_ : generalId_, false, false);
    if (portrait_) {
        portrait_->setPosition(169, 227);
        frame_->addChild(portrait_);
    }
    flash_ = CommonUtils::loadSprite("wu_jiang_flash.png");
    flash_->setPosition(kCentre);
    flash_->setScale(1.6f);
    flash_->setOpacity(0);
    addChild(flash_, -1);

    const CGeneral* general = shownId_ != 0 ? GameData::GeneralData()->getElementByID(shownId_) : nullptr;
    if (general) {
        plate_ = CommonUtils::loadSprite("xin_tan_suo_xiao_bei_1.png");
        plate_->setPosition(568, 87);
        plate_->setOpacity(0);
        addChild(plate_);
        name_ = engine::LabelTTF::create(general->getName(), kNameFont, 23, engine::Size(0, 25),
                                         engine::TextAlignment::Center);
        name_->setColor(kNameColour);
        name_->setAnchorPoint(engine::Vec2(0, 0.5f));
        name_->setPosition(598, 105.5f);
        name_->setOpacity(0);
        addChild(name_);
        countLabel_ = engine::LabelTTF::create(std::to_string(count_), kNameFont, 23, engine::Size(0, 100),
                                               engine::TextAlignment::Center);
        countLabel_->setColor(kNameColour);
        countLabel_->setPosition(671, 74.5f);
        countLabel_->setOpacity(0);
        addChild(countLabel_);
        plate_->runAction(engine::FadeIn::create(kFade));
        name_->runAction(engine::FadeIn::create(kFade));
        countLabel_->runAction(engine::FadeIn::create(kFade));
    }
    frame_->runAction(engine::FadeOut::create(kFade));
    flash_->runAction(engine::FadeIn::create(kFade));
    flash_->runAction(engine::RepeatForever::create(engine::RotateTo::create(8.f, 720)));
}

void CLayerGetNewCardAnimation::finishAppearing() {
    NewGameGuideManager::Self()->fireTrigger("popupView");
    releaseLock();
    // Moving the callback out leaves done_ empty, and the local pointer keeps it alive for the
    // call. The closer in turn holds the layer, so it can still be run if the layer has left its
    // parent.
    engine::RefPtr<engine::CallFuncO> done = std::move(done_);
    engine::RefPtr<CLayerGetNewCardAnimation> self(this);
    done->executeWithObject(engine::CallFunc::create([self] { self->close(); }));
}

void CLayerGetNewCardAnimation::close() {
    if (auto* portrait = dynamic_cast<GeneralImageBig*>(portrait_)) portrait->fadeOutAndRemove(0.2f);
    portrait_ = nullptr;
    if (flash_) flash_->runAction(engine::FadeOut::create(0.2f));
    engine::RefPtr<CLayerGetNewCardAnimation> self(this);
    // The wait of 0.22 seconds is slightly longer than the 0.2 second fades, so nothing vanishes
    // half faded. The captured pointer keeps the layer alive through its own removal.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.22f), engine::CallFunc::create([self] {
                                           self->removeFromParentAndCleanup(true);
                                           NewGameGuideManager::Self()->fireTrigger("closeView");
                                       })));
}
