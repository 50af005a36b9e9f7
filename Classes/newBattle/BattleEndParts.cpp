/*
 * Builds the shared parts of the result screens into a parent node given by the caller and starts
 * their opening actions; the screens time their further steps with the wait-then-call sequence
 * made here.
 */
#include "newBattle/BattleEndParts.h"

#include "base/WindowEntry.h"
#include "widgets/CommonUtils.h"

using namespace engine;

namespace battleend {

void claimTouches(Layer* layer, int priority) { hollin::takeTouches(layer, priority); }

void addDim(Node* parent, uint8_t opacity, int z) {
    auto* dim = LayerColor::create(Color4B(0, 0, 0, opacity), 1136, 640);
    dim->setName("dim");
    parent->addChild(dim, z);
}

Node* addContent(Node* parent) {
    Node* content = Node::create();
    content->setName("content");
    content->setPosition(Vec2(568, 320));
    parent->addChild(content);
    return content;
}

void addTitle(Node* parent, const char* background, const char* text, const Vec2& at, int z) {
    const char* names[2] = {background, text};
    for (int i = 0; i < 2; ++i) {
        Sprite* s = CommonUtils::loadSprite(names[i]);
        s->setName(i == 0 ? "titleBack" : "titleText");
        s->setPosition(at);
        s->setOpacity(0);
        s->setScale(1.4f);
        parent->addChild(s, z);
        // A new spawn is made in each pass, since one action runs on one node. The fade and the
        // first scale step both take 0.12 s; the background is at rest after 0.28 s and the text,
        // held back by 0.12 s, after 0.40 s.
        auto* pop = Spawn::create(
            FadeIn::create(0.12f),
            Sequence::create(ScaleTo::create(0.12f, 0.8f), ScaleTo::create(0.08f, 1.15f), ScaleTo::create(0.08f, 1.f)));
        if (i == 0)
            s->runAction(pop);
        else
            s->runAction(Sequence::create(DelayTime::create(0.12f), pop));
    }
}

Sequence* after(float delay, std::function<void()> fn) {
    return Sequence::create(DelayTime::create(delay), CallFunc::create(std::move(fn)));
}

void settle(Node* node, float from) {
    node->setVisible(true);
    node->setScale(from);
    node->runAction(Sequence::create(ScaleTo::create(0.04f, 0.9f), ScaleTo::create(0.04f, 1.f)));
}

}  // namespace battleend
