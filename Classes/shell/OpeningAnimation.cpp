/*
 * Plays a full-screen cartoon as a layer and reports back when it is over. Both playAnimation
 * methods go through play(), which stores the completion, builds the sprite and starts it. The end
 * event, a confirmed skip and a failed start all lead to close(), which acts once: it schedules
 * the layer's removal and then runs the stored completion.
 */
#include "shell/OpeningAnimation.h"

#include "base/DesignCanvas.h"
#include "base/WindowEntry.h"
#include "shell/BaseDialog.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "shell/NewSKBaseSprite.h"

namespace {
constexpr int kLayerPriority = static_cast<int>(0x80000004u);
}  // namespace

OpeningAnimation* OpeningAnimation::create() { return engine::make<OpeningAnimation>(&OpeningAnimation::init); }

bool OpeningAnimation::init() {
    engine::Layer::init();
    hollin::takeTouches(this, kLayerPriority);
    engine::Node* button = dialoglayout::button(
        "skip_pian_tou.png", "skip_pian_tou.png", [this] { skip(); }, hollin::kOverlayPriority);
    if (button) {
        button->setName("skip");
        button->setPosition(hollin::kDesignWidth - 65, 65);
        addChild(button, 10000, kTagSkip);
    }
    return true;
}

void OpeningAnimation::playAnimation_1(std::function<void()> completion) {
    play("pian_tou_donghua_", "pian_tou_donghua_01", true, std::move(completion));
}

void OpeningAnimation::playAnimation_2(std::function<void()> completion) {
    play("xu_zhang_", "xu_zhang", false, std::move(completion));
}

void OpeningAnimation::play(const std::string& skeleton, const std::string& animation, bool centred,
                            std::function<void()> completion) {
    // Stored first, because the failure paths below call close(), which takes the completion from
    // this member.
    completion_ = std::move(completion);
    // The value of cLang completes the name: if it were "en", "xu_zhang_" would become
    // "xu_zhang_en", used for skeleton and atlas alike.
    std::string name = skeleton + CLanguage::Self()->getData("cLang");
    SKAnimationSprite* sprite = SKAnimationSprite::create(name, name);
    if (!sprite) {
        // Without its cartoon the layer would cover the game for good.
        engine::log("@@ SPRIT: opening cartoon %s cannot be built; entering the game", name.c_str());
        close();
        return;
    }
    // With both flags off, the ended cartoon is neither hidden nor put back into its setup pose
    // while the layer waits for removal.
    sprite->setNeedHideAfterEnd(false);
    sprite->setNeedResetAfterEnd(false);
    // The sprite is this layer's child: its end callback cannot outlive the layer.
    sprite->addCallbackX(
        NSK_E_End, [this](NewSKBaseSprite*) { close(); }, false);
    if (centred) sprite->setPosition(568, 320);
    addChild(sprite, 0, kTagCartoon);
    // An animation that did not start sends no end event, so the layer has to be closed from here.
    if (!sprite->setAnimationByName(animation, false)) {
        engine::log("@@ SPRIT: %s has no animation %s; entering the game", name.c_str(), animation.c_str());
        close();
    }
}

void OpeningAnimation::skip() {
    auto* data = DialogData::create();
    CLanguage* texts = CLanguage::Self();
    data->title = texts->getData("跳过动画");
    data->text = texts->getData("跳过动画") + "?";
    data->okLabel = texts->getData("跳过");
    // The dialog is this layer's child: its function cannot outlive the layer.
    data->okFunction = [this] { close(); };
    // A second tap on skip replaces the open question instead of stacking another one.
    removeChildByTag(kTagSkipDialog);
    addChild(BaseDialog::create(data, hollin::kOverlayPriority), hollin::kOverlayZ, kTagSkipDialog);
}

void OpeningAnimation::close() {
    // The cartoon's end and a confirmed skip can both arrive: only the first closes.
    if (closed_) return;
    // Set before the completion runs, so a close() called from inside it returns at once.
    closed_ = true;
    runAction(engine::RemoveSelf::create());
    std::function<void()> completion = std::move(completion_);
    completion_ = nullptr;
    if (completion) completion();
}
