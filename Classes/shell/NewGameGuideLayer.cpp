/*
 * Shows one tutorial step over the screen and reports when the player is done with it. The shared
 * init stores the step and the completion, then has the subclass build its nodes in initWithUI.
 * Both kinds finish through nextGuide, which calls the completion but does not remove the layer
 * itself. The text kind turns a page with each finished touch; the click kind darkens the screen,
 * lights the target areas and adds pointing hands. Touch moves are switched off while a step is on
 * stage.
 */
#include "shell/NewGameGuideLayer.h"

#include <cmath>

#include "base/CLanguage.h"
#include "base/DesignCanvas.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"

namespace {

constexpr float kPi = 3.14159265358979f;
const engine::Color3B kTextColour(92, 67, 44);
// The result is source times destination plus destination, so white doubles what lies beneath: a
// black dim of alpha 100 leaves about 61% of the picture, which doubles to about 122% and is
// capped at full brightness.
const engine::BlendFunc kLightBlend{engine::blend::DST_COLOR, engine::blend::ONE};

engine::Sprite* frame(const char* name) { return engine::Sprite::createWithSpriteFrameName(name); }

}  // namespace

// ---------------------------------------------------------------- base

bool NewGameGuideLayer::init(const NewGuideItem& step, Completion completion) {
    if (!engine::Layer::init()) return false;
    step_ = step;
    completion_ = std::move(completion);
    hollin::takeTouches(this, hollin::kOverlayPriority);
    initWithUI();
    return true;
}

void NewGameGuideLayer::nextGuide() {
    // The completion may remove this layer; it stays alive until it returns.
    engine::RefPtr<NewGameGuideLayer> self(this);
    Completion completion = completion_;
    // The completion gets the address of this layer's own copy, valid only while the layer lives,
    // so a step needed later must be copied.
    if (completion) completion(&step_);
}

void NewGameGuideLayer::onEnter() {
    engine::Layer::onEnter();
    // This acts on the shared dispatcher, so onExit has to turn it back on or moves would stay off
    // after the step.
    engine::Director::getInstance()->getTouchDispatcher()->setDispatchMoves(false);
    if (step_.ContentOffset > 0)
        engine::NotificationCenter::getInstance()->postNotification("MainPageContentOffset",
                                                                    engine::Integer::create(step_.ContentOffset));
}

void NewGameGuideLayer::onExit() {
    engine::Director::getInstance()->getTouchDispatcher()->setDispatchMoves(true);
    engine::Layer::onExit();
}

// ---------------------------------------------------------------- text

NewGameGuideLayerText* NewGameGuideLayerText::create(const NewGuideItem& step, Completion completion) {
    return engine::make<NewGameGuideLayerText>(&NewGameGuideLayerText::init, step, std::move(completion));
}

void NewGameGuideLayerText::initWithUI() {
    // An x of 0 or less means no usher; the same test on textPos below drops the text panel and
    // leaves the usher alone.
    if (step_.usherPos.x > 0) {
        auto* usher = frame("dui_hua_kuang_ren_wu.png");
        usher->setName("usher");
        usher->setPosition(step_.usherPos);
        addChild(usher);
    }
    if (!(step_.textPos.x > 0)) return;

    auto* plate = frame("dui_hua_kuang_bei_2.png");
    plate->setPosition(295, 198);
    // Depths 10 and 11 keep the name on its plate in front of the box, while the dim at -10 falls
    // behind the usher although it is added later.
    addChild(plate, 10);
    auto* name = engine::LabelTTF::create(CLanguage::Self()->getData("军师"), "FZDaHei-B02S", 30, engine::Size(0, 40),
                                          engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
    name->setName("name");
    name->setColor(kTextColour);
    name->setPosition(291.75f, 205.96f);
    addChild(name, 11);
    auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 102), hollin::kDesignWidth, hollin::kDesignHeight);
    dim->setName("dim");
    addChild(dim, -10);
    auto* box = frame("dui_hua_kuang_bei_1.png");
    box->setName("box");
    box->setPosition(step_.textPos);
    addChild(box);
    auto* mark = frame("dui_hua_kuang_bei_3.png");
    mark->setName("mark");
    mark->setPosition(1000, 92);
    auto* bob = engine::MoveBy::create(0.4f, engine::Vec2(0, 20));
    mark->runAction(engine::RepeatForever::create(engine::Sequence::create(bob, bob->reverse())));
    addChild(mark);

    UIConfigItem layout = UIConfig::Self()->getData("NewGameGuideLayerText_textLabel");
    textLabel_ = engine::LabelTTF::create("", "Helvetica", static_cast<float>(layout.fontSize), engine::Size(719, 96),
                                          engine::TextAlignment::Left, engine::VerticalTextAlignment::Top);
    textLabel_->setName("text");
    textLabel_->setColor(kTextColour);
    textLabel_->setAnchorPoint(engine::Vec2(0, 1));
    // With the top-left corner as anchor, adding the design height makes the layout position an
    // offset from the top edge: a y of -100 puts the text 100 below it.
    textLabel_->setPosition(layout.position + engine::Vec2(0, hollin::kDesignHeight));
    addChild(textLabel_);
    showPage();
}

void NewGameGuideLayerText::showPage() {
    if (!textLabel_ || nextPage_ >= step_.text.size()) return;
    textLabel_->setString(step_.text[nextPage_]);
    ++nextPage_;
}

