// Builder loaders of the widgets: menus and their items, control buttons,
// edit boxes and scroll views.
#include "engine/base/Log.h"
#include "engine/builder/BuilderClassLoaders.h"
#include "engine/builder/NodeLoaderLibrary.h"
#include "engine/display/Scale9Sprite.h"
#include "engine/display/Sprite.h"
#include "engine/labels/LabelTTF.h"
#include "engine/widgets/ControlButton.h"
#include "engine/widgets/EditBox.h"
#include "engine/widgets/Menu.h"
#include "engine/widgets/ScrollView.h"

namespace engine {

namespace {

// The size an edit box made by the reader starts with.
const Size kEditBoxDefaultSize(200.f, 40.f);

// The result says whether the name belongs to this class, not whether the value was usable. When
// getBool fails, the item keeps its state and the result is still true, so walkChain does not go
// on to the base classes. The other property functions here keep the same rule; false passes the
// name on to the base class.
bool applyMenuItemProperty(MenuItem* item, const BuilderProperty& p) {
    if (p.name() != "enabled") return false;
    bool b = false;
    if (p.getBool(b)) item->setEnabled(b);
    return true;
}

// The callback is set on the item itself, so the selector's owner plays no part here, unlike in
// bindControl. Control event names do not stop the binding; they only cause a log line.
bool bindMenuItem(MenuItem* item, const BuilderSelector& s) {
    if (!s.controlEvents.empty())
        log("builder: %s: a menu item takes no control events; they are ignored", s.where.c_str());
    item->setCallback(s.callback);
    return true;
}

// The name picks a setter first, so the frame lookup and the sprite creation are written once for
// the three states. Names such as "enabled" match nothing here and go on to MenuItem.
bool applyMenuItemSpriteProperty(MenuItemSprite* item, const BuilderProperty& p) {
    void (MenuItemSprite::*set)(Node*) = nullptr;
    if (p.name() == "normalFrame")
        set = &MenuItemSprite::setNormalImage;
    else if (p.name() == "selectedFrame")
        set = &MenuItemSprite::setSelectedImage;
    else if (p.name() == "disabledFrame")
        set = &MenuItemSprite::setDisabledImage;
    else
        return false;
    // Without a frame the setter is not called and the item keeps the image it had, but the
    // property still counts as taken.
    if (SpriteFrame* frame = builderSpriteFrame(p)) (item->*set)(Sprite::createWithSpriteFrame(frame));
    return true;
}

bool applyMenuProperty(Menu* menu, const BuilderProperty& p) {
    if (p.name() != "enabled") return false;
    bool b = false;
    if (p.getBool(b)) menu->setEnabled(b);
    return true;
}

// The per-state properties of a control button: the state's title, title
// colour and background frame.
struct StateNames {
    ControlState state;
    const char* title;
    const char* titleColor;
    const char* background;
};
// One row per state. The search takes the first match, so a property name may appear only once in
// the whole table. A further state needs just a new row.
constexpr StateNames kButtonStates[] = {
    {ControlState::Normal, "title", "titleColor", "normalBackground"},
    {ControlState::Highlighted, "highlightedTitle", "highlightedTitleColor", "highlightedBackground"},
    {ControlState::Disabled, "disabledTitle", "disabledTitleColor", "disabledBackground"},
    {ControlState::Selected, "selectedTitle", "selectedTitleColor", "selectedBackground"},
};

// Tries the name against the three columns of each row. For example, "selectedTitleColor" matches
// nothing in the first three rows, then the titleColor column of the fourth, and the colour is set
// for ControlState::Selected.
bool applyButtonStateProperty(ControlButton* button, const BuilderProperty& p) {
    const std::string& n = p.name();
    for (const StateNames& s : kButtonStates) {
        if (n == s.title) {
            std::string text;
            if (p.getString(text)) button->setTitleForState(text, s.state);
        } else if (n == s.titleColor) {
            Color3B c;
            if (p.getColor3(c)) button->setTitleColorForState(c, s.state);
        } else if (n == s.background) {
            if (SpriteFrame* frame = builderSpriteFrame(p))
                button->setBackgroundSpriteForState(Scale9Sprite::createWithSpriteFrame(frame), s.state);
        } else {
            // Nothing in this row matched, so the return below must be skipped or the remaining
            // rows would never be tried.
            continue;
        }
        return true;
    }
    return false;
}

// The per-state names are tried first; what they leave is matched here. An EditBox also reaches
// this function, through its base class, for names its own function does not take.
bool applyControlButtonProperty(ControlButton* button, const BuilderProperty& p) {
    if (applyButtonStateProperty(button, p)) return true;
    const std::string& n = p.name();
    bool b = false;
    float f = 0.f;
    Size size;
    std::string text;
    // Null when the title label is of another class. The two font properties are then still taken
    // but change nothing.
    auto* title = dynamic_cast<LabelTTF*>(button->getTitleLabel());
    if (n == "titleFont") {
        if (p.getString(text) && title) {
            title->setFontName(text);
            // The font was changed on the label directly, not through the button, so the button
            // has to be told that its layout is out of date.
            button->needsLayout();
        }
    } else if (n == "titleFontSize") {
        // Leaving here keeps the untouched 0 in f from being reported below as a size that is too
        // small.
        if (!p.getFloat(f)) return true;
        if (f <= 0.f) {
            p.reportInvalid("a size above 0");
        } else if (title) {
            title->setFontSize(f);
            button->needsLayout();
        }
    } else if (n == "preferredSize") {
        if (p.getSize(size)) button->setPreferredSize(size);
    } else if (n == "zoomOnTouchDown") {
        if (p.getBool(b)) button->setZoomOnTouchDown(b);
    } else if (n == "enabled") {
        if (p.getBool(b)) button->setEnabled(b);
    } else if (n == "selected") {
        if (p.getBool(b)) button->setSelected(b);
    } else {
        return false;
    }
    return true;
}

// Combines the named events into one mask and registers a single action for it. Both "touchDown"
// and "touchUpInside" in the list set both bits, and the callback then runs for either. A name
// listed twice changes nothing, because the bits are ORed. Every path returns true, so the walk up
// the base classes ends here even when nothing was bound.
bool bindControl(Control* control, const BuilderSelector& s) {
    static const std::pair<const char*, ControlEvent> kEvents[] = {
        {"touchDown", ControlEvent::TouchDown},
        {"touchDragInside", ControlEvent::TouchDragInside},
        {"touchDragOutside", ControlEvent::TouchDragOutside},
        {"touchUpInside", ControlEvent::TouchUpInside},
        {"touchUpOutside", ControlEvent::TouchUpOutside},
        {"touchCancel", ControlEvent::TouchCancel},
        {"valueChanged", ControlEvent::ValueChanged},
    };
    unsigned events = 0;
    for (const std::string& name : s.controlEvents) {
        bool known = false;
        for (const auto& [n, e] : kEvents) {
            if (name == n) {
                events |= static_cast<unsigned>(e);
                known = true;
            }
        }
        if (!known) log("builder: %s: unknown control event '%s' ignored", s.where.c_str(), name.c_str());
    }
    // Without events named, a control answers a tap.
    if (s.controlEvents.empty()) events = static_cast<unsigned>(ControlEvent::TouchUpInside);
    // Reached with 0 only when events were named and none of them is known, since an empty list
    // got its default above. One known name among unknown ones is enough to bind.
    if (events == 0) {
        log("builder: %s: selector '%s' names no known control event; not bound", s.where.c_str(), s.name.c_str());
        return true;
    }
    // The lambda runs long after this call, so it holds its own copy of the callback and not a
    // reference into s. The owner is the target of the action, and the event that fired is not
    // passed on.
    BuilderCallback callback = s.callback;
    control->addTargetWithActionForControlEvents(
        s.owner, [callback](Ref* sender, ControlEvent) { callback(sender); }, static_cast<ControlEvent>(events));
    return true;
}

// Asked before the control button's function, so "preferredSize" is handled here for edit boxes
// and the button's version is not reached. Names not found here, such as "enabled", go on to
// ControlButton.
bool applyEditBoxProperty(EditBox* box, const BuilderProperty& p) {
    const std::string& n = p.name();
    std::string text;
    float f = 0.f;
    int i = 0;
    Color3B c;
    Size size;
    if (n == "preferredSize") {
        if (!p.getSize(size)) return true;
        // The box is resized first, then both labels are placed by the new height: a size of 300
        // by 60 puts them at y = 30. Either label may be missing and is then skipped.
        box->setPreferredSize(size);
        // The texts sit at the left edge, halfway up.
        for (LabelTTF* label : {box->getTextLabel(), box->getPlaceholderLabel()})
            if (label) label->setPosition(Vec2(EditBox::kTextPadding, size.height / 2.f));
    } else if (n == "text") {
        if (p.getString(text)) box->setText(text);
    } else if (n == "placeholder") {
        if (p.getString(text)) box->setPlaceHolder(text);
    } else if (n == "font") {
        if (p.getString(text)) box->setFontName(text);
    } else if (n == "fontSize") {
        // An unreadable number ends here; only a number that was read and is 0 or less is reported
        // as invalid.
        if (!p.getFloat(f)) return true;
        if (f > 0.f)
            box->setFontSize(f);
        else
            p.reportInvalid("a size above 0");
    } else if (n == "fontColor") {
        if (p.getColor3(c)) box->setFontColor(c);
    } else if (n == "placeholderFontColor") {
        if (p.getColor3(c)) box->setPlaceholderFontColor(c);
    } else if (n == "maxLength") {
        if (p.getInt(i)) box->setMaxLength(i);
    } else if (n == "inputMode") {
        // The starting value never reaches the box by itself: the setter runs only when getChoice
        // succeeds. The flag and the return type below work the same way.
        EditBoxInputMode mode = EditBoxInputMode::Any;
        if (p.getChoice({{"any", EditBoxInputMode::Any},
                         {"emailAddress", EditBoxInputMode::EmailAddress},
                         {"numeric", EditBoxInputMode::Numeric},
                         {"phoneNumber", EditBoxInputMode::PhoneNumber},
                         {"url", EditBoxInputMode::Url},
                         {"decimal", EditBoxInputMode::Decimal},
                         {"singleLine", EditBoxInputMode::SingleLine}},
                        mode))
            box->setInputMode(mode);
    } else if (n == "inputFlag") {
        EditBoxInputFlag flag = EditBoxInputFlag::None;
        if (p.getChoice({{"none", EditBoxInputFlag::None},
                         {"password", EditBoxInputFlag::Password},
                         {"sensitive", EditBoxInputFlag::Sensitive},
                         {"initialCapsWord", EditBoxInputFlag::InitialCapsWord},
                         {"initialCapsSentence", EditBoxInputFlag::InitialCapsSentence},
                         {"initialCapsAllCharacters", EditBoxInputFlag::InitialCapsAllCharacters}},
                        flag))
            box->setInputFlag(flag);
    } else if (n == "returnType") {
        KeyboardReturnType type = KeyboardReturnType::Default;
        if (p.getChoice({{"default", KeyboardReturnType::Default},
                         {"done", KeyboardReturnType::Done},
                         {"send", KeyboardReturnType::Send},
                         {"search", KeyboardReturnType::Search},
                         {"go", KeyboardReturnType::Go}},
                        type))
            box->setReturnType(type);
    } else {
        return false;
    }
    return true;
}

// "viewSize" and "contentSize" are separate properties, each passed to its own setter, so a file
// can give one without the other.
bool applyScrollViewProperty(ScrollView* view, const BuilderProperty& p) {
    const std::string& n = p.name();
    Size size;
    bool b = false;
    if (n == "viewSize") {
        if (p.getSize(size)) view->setViewSize(size);
    } else if (n == "contentSize") {
        if (p.getSize(size)) view->setContentSize(size);
    } else if (n == "direction") {
        ScrollViewDirection d = ScrollViewDirection::Both;
        if (p.getChoice({{"horizontal", ScrollViewDirection::Horizontal},
                         {"vertical", ScrollViewDirection::Vertical},
                         {"both", ScrollViewDirection::Both}},
                        d))
            view->setDirection(d);
    } else if (n == "bounceable") {
        if (p.getBool(b)) view->setBounceable(b);
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Within a class the order matters: the loader has to be registered before its selector binder,
// because setSelectorBinder refuses a class it does not find. Base classes are given by name and
// looked up when a chain is walked.
void registerWidgetLoaders(NodeLoaderLibrary& library) {
    library.registerClass<MenuItem>("MenuItem", "NodeRGBA", applyMenuItemProperty);
    // MenuItemSprite and MenuItemImage get no binder of their own; their selectors reach this one
    // through the base chain.
    library.registerSelectorBinder<MenuItem>("MenuItem", bindMenuItem);
    // The item starts without images; the frame properties of the file supply them later.
    library.registerClass<MenuItemSprite>(
        "MenuItemSprite", "MenuItem", [] { return MenuItemSprite::create(nullptr, nullptr); },
        applyMenuItemSpriteProperty);
    // The empty last argument means no property function of its own, so the frame names are taken
    // by MenuItemSprite.
    library.registerClass<MenuItemImage>("MenuItemImage", "MenuItemSprite",
                                         [] { return MenuItemImage::createWithSpriteFrameNames("", ""); }, {});
    // A menu made in code sits at the window's centre; in a layout its
    // position is the file's, from its parent's origin.
    library.registerClass<Menu>(
        "Menu", "Layer",
        [] {
            Menu* menu = Menu::create();
            menu->setPosition(Vec2());
            return menu;
        },
        applyMenuProperty);

    // The button is made with a label and a background, so that the title font properties have a
    // LabelTTF to work on.
    library.registerClass<ControlButton>(
        "ControlButton", "Layer", [] { return ControlButton::create(LabelTTF::create(), Scale9Sprite::create()); },
        applyControlButtonProperty);
    // bindControl takes any Control, while the binder is typed for ControlButton; the lambda joins
    // the two. EditBox uses this binder as well, through its base.
    library.registerSelectorBinder<ControlButton>(
        "ControlButton", [](ControlButton* b, const BuilderSelector& s) { return bindControl(b, s); });
    library.registerClass<EditBox>(
        "EditBox", "ControlButton", [] { return EditBox::create(kEditBoxDefaultSize, nullptr); }, applyEditBoxProperty);

    library.registerClass<ScrollView>("ScrollView", "Layer", applyScrollViewProperty);
    // The stored loader can only be read through the library, so a copy is taken, extended and
    // registered again under the same name. The line above must run first, or there would be no
    // loader to dereference. Copying also keeps the factory and the property function.
    NodeLoader scroll = *library.getNodeLoader("ScrollView");
    // The file's children of a scroll view are its content.
    scroll.childParent = [](Node* node) -> Node* {
        auto* view = dynamic_cast<ScrollView*>(node);
        // Null makes childParentOf fall back to the node itself.
        return view ? view->getContainer() : nullptr;
    };
    // Replaces the entry made above.
    library.registerNodeLoader("ScrollView", std::move(scroll));
}

}  // namespace engine
