// The arena store: the goods of store 0 of the shop model in a horizontally
// scrolling grid of two rows, the time of the next automatic refresh and a
// paid manual refresh; a tap on goods opens the buy window.
//
// Neither the cells nor the buy window keep a goods record: the shop model
// replaces its stores when a refresh hour comes, so each looks store 0 and
// its goods index up at every redraw and tap (goods that are gone read as
// sold out).
#pragma once

#include <vector>

#include "engine/engine.h"

struct Goods;

namespace engine {
class LabelTTF;
class ScrollView;
class Sprite;
}  // namespace engine

class GoodsCell : public engine::Node {
public:
    static constexpr float kWidth = 186.f;
    static constexpr float kHeight = 196.f;

    static GoodsCell* create(const Goods& goods, int index);
    const char* getDescriptionClass() const override { return "GoodsCell"; }
    void onEnter() override;
    void onExit() override;

    // Redraws the price colour and the sold-out mark from store 0.
    void update();
    // Opens the buy window unless the goods are sold out.
    void postSelected();

    // The store forwards the touches its scroll view accepted.
    void touchBegan(engine::Touch* touch);
    void touchMoved(engine::Touch* touch);
    void touchEnded(engine::Touch* touch);

    int getIndex() const { return index_; }
    bool isSoldOut() const;
    bool isPriceRed() const;

private:
    bool init(const Goods& goods, int index);
    bool inside(engine::Touch* touch) const;

    int index_ = 0;
    int storeId_ = 0;
    int currency_ = 0;
    engine::Node* background_ = nullptr;
    engine::Sprite* soldOut_ = nullptr;
    engine::LabelTTF* price_ = nullptr;
    bool pressed_ = false;
    bool moved_ = false;
    float startX_ = 0.f;
};

class PVPStoreView : public engine::Layer {
public:
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "PVPStoreView"; }
    void onEnter() override;
    void onExit() override;

    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // Lays the goods out again and the next-refresh label.
    void showGoods(const std::vector<Goods>& goods);
    // The refresh button: asks before the paid refresh.
    void askRefresh();
    // The refresh itself (the question's confirm).
    void resetGoods();
    void close();

    const std::vector<GoodsCell*>& getCells() const { return cells_; }
    std::string getRefreshText() const;

private:
    bool init(int priority);
    void initWithUI();
    void getGoods();

    int priority_ = 0;
    engine::ScrollView* scroll_ = nullptr;
    engine::Node* container_ = nullptr;
    std::vector<GoodsCell*> cells_;
    engine::LabelTTF* refreshLabel_ = nullptr;
    bool scrollTouch_ = false;
};

class GoodsBuyView : public engine::Layer {
public:
    // The argument is an engine integer holding the goods index.
    static engine::Layer* create(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "GoodsBuyView"; }
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return true; }

    void buy();
    void close();
    int getIndex() const { return index_; }

private:
    bool init(int index, int priority);

    int priority_ = 0;
    int index_ = 0;
};
