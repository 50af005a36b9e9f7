/*
 * Turns touches into item callbacks: the menu finds the topmost item under the finger, marks it
 * selected, and activates it if the finger lifts while it is still selected. Between the start and
 * end of a press, the menu holds the tracked touch and the selected item, and stopTracking()
 * resets both however the press ends. Sprite items work out from their enabled and selected flags
 * which of up to three child images to show. The alignment methods place the items in a row or
 * column centred on the menu's origin.
 */
#include "engine/widgets/Menu.h"

#include <algorithm>

#include "engine/base/Director.h"
#include "engine/display/Sprite.h"

namespace engine {

// ---- MenuItem ----

MenuItem* MenuItem::create() { return create(MenuCallback{}); }

MenuItem* MenuItem::create(MenuCallback callback) {
    return make<MenuItem>(&MenuItem::initWithCallback, std::move(callback));
}

bool MenuItem::initWithCallback(MenuCallback callback) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    callback_ = std::move(callback);
    enabled_ = true;
    selected_ = false;
    return true;
}

std::string MenuItem::getDescriptionDetail() const {
    std::string d;
    if (!enabled_) d = "disabled";
    // Both flags can be set at once, which gives "disabled selected".
    if (selected_) d += d.empty() ? "selected" : " selected";
    return d;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (and its menu) from the tree.
    RefPtr<MenuItem> keep(this);
    // Calling a copy keeps the running function alive even if callback_ is replaced meanwhile.
    MenuCallback callback = callback_;
    callback(this);
}

// The item's box in its parent's space, without scale or rotation: a 40 by 20 item at (100, 50)
// with a centred anchor gives origin (80, 40). Touches are not tested against it; itemForTouch()
// converts the point instead.
Rect MenuItem::rect() const {
    Vec2 anchor = getAnchorPointInPoints();
    return Rect(position_.x - anchor.x, position_.y - anchor.y, contentSize_.width, contentSize_.height);
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    return make<MenuItemSprite>(&MenuItemSprite::initWithNormalSprite, normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    // Comes first because the image setters read the enabled and selected flags to choose what
    // shows.
    initWithCallback(std::move(callback));
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    // Fading the item fades whichever image shows.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// Swaps the child behind one of the three image pointers; a null image just empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int zOrder) {
    // Setting the same image again must stop here, or the code below would add it and then remove
    // it.
    if (slot == image) return;
    if (image) {
        addChild(image, zOrder);
        // Lines up the image's lower left corner with the item's own origin.
        image->setAnchorPoint(Vec2(0, 0));
    }
    if (slot) removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image, 0);
    // Only the normal image sizes the item, and with it the touch area; a larger selected image
    // does not widen it. Setting null keeps the previous size.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, 0);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image, 0);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    if (enabled_ == on) return;
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

// A state without its own image falls back to the normal one. A disabled item never shows the
// selected image, even while its selected flag is set.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImage_)
        shown = selectedImage_;
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::make(Node* normal, Node* selected, Node* disabled, MenuCallback callback) {
    // Qualified because a plain make would find this class's own function instead of the engine's
    // template.
    return engine::make<MenuItemImage>(&MenuItemImage::initWithNormalSprite, normal, selected, disabled,
                                       std::move(callback));
}

namespace {
// An empty name means no image for that state, so nothing is loaded and the slot stays null.
Node* spriteFromFile(const std::string& file) { return file.empty() ? nullptr : Sprite::create(file); }
Node* spriteFromFrame(const std::string& name) {
    return name.empty() ? nullptr : Sprite::createWithSpriteFrameName(name);
}
}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     MenuCallback callback) {
    return create(normalFile, selectedFile, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, MenuCallback callback) {
    return make(spriteFromFile(normalFile), spriteFromFile(selectedFile), spriteFromFile(disabledFile),
                std::move(callback));
}

MenuItemImage* MenuItemImage::createWithSpriteFrameNames(const std::string& normalFrame,
                                                         const std::string& selectedFrame,
                                                         const std::string& disabledFrame, MenuCallback callback) {
    return make(spriteFromFrame(normalFrame), spriteFromFrame(selectedFrame), spriteFromFrame(disabledFrame),
                std::move(callback));
}

// Builds a new sprite for the frame, which replaces the old child instead of altering it.
void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// ---- Menu ----

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) { return make<Menu>(&Menu::initWithArray, items); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    // Placed at the centre of the window; items are laid out around its origin.
    Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    setTouchMode(TouchMode::OneByOne);
    setSwallowsTouches(true);
    // Priority, mode and swallowing are all in place before touches are enabled below.
    touchPriority_ = kMenuDefaultTouchPriority;
    setTouchEnabled(true);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Later items get a higher order, so they draw over earlier ones and win the touch where they
    // overlap. Null entries are skipped and use up no number.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    return true;
}

