/*
 * Builds two modal pop-ups from sprites and labels: an announcement board and a window with a
 * button that opens a web page. The board draws its frame in init() and takes its text separately
 * through setNoticeContent(), which cuts it into lines for showTextList() to stack in a scroll
 * view. That view hangs on root_, so init() must have run before a text is set. The second pop-up
 * leaves its frame to WindowFrame and hangs its own picture, words and button on the nodes that
 * are there after initWithUI().
 */
#include "hub/CLayerNoticeBoard.h"

#include <algorithm>

#include "base/DesignCanvas.h"
#include "base/StringHelpers.h"
#include "base/WindowEntry.h"
#include "data/CGlobalConfig.h"
#include "hub/AccountPopups.h"
#include "model/PublishManager.h"
#include "shell/DialogLayout.h"
#include "social/SocialWindows.h"

namespace {

// The text's top left corner on the board, from the board's centre.
const engine::Vec2 kTextOrigin(-275.f, 110.f);
// An empty line keeps its height as three spaces.
const char* const kBlankLine = "   ";

}  // namespace

// ---------------------------------------------------------------- the board

CLayerNoticeBoard* CLayerNoticeBoard::create() { return engine::make<CLayerNoticeBoard>(&CLayerNoticeBoard::init); }

// Children of root_ are placed from the board's centre. The layer takes touches at -300 and its
// button and text at -301, one step ahead, or the layer would swallow what is meant for them.
bool CLayerNoticeBoard::init() {
    if (!engine::Layer::init()) return false;
    hollin::takeTouches(this, kPriority);
    root_ = account::popupContent(this, 127);
    root_->setName("root");
    root_->addChild(social::nineSlice("deng_lu_jie_mian_tou_ming.png", engine::Size(673, 463)));
    auto* inner = social::nineSlice("hao_you_lei_bei_fang_1.png", engine::Size(609, 289));
    inner->setPosition(0, -5);
    root_->addChild(inner);
    auto* left = CommonUtils::loadSprite("hao_you_lei_hua_2.png");
    left->setPosition(-290, 135);
    root_->addChild(left, 1);
    auto* right = CommonUtils::loadSprite("hao_you_lei_hua_1.png");
    right->setPosition(290, 135);
    root_->addChild(right, 1);
    // The scroll bar stays invisible: nothing moves it.
    track_ = CommonUtils::loadSprite("deng_lu_jie_mian_hei_kuai.png");
    thumb_ = CommonUtils::loadSprite("deng_lu_jie_mian_hei_kuai_1.png");
    for (engine::Sprite* bar : {track_, thumb_}) {
        bar->setOpacity(0);
        // Halfway down the text view and 10 left of it: x = -275 - 10 = -285, y = 110 - 260 / 2 =
        // -20.
        bar->setPosition(kTextOrigin.x - 10, kTextOrigin.y - kViewHeight / 2);
        root_->addChild(bar, 1);
    }

    const std::string heading = account::text("游戏公告");
    // The heading is drawn twice: a black copy 2 points lower at z 2, the yellow one over it at z
    // 3.
    auto* shadow = account::caption(heading, 28, engine::Color3B(0, 0, 0));
    shadow->setPosition(0, 188);
    root_->addChild(shadow, 2);
    auto* title = account::caption(heading, 28, account::kYellow);
    title->setName("title");
    title->setPosition(0, 190);
    root_->addChild(title, 3);

    if (auto* ok = social::frameButton(
            "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu_down.png",
            [this] {
                // close() takes the board off its parent, which may drop the last reference while
                // this callback still runs. The extra reference keeps the board alive until the
                // callback returns.
                engine::RefPtr<CLayerNoticeBoard> keep(this);
                close();
            },
            kControlsPriority, engine::Size(180, 58), "you_xiang_que_ding_zi.png")) {
        ok->setName("close");
        ok->setPosition(0, -190);
        root_->addChild(ok, 3);
    }
    return true;
}

void CLayerNoticeBoard::onEnter() {
    engine::Layer::onEnter();
    // The flag is cleared before the lock is given back, so entering a scene a second time does
    // not release a count the board no longer holds.
    if (holdsLock_) {
        holdsLock_ = false;
        CommonUtils::resumeTouch();
    }
}

// The old view goes first, so a second call never leaves two lists on the board. With an empty
// text the method stops there: no lines, and textView_ stays null.
void CLayerNoticeBoard::setNoticeContent(const std::string& text) {
    lines_.clear();
    if (textView_) {
        textView_->removeFromParent();
        textView_ = nullptr;
    }
    if (text.empty()) return;
    lines_ = split(text, "#");
    showTextList();
}

