// A clipping node: its children show only where its stencil node is (or is
// not, when inverted), counting stencil pixels whose alpha is above the
// threshold. Nothing is drawn or clipped; the settings are kept for
// inspection. The stencil is not one of the children, but it takes part in
// the lifecycle (enter, exit, cleanup) and in visits as a child would, and its
// parent is the clipping node so its transform follows it. While visited it
// draws into no render texture.
#pragma once

#include "engine/nodes/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    const char* getDescriptionClass() const override { return "ClippingNode"; }
    // The stencil's class and detail, the threshold and the inverted flag.
    std::string getDescriptionDetail() const override;

    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    // Clamped to 0..1; 1 means every stencil pixel counts.
    void setAlphaThreshold(float threshold);
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setInverted(bool on) { inverted_ = on; }
    bool isInverted() const { return inverted_; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;

private:
    void detachStencil();
    Node* stencil_ = nullptr;  // retained
    float alphaThreshold_ = 1.f;
    bool inverted_ = false;
};

}  // namespace engine
