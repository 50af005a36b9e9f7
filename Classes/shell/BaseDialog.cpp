/*
 * Builds a question box whose title, text, buttons and functions come from one data record, and
 * closes it with a shrink. init lays out the box and its labels before decorate fills them,
 * because decorate writes to both labels. A click settles which function is pending and calls
 * close; the end of the shrink runs that function through postOK and then removes the dialog.
 * closing_ is the shared guard that makes later clicks count for nothing.
 */
#include "shell/BaseDialog.h"

#include "base/DesignCanvas.h"
#include "base/WindowEntry.h"
#include "shell/DialogLayout.h"

using dialoglayout::fromCentre;

DialogData* DialogData::create() { return engine::make<DialogData>(); }

BaseDialog* BaseDialog::create(engine::Ref* dialogData, int priority) {
    return engine::make<BaseDialog>(&BaseDialog::init, dialogData, priority);
}

bool BaseDialog::init(engine::Ref* dialogData, int priority) {
    engine::Layer::init();
    setName(kName);
    dialogPriority_ = priority;
    // The dialog accepts every touch, so its buttons need a priority that is asked earlier, which
    // is the smaller number.
    buttonPriority_ = priority - 1;
    hollin::takeTouches(this, dialogPriority_);

    // A child of the dialog and not of box_, so the dimming keeps its full size while the box
    // scales.
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 204), hollin::kDesignWidth, hollin::kDesignHeight));
    box_ = engine::Node::create();
    box_->setName("box");
    box_->setPosition(568, 320);
    addChild(box_);
    auto* background = dialoglayout::centredPanel("jun_tuan_san_jie_bei.png", 2, 2, engine::Size(504, 335));
    background->setPosition(fromCentre(580, 315.5f));
    box_->addChild(background);
    auto* plate = engine::Sprite::createWithSpriteFrameName("jun_tuan_san_jie_biao.png");
    plate->setPosition(fromCentre(578.5f, 152));
    box_->addChild(plate);
    titleLabel_ = dialoglayout::text("", "BaseDialog_ttfTitle", engine::Size());
    titleLabel_->setName("title");
    titleLabel_->setPosition(fromCentre(584, 150.86f));
    box_->addChild(titleLabel_);
    textLabel_ = dialoglayout::text("", "BaseDialog_ttfText", engine::Size(411, 88));
    textLabel_->setName("text");
    textLabel_->setPosition(fromCentre(584.5f, 280));
    box_->addChild(textLabel_);

    if (auto* data = engine::as<DialogData>(dialogData)) decorate(data);
    return true;
}

// Nothing here removes earlier buttons, so it is meant to run once per dialog.
void BaseDialog::decorate(DialogData* data) {
    if (!data) return;
    titleLabel_->setString(data->title);
    textLabel_->setString(data->text);
    okFunction_ = data->okFunction;
    cancelFunction_ = data->cancelFunction;
    switch (data->style) {
        case DialogData::OneCentred:
            addButton("ji_ce_an_niu.png", "ji_ce_an_niu_down.png", "you_xiang_que_ding_zi.png",
                      engine::Vec2(575.5f, 404), kTagOk, kOkName, [this] { clickOK(); });
            break;
        // Falls through on purpose of the layout: style 1 gets Cancel at x 477.5 and then OK at
        // 681.5, while style 2 enters below and gets OK alone.
        case DialogData::OkAndCancel:
            addButton("jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an_down.png", "ji_ce_qu_xiao_zi.png",
                      engine::Vec2(477.5f, 404), kTagCancel, kCancelName, [this] { clickCancel(); });
            [[fallthrough]];
        case DialogData::OneRight:
            addButton("jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png", "you_xiang_que_ding_zi.png",
                      engine::Vec2(681.5f, 404), kTagOk, kOkName, [this] { clickOK(); });
            break;
        default: break;
    }
}

void BaseDialog::addButton(const std::string& normal, const std::string& pressed, const std::string& textPicture,
                           const engine::Vec2& designPoint, int tag, const char* name, std::function<void()> fn) {
    engine::Node* button = dialoglayout::button(normal, pressed, std::move(fn), buttonPriority_);
    // Without a button its text picture is left out as well.
    if (!button) return;
    button->setName(name);
    button->setPosition(fromCentre(designPoint.x, designPoint.y));
    box_->addChild(button, 0, tag);
    auto* label = engine::Sprite::createWithSpriteFrameName(textPicture);
    label->setPosition(fromCentre(designPoint.x, designPoint.y));
    box_->addChild(label, 1);
}

void BaseDialog::clickOK() {
    if (closing_) return;
    // Only stores the function; postOK runs it once the box has shrunk.
    pending_ = okFunction_;
    close();
}

void BaseDialog::clickCancel() {
    if (closing_) return;
    // Runs at once, while the dialog is still open. Clearing pending_ afterwards leaves postOK
    // with nothing to run.
    if (cancelFunction_) cancelFunction_();
    pending_ = nullptr;
    close();
}

void BaseDialog::postOK() {
    // Moved into a local first, so the member is already empty when the function runs and a second
    // postOK does nothing.
    std::function<void()> pending = std::move(pending_);
    pending_ = nullptr;
    if (pending) pending();
}

void BaseDialog::close() {
    // A second tap while the box shrinks would run the function twice.
    if (closing_) return;
    closing_ = true;
    // A pop-in that is still running would work on the same scale as the shrink.
    box_->stopAllActions();
    // The callback's reference keeps the dialog alive through postOK, even if the function removes
    // the dialog itself.
    engine::RefPtr<BaseDialog> self(this);
    box_->runAction(engine::Sequence::create(engine::ScaleTo::create(0.16f, 0.5f), engine::CallFunc::create([self] {
                                                 self->postOK();
                                                 self->removeFromParent();
                                             })));
}

void BaseDialog::onEnter() {
    engine::Layer::onEnter();
    // Starts small; popIn follows when the transition has finished.
    box_->setScale(0.2f);
}

void BaseDialog::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // A dialog already told to close must not be popped open again during its shrink.
    if (closing_) return;
    hollin::popIn(box_);
}

void BaseDialog::onExit() { engine::Layer::onExit(); }
