#include "shell/BaseDialog.h"

DialogData* DialogData::create() { return engine::makeAutoreleased<DialogData>(); }

BaseDialog* BaseDialog::create(engine::Ref* dialogData, int priority) {
    auto* d = new BaseDialog();
    d->init(dialogData, priority);
    d->autorelease();
    return d;
}
bool BaseDialog::init(engine::Ref*, int priority) {
    engine::Layer::init();
    dialogPriority_ = priority;
    buttonPriority_ = priority - 1;
    return true;
}
void BaseDialog::decorate(DialogData*) {}
void BaseDialog::clickOK() {}
void BaseDialog::clickCancel() {}
void BaseDialog::postOK() {}
void BaseDialog::close() {}
void BaseDialog::onEnter() { engine::Layer::onEnter(); }
void BaseDialog::onEnterTransitionDidFinish() { engine::Layer::onEnterTransitionDidFinish(); }
void BaseDialog::onExit() { engine::Layer::onExit(); }
void BaseDialog::addButton(const std::string&, const std::string&, const std::string&, const engine::Vec2&, int,
                           std::function<void()>) {}
