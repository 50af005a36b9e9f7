// The full-screen reveal of a newly obtained general: a white frame spins in,
// the general's big portrait appears over a turning flash (with a name plate
// and the count when a shown id names a general), and once it has appeared
// the reveal hands its caller a closer. The caller runs the closer on the
// player's next touch; the reveal then fades out and removes itself. Used by
// the recruiting show, the daily sign-in, the event task cells and the
// handbook. The reveal registers no touch handler of its own; it holds one
// level of the touch lock while it appears.
#pragma once

#include "engine/engine.h"

class CLayerGetNewCardAnimation : public engine::Layer {
public:
    // Seconds from the start to the portrait, and from the portrait to the end of the appearance.
    static constexpr float kPortraitDelay = 0.42f;
    static constexpr float kFinishDelay = 0.17f;

    // The argument of create: generalId, flag, shownId and count as integer
    // objects, then the done callback (called with the closer as its object).
    static engine::Array* paramAdapter(int generalId, int flag, int shownId, int count, engine::CallFuncO* done);
    // Reads the five entries and starts the reveal; the caller adds it to the
    // running scene at z 0x7FFFFFFE. None when an entry is missing or of the
    // wrong kind.
    static CLayerGetNewCardAnimation* create(engine::Ref* argument, int touchPriority);

    const char* getDescriptionClass() const override { return "CLayerGetNewCardAnimation"; }
    void onEnter() override;
    void onExit() override;

    int getTouchIndex() const { return touchIndex_; }
    void setTouchIndex(int priority) { touchIndex_ = priority; }
    int getGeneralId() const { return generalId_; }
    int getShownId() const { return shownId_; }
    int getFlag() const { return flag_; }
    int getCount() const { return count_; }

    engine::Sprite* getWhiteFrame() const { return frame_; }
    engine::Sprite* getFlash() const { return flash_; }
    engine::Sprite* getNamePlate() const { return plate_; }
    engine::Node* getPortrait() const { return portrait_; }
    engine::LabelTTF* getNameLabel() const { return name_; }
    engine::LabelTTF* getCountLabel() const { return countLabel_; }

private:
    bool initWith(engine::Array* args, int touchPriority);
    void showPortrait();
    void finishAppearing();
    // What the closer runs.
    void close();
    void releaseLock();

    int generalId_ = 0, flag_ = 0, shownId_ = 0, count_ = 0;
    int touchIndex_ = 0;
    engine::RefPtr<engine::CallFuncO> done_;
    bool locked_ = false;
    engine::Sprite* frame_ = nullptr;
    engine::Sprite* flash_ = nullptr;
    engine::Sprite* plate_ = nullptr;
    engine::Node* portrait_ = nullptr;
    engine::LabelTTF* name_ = nullptr;
    engine::LabelTTF* countLabel_ = nullptr;
};
