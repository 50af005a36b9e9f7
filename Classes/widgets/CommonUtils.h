// Small UI helpers shared by every screen: invisible touch areas with
// function-object handlers, two-image buttons, radio buttons, per-frame
// updater nodes, builder-file and sprite loading with a white stand-in frame,
// UTF-8 splitting and combination enumeration. The counted touch lock and the
// update folder sit below the widgets (base/TouchLock.h, base/UpdatePath.h)
// and come with this header. GL thread only.
#pragma once

#include <tinyxml2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/TouchLock.h"
#include "base/UpdatePath.h"
#include "engine/engine.h"

namespace CommonUtils {

// Tags that getButton gives the two images of a button, so that other code
// can find them.
constexpr int kButtonNormalTag = 23319293;
constexpr int kButtonPressedTag = 22310920;

// An invisible rectangular touch area. While it is in the running scene it is
// registered with the touch dispatcher as a targeted delegate. The node's
// position is the centre of its touch rectangle (anchor, scale and rotation
// are not considered).
//
// Began: a disabled node declines; a set touchBegan handler alone decides
// whether the touch is claimed (no hit test); otherwise a touch inside is
// claimed and touchDoBegin(true) runs. Later phases of a claimed touch run
// the full handler when set, else the do-handler with isTouchInNode. A node
// disabled while holding a touch gets no further calls for it.
class ButtonNode : public engine::Node, public engine::TargetedTouchDelegate {
public:
    using TouchHandler = std::function<bool(ButtonNode*, engine::Touch*, engine::Event*)>;
    using TouchPhaseHandler = std::function<void(ButtonNode*, engine::Touch*, engine::Event*)>;
    using TouchDoHandler = std::function<void(bool inside)>;

    static constexpr int kDefaultPriority = 1;

    // Enabled, priority 1, not swallowing, no handlers.
    static ButtonNode* create(const engine::Size& size);

    const char* getDescriptionClass() const override { return "ButtonNode"; }
    void onEnter() override;
    void onExit() override;

    virtual bool init(const engine::Size& size);
    using engine::Node::init;
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    virtual engine::Size getTouchSize() const { return touchSize_; }
    virtual void setTouchSize(const engine::Size& size) { touchSize_ = size; }
    virtual bool getEnable() const { return enable_; }
    virtual bool getSwallow() const { return swallow_; }
    virtual int getPriority() const { return priority_; }

    virtual TouchHandler getTouchBegan() const { return touchBegan_; }
    virtual void setTouchBegan(TouchHandler h) { touchBegan_ = std::move(h); }
    virtual TouchPhaseHandler getTouchMoved() const { return touchMoved_; }
    virtual void setTouchMoved(TouchPhaseHandler h) { touchMoved_ = std::move(h); }
    virtual TouchPhaseHandler getTouchEnded() const { return touchEnded_; }
    virtual void setTouchEnded(TouchPhaseHandler h) { touchEnded_ = std::move(h); }
    virtual TouchPhaseHandler getTouchCancelled() const { return touchCancelled_; }
    virtual void setTouchCancelled(TouchPhaseHandler h) { touchCancelled_ = std::move(h); }
    virtual TouchDoHandler getTouchDoBegin() const { return touchDoBegin_; }
    virtual void setTouchDoBegin(TouchDoHandler h) { touchDoBegin_ = std::move(h); }
    virtual TouchDoHandler getTouchDoMove() const { return touchDoMove_; }
    virtual void setTouchDoMove(TouchDoHandler h) { touchDoMove_ = std::move(h); }
    virtual TouchDoHandler getTouchDoEnd() const { return touchDoEnd_; }
    virtual void setTouchDoEnd(TouchDoHandler h) { touchDoEnd_ = std::move(h); }
    virtual TouchDoHandler getTouchDoCancel() const { return touchDoCancel_; }
    virtual void setTouchDoCancel(TouchDoHandler h) { touchDoCancel_ = std::move(h); }

    // Disabling drops the touches the node holds.
    void setEnable(bool on);
    // Takes effect the next time the node registers (when it enters the scene).
    void setSwallow(bool on) { swallow_ = on; }
    // Changes a live registration at once.
    void setPriority(int priority);
    // False without a parent. The touch in the parent's space lies strictly
    // inside the rectangle of the touch size centred on the node's position.
    bool isTouchInNode(engine::Touch* touch) const;

    bool isRegisteredForTouches() const { return registered_; }

protected:
    enum class Phase { Moved, Ended, Cancelled };
    // Runs the handler of a later phase for a touch the node claimed.
    void handlePhase(Phase phase, engine::Touch* touch, engine::Event* event);
    bool holdsTouch(const engine::Touch* touch) const;

    engine::Size touchSize_;
    bool enable_ = true;
    bool swallow_ = false;
    int priority_ = kDefaultPriority;
    TouchHandler touchBegan_;
    TouchPhaseHandler touchMoved_, touchEnded_, touchCancelled_;
    TouchDoHandler touchDoBegin_, touchDoMove_, touchDoEnd_, touchDoCancel_;