// Works in two passes, because a label's place depends on the total height: the first creates and
// measures the labels, the second places them downwards from that height.
void CLayerNoticeBoard::showTextList() {
    auto* stack = engine::Node::create();
    stack->setName("lines");
    std::vector<engine::LabelTTF*> labels;
    float height = 0;
    for (const std::string& line : lines_) {
        // The width is fixed and the height left at 0, so a long line wraps and the label's own
        // height is measured afterwards.
        auto* label = engine::LabelTTF::create(line.empty() ? kBlankLine : line, account::kFont, 25,
                                               engine::Size(kTextWidth, 0), engine::TextAlignment::Left);
        label->setColor(account::kGold);
        label->setAnchorPoint(engine::Vec2(0, 1));
        // The gap goes between lines, not before the first: three lines of 30 give 30 + 5 + 30 + 5
        // + 30 = 100.
        if (!labels.empty()) height += kLineGap;
        height += label->getContentSize().height;
        labels.push_back(label);
    }
    // Top to bottom in text order: the first line's top is the content's top.
    float top = height;
    // With the total of 100 from three lines of 30, the tops are 100, 65 and 30, and the last line
    // ends at 0.
    for (engine::LabelTTF* label : labels) {
        label->setPosition(0, top);
        stack->addChild(label);
        top -= label->getContentSize().height + kLineGap;
    }
    stack->setContentSize(engine::Size(kTextWidth, height));

    textView_ = engine::ScrollView::create(engine::Size(kTextWidth, kViewHeight), stack);
    textView_->setName("text");
    textView_->setDirection(engine::ScrollViewDirection::Vertical);
    textView_->setContentSize(engine::Size(kTextWidth, height));
    textView_->setTouchPriority(kControlsPriority);
    textView_->setDelegate(this);
    // kTextOrigin is the top left corner but the view is placed by its bottom left one, hence y =
    // 110 - 260 = -150.
    textView_->setPosition(kTextOrigin.x, kTextOrigin.y - kViewHeight);
    viewHeight_ = kViewHeight;
    contentHeight_ = height;
    // A content height of 400 gives 260 - 400 = -140, the offset that brings the first line to the
    // view's top. A text shorter than the view gives a positive limit, which is cut to 0 below.
    offsetLimit_ = viewHeight_ - contentHeight_;
    // The view starts at the top of the text.
    textView_->setContentOffset(engine::Vec2(0, std::min(0.f, offsetLimit_)));
    root_->addChild(textView_, 2);
}

void CLayerNoticeBoard::close() { removeFromParent(); }

// ---------------------------------------------------------------- the social-page popup

engine::Layer* CLayerFaceBookRecommend::create(engine::Ref*, int priority) {
    // The window argument is ignored; the pop-up needs nothing but its priority.
    return engine::make<CLayerFaceBookRecommend>(&CLayerFaceBookRecommend::init, priority);
}

bool CLayerFaceBookRecommend::init(int priority) {
    if (!engine::Layer::init()) return false;
    // The frame's back button stands with the popup's own buttons above the
    // modal layer, which takes every other touch at the window's priority.
    buttonPriority_ = priority - 10;
    // The frame's settings are filled in before initWithUI() builds it. With a priority of -200
    // the modal layer listens at -200 and the buttons at -210.
    priority_ = buttonPriority_;
    frameSize_ = engine::Size(819, 540);
    frameCentre_ = engine::Vec2(566.5f, 354);
    hollin::takeTouches(this, priority);
    if (!initWithUI()) return false;
    // titleHolder_, container_ and titleImage_ are used from here on without a null check, so this
    // part has to stay behind the successful initWithUI().
    titleHolder_->setPositionY(titleHolder_->getPositionY() + 20);

    const engine::Vec2 centre = dialoglayout::fromCentre(frameCentre_.x, frameCentre_.y);
    auto* picture = CommonUtils::loadSprite("dian_zan_nei_rong.png");
    picture->setPosition(centre);
    container_->addChild(picture, 11);
    titleImage_->setDisplayFrame(CommonUtils::loadSpriteFrame("dian_zan_biao_ti_zi.png"));

    auto* words = engine::LabelTTF::create(CGlobalConfig::Self()->getData("RecommendText"), account::kFont, 18,
                                           engine::Size(700, 0), engine::TextAlignment::Center);
    words->setName("text");
    words->setColor(engine::Color3B(255, 0, 0));
    words->setPosition(centre.x, centre.y - 120);
    container_->addChild(words, 12);

    // The callback captures nothing of the pop-up and reads the address at the moment of the tap.
    if (auto* open = social::frameButton(
            "dian_zan_button.png", "dian_zan_button_down.png",
            [] { PublishManager::getInstance()->openWebsite(CGlobalConfig::Self()->getData("SocialPageURL")); },
            buttonPriority_)) {
        open->setName("open");
        open->setPosition(centre.x, centre.y - 190);
        container_->addChild(open, 12);
    }
    return true;
}
