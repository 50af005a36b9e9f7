/*
 * Builds the small nodes the activity screens are put together from, and the question dialog.
 * button() takes picture names and label() draws its string as given, while ask() sends its title,
 * body and confirm label through text() before they reach the dialog.
 */
#include "activities/ActivityWidgets.h"

#include <utility>

#include "base/CLanguage.h"
#include "shell/BaseDialog.h"
#include "shell/WindowManager.h"

namespace activities {

const char* const kFont = "Arial-BoldMT";

CommonUtils::ButtonNode* button(const char* name, const std::string& normal, const std::string& pressed,
                                std::function<void()> action, int priority, const std::string& caption, bool swallow) {
    CommonUtils::ButtonNode* b =
        CommonUtils::getButton(CommonUtils::loadSprite(normal), CommonUtils::loadSprite(pressed), std::move(action));
    // The node is null when getButton() can't make one; callers get that null back before name,
    // priority or caption are set.
    if (!b) return nullptr;
    b->setName(name);
    b->setPriority(priority);
    b->setSwallow(swallow);
    if (!caption.empty()) {
        auto* c = CommonUtils::loadSprite(caption);
        c->setName("caption");
        b->addChild(c, 10);
    }
    return b;
}

engine::LabelTTF* label(const std::string& value, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(value, kFont, size);
    l->setColor(colour);
    return l;
}

std::string text(const std::string& source) { return CLanguage::Self()->getData(source); }

void ask(const std::string& title, const std::string& body, std::function<void()> ok) {
    engine::Scene* scene = WindowManager::sceneToShowOn("activities");
    // With no scene to show on, the question is dropped and `ok` is not run.
    if (!scene) return;
    DialogData* data = DialogData::create();
    data->title = text(title);
    data->text = text(body);
    data->okLabel = text("确定");
    data->okFunction = std::move(ok);
    if (BaseDialog* dialog = BaseDialog::create(data, hollin::kOverlayPriority))
        scene->addChild(dialog, hollin::kOverlayZ);
}

}  // namespace activities
