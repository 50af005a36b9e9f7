/*
 * Keeps a stencil node beside the children and passes lifecycle calls and visits on to it, since
 * the base class does not know it as a child. The stencil is retained while it is set. It may also
 * belong to another parent, so its running state and its parent are checked before either is
 * changed.
 */
#include "engine/display/ClippingNode.h"

#include <cmath>
#include <cstdio>

#include "engine/display/RenderTexture.h"

namespace engine {

ClippingNode* ClippingNode::create() { return create(nullptr); }

ClippingNode* ClippingNode::create(Node* stencil) {
    return make<ClippingNode>([&](ClippingNode* c) {
        if (!c->init()) return false;
        c->setStencil(stencil);
        return true;
    });
}

ClippingNode::~ClippingNode() { detachStencil(); }

std::string ClippingNode::getDescriptionDetail() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "threshold=%g%s", alphaThreshold_, inverted_ ? " inverted" : "");
    if (!stencil_) return std::string("stencil=none ") + buf;
    std::string s = std::string("stencil=") + stencil_->getDescriptionClass();
    std::string detail = stencil_->getDescriptionDetail();
    if (!detail.empty()) s += "(" + detail + ")";
    return s + " " + buf;
}

void ClippingNode::detachStencil() {
    if (!stencil_) return;
    if (stencil_->isRunning()) stencil_->onExit();
    // A stencil that came with another parent keeps it; only the link made by setStencil() is
    // undone.
    if (stencil_->getParent() == this) stencil_->setParent(nullptr);
    stencil_->release();
    stencil_ = nullptr;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // Retained before the old stencil goes, as releasing that one could free the last other
    // reference to the new one.
    if (stencil) stencil->retain();
    detachStencil();
    stencil_ = stencil;
    if (!stencil_) return;
    if (!stencil_->getParent()) stencil_->setParent(this);
    // A stencil set on a running node has missed onEnter(), so it is entered here.
    if (running_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::setAlphaThreshold(float threshold) {
    // NaN is tested first because it would fail both range comparisons and pass through unclamped.
    alphaThreshold_ = std::isnan(threshold) ? 1.f : (threshold < 0.f ? 0.f : (threshold > 1.f ? 1.f : threshold));
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (stencil_) stencil_->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (stencil_) stencil_->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

void ClippingNode::visit() {
    if (!visible_) return;
    if (stencil_) {
        // The pause lasts to the end of this block, so the stencil's visit falls under it and the
        // children's does not.
        RenderTexture::DrawingPause pause;
        stencil_->visit();
    }
    Node::visit();
}

}  // namespace engine
