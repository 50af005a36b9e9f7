/*
 * Builds a page from a randomly picked background and tip, then animates its loading text until a
 * caller closes it. The tip file is parsed once and shared by all pages through a process-wide
 * singleton. init records the user clock, and close(callFunc) compares against it to decide
 * whether the page may go now or must wait another second.
 */
#include "shell/CLayerLoadingPage.h"

#include <memory>

#include "data/CGlobalConfig.h"
#include "model/DB_User.h"
#include "base/CLanguage.h"
#include "shell/DialogLayout.h"
#include "base/Numbers.h"
#include "base/RxmlDoc.h"
#include "base/Singleton.h"
#include "base/TableRows.h"
#include "base/StringHelpers.h"
#include "engine/labels/TextMetrics.h"

using dialoglayout::fromCentre;

namespace {

constexpr const char* kTipsFile = "t_loadingtips.xml";

// The tips file's last parse, kept for the process: a loading page comes up at
// every scene switch, and the file is parsed again only when it resolves to
// another file or has changed (an update, another language).
struct LoadingTips {
    tables::FileVersion version;
    std::unique_ptr<RxmlDoc> doc;

    RxmlNode* root() {
        // A changed file replaces the document and destroys the old one, so nodes taken from an
        // earlier call must not be kept.
        if (!doc || !version.current(kTipsFile)) {
            version.note(kTipsFile);
            doc = std::make_unique<RxmlDoc>(kTipsFile);
        }
        return doc->getRootNode();
    }
};
hollin::Singleton<LoadingTips> gTips{"loading tips", hollin::ResetOrder::LoadingTips};

}  // namespace

CLayerLoadingPage* CLayerLoadingPage::create() { return engine::make<CLayerLoadingPage>(&CLayerLoadingPage::init); }

int CLayerLoadingPage::tipCount() {
    // A missing root or an empty file counts as 0, and init then leaves the tip empty.
    RxmlNode* root = gTips.get()->root();
    RxmlNode* first = root ? root->first_node() : nullptr;
    return first ? hollin::toInteger<int>(tables::readView(*first, "text_id")) : 0;
}

std::string CLayerLoadingPage::tipFor(int k, const std::string& language) {
    RxmlNode* root = gTips.get()->root();
    if (!root) return {};
    // Picks start at 1 and rows at 0, so k = 3 reads row 2. A pick without a row falls back to the
    // first row.
    RxmlNode* row = k >= 1 ? RxmlDoc::nodeForIndex(root, static_cast<unsigned>(k - 1)) : nullptr;
    if (!row) row = root->first_node();
    if (!row) return {};
    const char* text = tables::Row(*row).localised("text", language);
    return text ? text : std::string();
}

bool CLayerLoadingPage::init() {
    engine::Layer::init();
    auto* centre = engine::Node::create();
    centre->setName("centre");
    centre->setPosition(568, 320);
    addChild(centre);

    std::vector<std::string> names = split(CGlobalConfig::Self()->getData("imageForLoading"), ",");
    // With three names k runs from 1 to 3 and reads names[0] to names[2]. An empty name leaves the
    // page without a picture.
    int k = engine::platform::randomInt(1, static_cast<int>(names.size()));
    if (!names[k - 1].empty()) {
        background_ = names[k - 1] + ".png";
        auto* picture = engine::Sprite::createWithSpriteFrameName(background_);
        picture->setName("background");
        centre->addChild(picture);
    }

    // A file that announces no tips shows none.
    int tips = tipCount();
    if (tips >= 1) tip_ = tipFor(engine::platform::randomInt(1, tips), CLanguage::Self()->getData("cLang"));

    auto* heading = engine::LabelTTF::create(CLanguage::Self()->getData("小提示:"), "FZDaHei-B02S", 28,
                                             engine::Size(0, 40), engine::TextAlignment::Center);
    heading->setPosition(fromCentre(695, 175));
    centre->addChild(heading);

    // The length is counted in characters, not bytes, since a Chinese character takes three bytes
    // in UTF-8. Up to 30 characters are centred, longer tips are left-aligned.
    auto* tip = engine::LabelTTF::create(
        tip_, "FZDaHei-B02S", 24, engine::Size(435, 0),
        engine::utf8Length(tip_) < 31 ? engine::TextAlignment::Center : engine::TextAlignment::Left);
    tip->setName("tip");
    // Anchored at the top left, so a tip of several lines grows downwards from a fixed top edge.
    tip->setAnchorPoint(engine::Vec2(0, 1));
    tip->setPosition(fromCentre(480, 212));
    centre->addChild(tip);

    label_ = engine::LabelTTF::create("", "FZDaHei-B02S", 32, engine::Size(0, 40), engine::TextAlignment::Left);
    label_->setName("loading");
    // The left anchor keeps the words still while the dots grow to the right.
    label_->setAnchorPoint(engine::Vec2(0, 0.5f));
    label_->setColor(engine::Color3B(240, 128, 82));
    label_->setPosition(fromCentre(719, 465));
    centre->addChild(label_);

    // This needs label_ to exist. It shows the text without dots; the timer then cycles through 1
    // to 6 dots and never returns to none.
    stepDots(0);
    schedule(&CLayerLoadingPage::stepDots, 0.7f);
    buildTime_ = DB_User::GetData()->getTime();
    return true;
}

void CLayerLoadingPage::stepDots(float) {
    label_->setString(CLanguage::Self()->getData("读取中") + std::string(static_cast<size_t>(dotCount_), '.'));
    dotCount_ = dotCount_ >= 6 ? 1 : dotCount_ + 1;
}

void CLayerLoadingPage::close(engine::CallFunc* callFunc) {
    engine::RefPtr<engine::CallFunc> fn(callFunc);
    // The clock counts whole seconds: a page built at 100 closes at once from 101 on, while a
    // close still at 100 waits one more second. Here the function runs before the page is removed;
    // after the wait it runs afterwards.
    if (DB_User::GetData()->getTime() > buildTime_) {
        engine::RefPtr<CLayerLoadingPage> self(this);
        if (fn) fn->execute();
        removeFromParent();
        return;
    }
    // The action holds both references, so the page and the function survive the delay even if the
    // caller lets go of them.
    engine::RefPtr<CLayerLoadingPage> self(this);
    runAction(engine::Sequence::create(engine::DelayTime::create(1.f), engine::CallFunc::create([self, fn] {
                                           self->removeFromParent();
                                           if (fn) fn->execute();
                                       })));
}

void CLayerLoadingPage::close() { removeFromParent(); }
