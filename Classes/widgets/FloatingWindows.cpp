/*
 * Fills the shared floating layer with either a general's details or a poker skill's name and
 * cost. Both open methods take the same path: beginOpen clears the last box and enters the scene,
 * then the background, icon and texts are built into content_, the box is placed, and showDelayed
 * hides it until its delay has passed. Since everything is rebuilt at each opening, nothing of the
 * previous item remains. The general box measures from its centre through at(), the poker box from
 * its bottom-left corner.
 */
#include "widgets/FloatingWindows.h"

#include <algorithm>

#include "base/DesignCanvas.h"
#include "data/GameData.h"
#include "model/GeneralInfoManager.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "base/StringHelpers.h"
#include "base/TextFormat.h"
#include "widgets/CommonUtils.h"
#include "widgets/HoverFrame.h"
#include "widgets/ItemAvatars.h"
#include "widgets/ItemPictures.h"
#include "widgets/WidgetCreation.h"

using namespace engine;

namespace {

const char* const kFont = "HelveticaNeue-Medium";
const Color3B kValueColour(252, 208, 35);

std::string tr(const std::string& source) { return CLanguage::Self()->getData(source); }

// The anchor decides which point of the text lands on the given position: kTopLeft lets long text
// grow right and down, kCentre keeps it centred there.
LabelTTF* text(Node* parent, const std::string& value, float size, const Vec2& anchor, const Vec2& at,
               const Color3B& colour = Color3B::white(), const Size& area = Size()) {
    LabelTTF* l = itempictures::label(value, kFont, size, area, TextAlignment::Left, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

const Vec2 kTopLeft(0, 1);
const Vec2 kLeftMiddle(0, 0.5f);
const Vec2 kCentre(0.5f, 0.5f);

}  // namespace

const Color3B GenFloatingWindow::kLockedColour(97, 96, 96);

namespace {
hollin::Singleton<GenFloatingWindow> gGeneralBox{"GenFloatingWindow", hollin::ResetOrder::GenFloatingWindow,
                                                 widgetcreation::overlayHooks<GenFloatingWindow>()};
hollin::Singleton<PokerFloatingWindow> gPokerBox{"PokerFloatingWindow", hollin::ResetOrder::PokerFloatingWindow,
                                                 widgetcreation::overlayHooks<PokerFloatingWindow>()};
}  // namespace

// ---- GenFloatingWindow ----

GenFloatingWindow* GenFloatingWindow::getInstance() { return gGeneralBox.get(); }

bool GenFloatingWindow::init() {
    FloatingBox::init();
    setContentSize(Size(kWidth, kHeight));
    return true;
}

void GenFloatingWindow::destroyInstance() { gGeneralBox.drop(); }

void GenFloatingWindow::open(int itemId, bool, const Vec2& point, float offset) {
    if (!beginOpen()) return;
    itemId_ = itemId;
    offset_ = offset;
    const CItem* item = itempictures::findItem(itemId, "GenFloatingWindow");

    background_ = dialoglayout::centredPanel("bac_xuan_fu_02.png", 2, 2, Size(kWidth, kHeight));
    background_->setAnchorPoint(kTopLeft);
    // at(0, 0) is (-228.5, 196), the top-left corner seen from the centre, which is why the panel
    // gets a top-left anchor.
    background_->setPosition(at(0, 0));
    content_->addChild(background_);

    BaseItemAvatar* icon = BaseItemAvatar::create(itemId);
    icon->setPosition(at(67.5f, 69.5f));
    content_->addChild(icon);

    // An unknown item, or one that is not a general, still opens a box, with only the background
    // and the icon.
    if (item && item->getItemType() == ItemType_General) buildGeneral(itemId);

    // Half the width plus a gap of 10 is 238.5: a point at x = 500 puts the box centre at 738.5,
    // one at 600 puts it at 361.5. The limit below keeps the right edge within the design width.
    const float half = kWidth / 2 + 10;
    float x = point.x < 568 ? point.x + half : point.x - half;
    x = std::min(x, static_cast<int>(hollin::kDesignWidth) - kWidth / 2);
    content_->setPosition(x, 320);
    showDelayed();
}

void GenFloatingWindow::buildGeneral(int generalId) {
    const GeneralInfo& record = GeneralInfoManager::Self()->getGeneralInfoByID(generalId);

    Sprite* plate = CommonUtils::loadSprite("bac_xuan_fu_ming_zi_kuang_ti.png");
    plate->setPosition(at(212, 47.5f));
    content_->addChild(plate);
    // The name twice: a black copy one point to the lower left as its shadow.
    text(content_, record.name, 25, kCentre, at(211.61f, 46), Color3B::black());
    text(content_, record.name, 25, kCentre, at(212.61f, 45), Color3B(114, 72, 47));

    text(content_, tr("攻击:"), 24, kCentre, at(180, 92.56f));
    text(content_, IntToString(record.attack), 24, kLeftMiddle, at(213, 93), kValueColour);

    for (float y : {127.f, 205.f}) {
        Sprite* bar = CommonUtils::loadSprite("ji_ce_bei_jing_4.png");
        bar->setScaleX(0.9f);
        bar->setPosition(at(228, y));
        content_->addChild(bar);
    }

    text(content_, tr("武将技:"), 23, kLeftMiddle, at(29, 150.5f));
    text(content_, record.skillText, 23, kTopLeft, at(120, 136), kValueColour, Size(299, 52));

    // One line per post that has a title and a set flag; k counts every post,
    // n only the lines shown.
    float s = 0;
    int n = 0;
    for (size_t k = 1; k <= record.officialTexts.size(); ++k) {
        const auto& [title, flag] = record.officialTexts[k - 1];
        if (title.empty() || !flag) continue;
        ++n;
        const bool locked = record.officialPos < static_cast<int>(k);
        const Color3B caption = locked ? kLockedColour : Color3B::white();
        const Color3B value = locked ? kLockedColour : kValueColour;
        text(content_, formatText(tr("强化%d:"), n), 24, kTopLeft, at(39, 220 + s), caption);
        LabelTTF* line = text(content_, title, 24, kTopLeft, at(118, 220 + s), value, Size(315, 0));
        // Titles wrap at a width of 315, so the next line starts below the measured height: a
        // title 30 high moves it from 220 to 255.
        s += line->getContentSize().height + 5;
        // The panel hangs from its top-left corner, so the extra 40 points appear at the bottom
        // and the positions already given by at() stay right.
        background_->setPreferredSize(Size(kWidth, kHeightWithPosts));
    }
}

// ---- PokerFloatingWindow ----

PokerFloatingWindow* PokerFloatingWindow::getInstance() { return gPokerBox.get(); }

void PokerFloatingWindow::destroyInstance() { gPokerBox.drop(); }

void PokerFloatingWindow::open(int itemId, bool, const Vec2& point, float offset) {
    if (!beginOpen()) return;
    itemId_ = itemId;
    offset_ = offset;
    const float H = kHeight;
    background_ = dialoglayout::panel(HoverFrame::kBackgroundFrame, HoverFrame::kBackgroundInset, Size(kWidth, H));
    background_->setAnchorPoint(Vec2(0, 0));
    background_->setPosition(0, 0);
    content_->addChild(background_);

    BaseItemAvatar* icon = BaseItemAvatar::create(itemId);
    icon->setScale(0.62f);
    icon->setPosition(42, H - 42);
    content_->addChild(icon);

    const CItem* item = GameData::ItemData()->getElementByID(itemId);
    // The cast gives null both for an item that is not found and for one of another type; the box
    // then shows no texts.
    if (const auto* skill = dynamic_cast<const PokerSkillItem*>(item)) {
        text(content_, skill->getName(), 24, kTopLeft, Vec2(82, H - 25), kValueColour);
        text(content_, tr("消耗:"), 19, kTopLeft, Vec2(27, H - 81));
        text(content_, IntToString(skill->getCost()), 19, kTopLeft, Vec2(85, H - 81), kValueColour);
    }
    // Centres the box over the point, its lower edge 10 above the held card's offset: point (500,
    // 300) with offset 60 gives (376.5, 370), which placeInScreen leaves unchanged.
    placeInScreen(point.x - kWidth / 2, point.y + offset + 10, Size(kWidth, H));
    showDelayed();
}
