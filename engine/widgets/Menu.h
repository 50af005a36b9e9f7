// Menus: a layer of tappable items.
//
// A menu registers as a swallowing targeted touch delegate at its touch
// priority (kMenuDefaultTouchPriority unless changed) while it runs. A touch
// begins on the topmost enabled, visible item whose rectangle contains it;
// the item is selected while the finger stays on it, moving onto another item
// moves the selection, and the item under the finger when the touch ends is
// activated. Touches that begin on no item are left to other delegates.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/widgets/TrackedTouch.h"

namespace engine {

class SpriteFrame;

constexpr int kMenuDefaultTouchPriority = -128;

// What an item calls when it is activated; the argument is the item.
using MenuCallback = std::function<void(Ref* sender)>;

// A member selector `void T::method(Ref*)` bound to its target.
template <class T>
MenuCallback menuSelector(T* target, void (T::*selector)(Ref*)) {
    return [target, selector](Ref* sender) { (target->*selector)(sender); };
}

// The base item: a rectangle with a callback, enabled and selected flags.
class MenuItem : public NodeRGBA {
public:
    static MenuItem* create();
    static MenuItem* create(MenuCallback callback);
    template <class T>
    static MenuItem* create(T* target, void (T::*selector)(Ref*)) {
        return create(menuSelector(target, selector));
    }
    bool initWithCallback(MenuCallback callback);
    const char* getDescriptionClass() const override { return "MenuItem"; }
    std::string getDescriptionDetail() const override;

    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    template <class T>
    void setTarget(T* target, void (T::*selector)(Ref*)) {
        callback_ = menuSelector(target, selector);
    }

    // Calls the callback when the item is enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // The item's rectangle in its parent's space.
    Rect rect() const;

protected:
    MenuCallback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by up to three nodes: the normal image, the image while
// selected and the image while disabled. A missing selected or disabled image
// falls back to the normal one. The item takes the normal image's size.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, MenuCallback callback = {});
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback) {
        return create(normal, selected, nullptr, std::move(callback));
    }
    template <class T>
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, T* target, void (T::*selector)(Ref*)) {
        return create(normal, selected, disabled, menuSelector(target, selector));
    }
    template <class T>
    static MenuItemSprite* create(Node* normal, Node* selected, T* target, void (T::*selector)(Ref*)) {
        return create(normal, selected, nullptr, menuSelector(target, selector));
    }
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, MenuCallback callback);
    const char* getDescriptionClass() const override { return "MenuItemSprite"; }

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

protected:
    // Shows the one image that fits the item's state.
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int zOrder);

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A sprite item made from picture files or from frame names. An empty name
// leaves that image out. Missing pictures or frames show the display nodes'
// placeholders (and log a line), so the item keeps working.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 MenuCallback callback = {});
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, MenuCallback callback = {});
    template <class T>
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile, T* target,
                                 void (T::*selector)(Ref*)) {
        return create(normalFile, selectedFile, std::string(), menuSelector(target, selector));
    }
    static MenuItemImage* createWithSpriteFrameNames(const std::string& normalFrame, const std::string& selectedFrame,
                                                     const std::string& disabledFrame = "", MenuCallback callback = {});
    const char* getDescriptionClass() const override { return "MenuItemImage"; }

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

private:
    static MenuItemImage* make(Node* normal, Node* selected, Node* disabled, MenuCallback callback);
};

class Menu : public LayerRGBA {
public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... I>
    static Menu* create(MenuItem* first, I*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    bool initWithArray(const std::vector<MenuItem*>& items);
    const char* getDescriptionClass() const override { return "Menu"; }

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

    // Items side by side (centred on the menu's origin), `padding` apart.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Items one above the other, the first on top.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);

    // The item being pressed, if any.
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    bool ccTouchBegan(Touch* touch, Event* event) override;
    void ccTouchMoved(Touch* touch, Event* event) override;
    void ccTouchEnded(Touch* touch, Event* event) override;
    void ccTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    static constexpr float kDefaultPadding = 5.f;

protected:
    MenuItem* itemForTouch(Touch* touch) const;
    void stopTracking();
    std::vector<MenuItem*> items() const;

    bool enabled_ = true;
    TrackedTouch tracked_;
    RefPtr<MenuItem> selectedItem_;
};

}  // namespace engine
