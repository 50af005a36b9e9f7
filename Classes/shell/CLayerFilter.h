// A small popup offering rows of picture buttons (three per row); it reports
// the index of the one tapped to a receiver and closes. Opened as a window
// with an engine array of arguments:
//   0 call-function with an object (CallFuncO): receives an engine integer index,
//   1 title picture, 2 button background picture, 3 pressed background picture.
// Subclasses only supply the list of items.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

class CLayerFilter : public engine::Layer {
public:
    static constexpr int kTagClose = 1000;
    const char* getDescriptionClass() const override { return "CLayerFilter"; }

    virtual bool initWithUI();
    virtual void initWithBackGround();
    // Plays "click_02" and closes the window.
    virtual void close();
    // Reports the button's index, then closes.
    virtual void select(engine::Ref* button);
    // The items, one per button: a picture, or an icon and a text picture joined by "#".
    virtual void setButtonList() {}
    virtual bool initWithArguments(engine::Array* arguments, int priority);

    void onEnter() override;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    const std::vector<std::string>& getItems() const { return items_; }
    engine::Array* getButtons() const { return buttons_.get(); }
    engine::Node* getContainer() const { return container_; }

protected:
    template <class T>
    static T* createFilter(engine::Ref* arguments, int priority) {
        auto* array = engine::as<engine::Array>(arguments);
        if (!array) return nullptr;
        return engine::make<T>(&T::initWithArguments, array, priority);
    }

    engine::Scale9Sprite* background_ = nullptr;
    engine::Node* container_ = nullptr;
    engine::RefPtr<engine::CallFuncO> receiver_;
    engine::RefPtr<engine::Array> buttons_;
    std::vector<std::string> items_;
    engine::ControlButton* current_ = nullptr;
    std::string titlePicture_, buttonPicture_, pressedPicture_;
    int priority_ = 0;
};

// Filter by card suit; index 0 is all suits.
class CLayerFilterProperty : public CLayerFilter {
public:
    static CLayerFilterProperty* create(engine::Ref* arguments, int priority) {
        return createFilter<CLayerFilterProperty>(arguments, priority);
    }
    void setButtonList() override;
};

// Filter by troop type; index 0 is all troop types.
class CLayerFilterToopType : public CLayerFilter {
public:
    static CLayerFilterToopType* create(engine::Ref* arguments, int priority) {
        return createFilter<CLayerFilterToopType>(arguments, priority);
    }
    void setButtonList() override;
};

// Sort order: time obtained, rarity, level, fighting power.
class CLayerSortTrain : public CLayerFilter {
public:
    static CLayerSortTrain* create(engine::Ref* arguments, int priority) {
        return createFilter<CLayerSortTrain>(arguments, priority);
    }
    void setButtonList() override;
};

// Mail category; index 0 is all mail.
class CLayerFilterMail : public CLayerFilter {
public:
    static CLayerFilterMail* create(engine::Ref* arguments, int priority) {
        return createFilter<CLayerFilterMail>(arguments, priority);
    }
    void setButtonList() override;
};