// Lists the items in child order, which the alignment methods follow; children of other types are
// left out.
std::vector<MenuItem*> Menu::items() const {
    std::vector<MenuItem*> out;
    for (Node* child : getChildren())
        if (auto* item = dynamic_cast<MenuItem*>(child)) out.push_back(item);
    return out;
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Vec2 world = touch->getLocation();
    // Children are kept in drawing order; the last drawn is on top.
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items are passed over, so an item beneath them can still take the
        // touch.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // In the item's own space its position, scale and rotation are already undone, so the
        // plain content size is enough: a 40 by 20 item scaled by 2 responds over 80 by 40 of the
        // menu.
        Vec2 local = item->convertToNodeSpace(world);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::ccTouchBegan(Touch* touch, Event*) {
    // One finger at a time: a second touch is refused while the first is tracked.
    if (tracked_.busy() || !enabled_ || !isVisibleInTree()) return false;
    stopTracking();
    MenuItem* item = itemForTouch(touch);
    // A touch that hits no item is not claimed, even though the menu swallows those it takes.
    if (!item) return false;
    tracked_.track(touch);
    selectedItem_ = item;
    item->selected();
    return true;
}

// Sliding onto another item moves the selection there, and sliding off all of them clears it; the
// press goes on, so coming back selects again.
void Menu::ccTouchMoved(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    MenuItem* item = itemForTouch(touch);
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::ccTouchEnded(Touch* touch, Event*) {
    if (!tracked_.is(touch)) return;
    // The callback may release the menu as well as the item.
    RefPtr<Menu> keep(this);
    // Taken before stopTracking(), which resets the member. The item is therefore already
    // unselected when its callback runs.
    RefPtr<MenuItem> item = selectedItem_;
    stopTracking();
    // An item removed while pressed is not activated.
    if (item && item->getParent() == this) item->activate();
}

void Menu::ccTouchCancelled(Touch* touch, Event*) {
    if (tracked_.is(touch)) stopTracking();
}

// Ends the press without activating anything; calling it with no press going on does no harm.
void Menu::stopTracking() {
    tracked_.clear();
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    // Leaving the scene drops the press, so no item is left looking pressed.
    stopTracking();
    LayerRGBA::onExit();
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    std::vector<MenuItem*> list = items();
    // Starting at minus one padding cancels the one added after the last item. Widths 40 and 60
    // with padding 10 give 110, so the row runs from -55 to 55 and centred anchors land at -35 and
    // 25.
    float width = -padding;
    for (MenuItem* item : list) width += item->getContentSize().width * item->getScaleX() + padding;
    float x = -width / 2.f;
    for (MenuItem* item : list) {
        float w = item->getContentSize().width * item->getScaleX();
        // Here x is the item's left edge; the anchor share of the scaled width turns it into a
        // position.
        item->setPosition(Vec2(x + w * item->getAnchorPoint().x, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    std::vector<MenuItem*> list = items();
    float height = -padding;
    for (MenuItem* item : list) height += item->getContentSize().height * item->getScaleY() + padding;
    // Starts at the top edge and works down, so the first item is the highest. Heights 40 and 60
    // with padding 10 put centred anchors at 35 and -25.
    float y = height / 2.f;
    for (MenuItem* item : list) {
        float h = item->getContentSize().height * item->getScaleY();
        // Since y is the item's top edge, the distance down to its anchor is the part of the
        // height above the anchor.
        item->setPosition(Vec2(0, y - h * (1.f - item->getAnchorPoint().y)));
        y -= h + padding;
    }
}

}  // namespace engine
