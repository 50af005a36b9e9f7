// The collection view: every general of the general table as a card in a
// scrolling grid of six columns, owned ones in colour and the others greyed,
// each with his nation badge. Tapping a card opens the general's detail
// window in its preview form; a horizontal drag across a card does not. It
// changes nothing in the player's data.
#pragma once

#include <vector>

#include "engine/engine.h"
#include "widgets/CommonUtils.h"

class collectionView : public engine::Layer {
public:
    static constexpr int kBackPriority = -2147483647;  // 0x80000001

    // Window factory; the argument is ignored.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "collectionView"; }
    virtual bool initWithUI();
    virtual void close();

    void onEnter() override;
    void onExit() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    engine::Node* getContainer() const { return container_; }

private:
    bool initWith(int priority);

    int priority_ = 0;
    engine::Node* container_ = nullptr;
    engine::Sprite* background_ = nullptr;
};

class collectionViewItemSelected : public engine::Layer {
public:
    static constexpr float kViewWidth = 1044.f;
    static constexpr float kViewHeight = 630.f;

    virtual bool initWithUI();
    virtual void showItemList() = 0;
    void onEnterTransitionDidFinish() override;

    engine::ScrollView* getScrollView() const { return scroll_; }
    engine::Layer* getContent() const { return content_; }

protected:
    int priority_ = 0;
    engine::ScrollView* scroll_ = nullptr;
    engine::Layer* content_ = nullptr;
};

class collectionViewGeneralSelected : public collectionViewItemSelected {
public:
    static constexpr int kColumns = 6;
    static constexpr float kColumnWidth = 174.f;
    static constexpr float kRowHeight = 312.f;

    static collectionViewGeneralSelected* create(int touchPriority);
    const char* getDescriptionClass() const override { return "collectionViewGeneralSelected"; }
    void showItemList() override;

    // Where card i of n stands in the content: six columns, the first row on top.
    static engine::Vec2 cellPosition(size_t index, size_t count);
    // The content's size and starting offset for n cards (the top row visible).
    static engine::Size contentSizeFor(size_t count);
    static engine::Vec2 contentOffsetFor(size_t count);

    const std::vector<int>& getShownIds() const { return ids_; }

private:
    std::vector<int> ids_;
};

class collectionViewCell : public engine::Node {
public:
    static constexpr float kMoveTolerance = 10.f;
    static constexpr float kLongPressDelay = 0.3f;

    virtual bool initWith(int id, int touchPriority);
    virtual void postSelected() = 0;
    virtual void resetSelected(engine::Ref* object) = 0;
    virtual void infoAlert(float delay) = 0;
    virtual void closeInfo() = 0;
    void setSelected(bool on);

    int getId() const { return id_; }
    CommonUtils::ButtonNode* getTouchArea() const { return touchArea_; }

protected:
    int id_ = 0;
    engine::Node* scaled_ = nullptr;
    engine::Sprite* selection_ = nullptr;
    engine::Node* card_ = nullptr;
    CommonUtils::ButtonNode* touchArea_ = nullptr;
    bool longPressFired_ = false;
    bool moved_ = false;
};

class collectionViewGeneralCell : public collectionViewCell {
public:
    static constexpr float kCardScale = 1.1489f;

    static collectionViewGeneralCell* create(int generalId, int touchPriority, bool owned);
    const char* getDescriptionClass() const override { return "collectionViewGeneralCell"; }
    void postSelected() override;
    void resetSelected(engine::Ref*) override {}
    void infoAlert(float) override {}
    void closeInfo() override;

    bool isOwned() const { return owned_; }

private:
    bool initWithGeneral(int generalId, int touchPriority, bool owned);

    int priority_ = 0;
    bool owned_ = false;
};