// With three texts and nextPage_ starting at 0, initWithUI shows the first, two touches show the
// others, and the third touch finishes the step.
void NewGameGuideLayerText::ccTouchEnded(engine::Touch*, engine::Event*) {
    if (nextPage_ < step_.text.size()) {
        showPage();
        return;
    }
    nextGuide();
}

// ---------------------------------------------------------------- click

NewGameGuideLayerClick* NewGameGuideLayerClick::create(const NewGuideItem& step, Completion completion) {
    return engine::make<NewGameGuideLayerClick>(&NewGameGuideLayerClick::init, step, std::move(completion));
}

const char* NewGameGuideLayerClick::handFrame(int angle) {
    int a = angle % 360;
    // Compared as unsigned, so a negative remainder counts as above 180 too.
    return static_cast<unsigned>(a) > 180u ? "hand_Left.png" : "hand_Right.png";
}

// Each picture is turned from its own rest direction, right at 90 and left at 270: 120 gives 30,
// 200 gives -70, and -90 gives -360, the same pose as 270.
float NewGameGuideLayerClick::handRotation(int angle) {
    int a = angle % 360;
    return static_cast<float>(static_cast<unsigned>(a) > 180u ? a - 270 : a - 90);
}

void NewGameGuideLayerClick::initWithUI() {
    engine::Size window = engine::Director::getInstance()->getWinSize();
    // Circles win over rectangles for drawing only; ccTouchBegan tests pointerRect in either case.
    if (!step_.pointerCircle.empty()) {
        auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), window.width, window.height);
        dim->setName("dim");
        addChild(dim, -2);
        auto* holes = engine::DrawNode::create();
        holes->setName("holes");
        holes->setBlendFunc(kLightBlend);
        for (const GuideCircle& c : step_.pointerCircle) {
            std::vector<engine::Vec2> points;
            // Here a is an arc length running down from the circumference, and a / radius is the
            // angle. A radius of 50 starts at about 314.16 and yields 629 points; a radius of 0
            // yields none, so nothing is divided by zero.
            for (float a = 2 * kPi * c.radius; a > 0; a -= 0.5f)
                points.emplace_back(c.x + c.radius * std::sin(a / c.radius), c.y + c.radius * std::cos(a / c.radius));
            holes->drawPolygon(points.data(), static_cast<unsigned>(points.size()), engine::Color4F(1, 1, 1, 1), 0,
                               engine::Color4F(1, 1, 1, 1));
        }
        addChild(holes, -1);
    } else if (!step_.pointerRect.empty()) {
        auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 100), window.width, window.height);
        dim->setName("dim");
        addChild(dim, -2);
        for (const engine::Rect& r : step_.pointerRect) {
            auto* hole = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), r.size.width, r.size.height);
            hole->setName("hole");
            hole->setPosition(r.origin);
            hole->setBlendFunc(kLightBlend);
            addChild(hole, -1);
        }
    }

    for (const PointerInfo& p : step_.pointer) {
        auto* hand = frame(handFrame(p.angle));
        hand->setName("hand");
        hand->setRotation(handRotation(p.angle));
        hand->setPosition(p.position);
        if (p.action) {
            hand->runAction(p.action.get());
        } else {
            // The angle runs clockwise from straight up, hence sine for x: 90 moves the hand right
            // and 270 left.
            float a = static_cast<float>(p.angle) * kPi / 180.f;
            auto* move = engine::MoveBy::create(kBobSeconds,
                                                engine::Vec2(kBobDistance * std::sin(a), kBobDistance * std::cos(a)));
            hand->runAction(engine::RepeatForever::create(engine::Sequence::create(move, move->reverse())));
        }
        addChild(hand);
    }

    if (!step_.pointerText.empty()) {
        auto* caption = engine::Node::create();
        caption->setName("caption");
        caption->setPosition(step_.pointerTextPos);
        auto* plate =
            engine::Scale9Sprite::createWithSpriteFrameName("dui_hua_kuang_bei_sdf.png", engine::Rect(30, 34, 30, 10));
        // size() counts bytes, not characters: ten bytes give 12 * 10 + 50 = 170, and a Chinese
        // character of three UTF-8 bytes adds 36.
        float width = 12.f * static_cast<float>(step_.pointerText.size()) + 50.f;
        plate->setPreferredSize(engine::Size(width, plate->getOriginalSize().height));
        caption->addChild(plate);
        auto* label = engine::LabelTTF::create(step_.pointerText, "FZDaHei-B02S", 25, engine::Size(0, 40),
                                               engine::TextAlignment::Center, engine::VerticalTextAlignment::Center);
        label->setName("text");
        label->setPosition(0, 2);
        caption->addChild(label);
        addChild(caption);
    }
}

// A touch inside a rectangle finishes the step at once and is not claimed; a touch elsewhere is
// claimed, and its end finishes the step in ccTouchEnded.
bool NewGameGuideLayerClick::ccTouchBegan(engine::Touch* touch, engine::Event*) {
    engine::Vec2 at = touch->getLocation();
    for (const engine::Rect& r : step_.pointerRect) {
        if (r.containsPoint(at)) {
            // The completion may destroy this layer, so the loop must return here without reading
            // step_ again.
            nextGuide();
            return false;  // the control below gets the touch
        }
    }
    return true;
}

void NewGameGuideLayerClick::ccTouchEnded(engine::Touch*, engine::Event*) { nextGuide(); }