    bool registered_ = false;
    std::vector<int> claimed_;  // ids of the touches this node holds
};

// A button from a normal and a pressed node. None when a node is missing or
// the pressed node already has a parent. The touch size is `size` when both
// its sides are at least 1, otherwise the normal node's content size plus 5
// by 5. When the normal node already has a parent the button takes its place
// (same parent, z order and position) and the normal node moves into the
// button at (0, 0). Pressing shows the pressed node; sliding out shows the
// normal one again; releasing inside calls `function`.
ButtonNode* getButton(engine::Node* normalNode, engine::Node* pressedNode, std::function<void()> function,
                      const engine::Size& size = engine::Size());
// The same with a sprite made from each picture file (touch size: the normal
// picture plus 5 by 5).
ButtonNode* getButton(const std::string& normalImageFile, const std::string& pressedImageFile,
                      std::function<void()> function);

// A normal image, a selected image and a label sprite (which may be null) at
// the origin, over a touch area of the normal image's size whose release
// inside calls the select function. Tapping does not change the look; the
// caller decides and calls select. All three images show until select is
// first called.
class RadioButton : public engine::Node {
public:
    static RadioButton* create(const std::string& normalImageFile, const std::string& selectedImageFile,
                               engine::Node* labelSprite, std::function<void()> function);
    const char* getDescriptionClass() const override { return "RadioButton"; }

    virtual bool init(const std::string& normalImageFile, const std::string& selectedImageFile,
                      engine::Node* labelSprite, std::function<void()> function);
    using engine::Node::init;

    // Shows (true) or hides the selected image and the label together.
    void select(bool flag);
    void setPriority(int priority);

    engine::Sprite* getNormalSprite() const { return normal_; }
    engine::Sprite* getSelectedSprite() const { return selected_; }
    engine::Node* getLabelSprite() const { return label_; }
    ButtonNode* getButtonNode() const { return button_; }

private:
    engine::Sprite* normal_ = nullptr;  // children
    engine::Sprite* selected_ = nullptr;
    engine::Node* label_ = nullptr;
    ButtonNode* button_ = nullptr;
    std::function<void()> function_;
};

// Calls its function with the frame time every frame while it is in the
// running scene and updating. Pausing pauses every scheduled work and action
// of the node.
class UpdateNode : public engine::Node {
public:
    using UpdateFunction = std::function<void(float)>;
    static UpdateNode* create();
    const char* getDescriptionClass() const override { return "UpdateNode"; }
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    virtual UpdateFunction getUpdateFunction() const { return function_; }
    virtual void setUpdateFunction(UpdateFunction fn) { function_ = std::move(fn); }

    void setUpdate(bool flag);
    bool isUpdating() const { return updating_; }

private:
    bool updating_ = true;
    UpdateFunction function_;
};

// A touch area that repeats while it is held. A touch claimed inside starts a
// repeating step (first after `delay`, then every `interval` seconds); each
// step counts one more repetition, marks that the long press has fired and
// calls the handler with the count and false; a handler answering false stops
// every schedule of the node. When the touch ends or is cancelled the
// repetition stops; the handler then gets (count, true) when the long press
// fired, or (0, true) for a plain tap released inside.
class LongPressButton : public ButtonNode {
public:
    using Handler = std::function<bool(int count, bool finished)>;
    static constexpr float kDefaultDelay = 0.5f;
    static constexpr float kDefaultInterval = 0.1f;

    static LongPressButton* create(const engine::Size& size, Handler handler, float interval = kDefaultInterval,
                                   float delay = kDefaultDelay);
    const char* getDescriptionClass() const override { return "LongPressButton"; }
    bool ccTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void ccTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void ccTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onExit() override;

    void setHandler(Handler h) { handler_ = std::move(h); }
    int getRepeatCount() const { return count_; }
    bool hasLongPressFired() const { return fired_; }

private:
    void repeatStep(float dt);
    void finish(bool inside);

    Handler handler_;
    float interval_ = kDefaultInterval;
    float delay_ = kDefaultDelay;
    int count_ = 0;
    bool fired_ = false;
    bool holding_ = false;
};

// Reads "ccbi/" + name with `owner` binding members and selectors and the
// window size as parent size; adds the root to `parent` when both exist.
// None when the file cannot be read.
engine::Node* loadBuilderFile(const std::string& name, engine::Node* parent, engine::Ref* owner);

// The key under which the 2 x 2 white texture is cached.
extern const char* const kWhiteTextureKey;
// The frame of that name, else a frame of a picture file of that name; when
// neither exists the texture cache is logged and the 2 x 2 white frame is
// returned. Never null.
engine::SpriteFrame* loadSpriteFrame(const std::string& name);
engine::Sprite* loadSprite(const std::string& name);
engine::Scale9Sprite* loadScale9Sprite(const std::string& name);
// The texture of the named frame; null (after logging the cache) when missing.
engine::Texture2D* loadTexture(const std::string& name);
// The texture of a picture file that exists; null for a missing file (the
// texture cache alone would hand it a placeholder).
engine::Texture2D* loadPictureFile(const std::string& file);
// A sprite / nine-slice sprite of a whole picture file; none when the file
// is missing.
engine::Sprite* createRawSprite(const std::string& file);
engine::Scale9Sprite* createRawScale9Sprite(const std::string& file);
// The 2 x 2 white texture, made on first use.
engine::Texture2D* getWhiteTexture();

// Parses baseName + ".xml" (entities processed, white space preserved); none
// when it cannot be read or parsed.
std::unique_ptr<tinyxml2::XMLDocument> getXML(const std::string& baseName);

// Appends one string per UTF-16 unit of the text, or with `prefix` the growing
// prefixes (1, 2, ... n units). The list is appended to, never cleared. A null
// text appends nothing.
void str_to_char_utf8(const char* text, std::vector<std::string>& out, bool prefix);

// Replaces `out` with every k-element subset of 1..m, each in decreasing
// order, from (k, ..., 1) to (m, ..., m-k+1) in lexicographic order of the
// decreasing sequences. Empty unless 1 <= k <= m.
void generateCombination(int m, int k, std::vector<std::vector<int>>& out);

}  // namespace CommonUtils
