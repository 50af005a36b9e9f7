/*
 * Builds the player's account window, the settings window and the gift-code window. The first two
 * derive from one frame whose init lays down background, title and panel and then calls the
 * virtual initWithUI, where the derived class adds its labels and buttons. The gift-code window is
 * a layer of its own with its own init. The account window follows the player's name through a
 * notification, the settings window writes each switch straight to SystemSetup and ends the
 * application after a language choice, and the gift-code window stays alive until its request has
 * been answered.
 */
#include "hub/CLayerAccount.h"

#include <vector>

#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "base/Numbers.h"
#include "base/StringHelpers.h"
#include "base/UIConfig.h"
#include "base/WindowEntry.h"
#include "data/CGlobalConfig.h"
#include "hub/AccountPopups.h"
#include "hub/CLayerChangeName.h"
#include "model/CFormationConfig.h"
#include "model/DB_User.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "shell/GameScene.h"
#include "shell/WindowManager.h"
#include "social/SocialWindows.h"
#include "widgets/BattleBadges.h"
#include "widgets/ItemAvatars.h"

namespace {

using account::text;

// The notification the account window listens to between onEnter and onExit; it carries nothing
// that is used here, as the name is read again from DB_User.
const char* const kUserInfoChange = "SYSTEM_USERINFO_CHANGE";
const char* const kBoldFont = "Arial-BoldMT";
const char* const kWideButton = "tian_jia_hao_you_an_niu.png";
const char* const kWideButtonDown = "tian_jia_hao_you_an_niu_down.png";
const char* const kSwitchBox = "xi_tong_she_kuang.png";
const char* const kSwitchMark = "xi_tong_she_dui_gou.png";
const engine::Color3B kWhite(255, 255, 255);
const engine::Color3B kLanguageInUse(255, 0, 0);

engine::LabelTTF* label(const std::string& text, const char* font, float size, const engine::Color3B& colour) {
    auto* l = engine::LabelTTF::create(text, font, size);
    l->setColor(colour);
    return l;
}

}  // namespace

// ---------------------------------------------------------------- the frame

bool CLayerAccount::init(engine::Ref*, int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    // The layer's own ccTouchBegan claims every touch, so the controls register one number lower
    // to be asked before it: with priority -200 they sit at -201.
    controlsPriority_ = priority - 1;
    hollin::takeTouches(this, priority);

    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setScale(1.44f);
    background->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(background);
    root_ = engine::Node::create();
    root_->setName("root");
    root_->setPosition(hollin::kDesignWidth / 2, hollin::kDesignHeight / 2);
    addChild(root_, 1);
    // Drawing orders inside root_: the backing picture 0, the panel 1, the title plate and the
    // border 2, the title and the windows' contents 3, the back button 4.
    root_->addChild(CommonUtils::loadSprite("ren_wu_xin_xi_bei_jing.png"));
    auto* plate = CommonUtils::loadSprite("ren_wu_xin_xi_biao_ti.png");
    plate->setPosition(0, 235);
    root_->addChild(plate, 2);
    // A sprite without a picture holds the title's place until initWithUI names one. The call has
    // to follow the creation of root_, which becomes the title's parent.
    setTitlePicture("");
    panel_ = social::nineSlice("ren_wu_xin_xi_hua_wen.png", engine::Size(474, 336));
    panel_->setName("panel");
    panel_->setPosition(0, -10);
    root_->addChild(panel_, 1);
    root_->addChild(CommonUtils::loadSprite("ren_wu_xin_xi_bei_kuang.png"), 2);
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { close(); }, controlsPriority_)) {
        back->setName("back");
        back->setPosition(270, 235);
        root_->addChild(back, 4);
    }
    // Runs after root_, title_ and panel_ exist, because the overrides scale, replace or resize
    // them and add their contents to root_. If it returns false, init fails and no opening sound
    // is played.
    if (!initWithUI()) return false;
    CAudio::Self()->playEffect("popup_window");
    return true;
}

// The previous title leaves root_ before the pointer is overwritten; otherwise the old picture
// would stay under the new one with nothing left pointing to it.
void CLayerAccount::setTitlePicture(const std::string& frame) {
    if (title_) title_->removeFromParent();
    title_ = frame.empty() ? engine::Sprite::create() : CommonUtils::loadSprite(frame);
    title_->setName("title");
    title_->setPosition(0, 235);
    root_->addChild(title_, 3);
}

void CLayerAccount::close() { social::closeWindowOf(this); }

// ---------------------------------------------------------------- the account window

engine::Layer* CLayerAccountInfo::create(engine::Ref* argument, int priority) {
    // The window is fully constructed before init runs on it, so the frame's call to initWithUI
    // reaches this class's override.
    return engine::make<CLayerAccountInfo>([&](CLayerAccountInfo* window) { return window->init(argument, priority); });
}

bool CLayerAccountInfo::initWithUI() {
    DB_User* user = DB_User::GetData();
    // The window opens by growing from a thousandth of its size to full size in 0.15 seconds. The
    // large background is a child of the layer, not of root_, and does not grow with it.
    root_->setScale(0.001f);
    root_->runAction(engine::ScaleTo::create(0.15f, 1.f));
    setTitlePicture("ren_wu_xin_xi_zi.png");

    auto* portrait = UserAvatar::create(CFormationConfig::Self()->getLeaderID(), user->getLevel());
    portrait->setName("portrait");
    portrait->setPosition(-160, 90);
    root_->addChild(portrait, 3);
    // The label has a fixed box 177 wide, anchored at its left edge: from x -90 it ends at 87,
    // short of the rename button centred on 150.
    name_ =
        engine::LabelTTF::create(user->getName(), kBoldFont, 28, engine::Size(177, 35), engine::TextAlignment::Left);
    name_->setName("name");
    name_->setColor(account::kYellow);
    name_->setAnchorPoint(engine::Vec2(0, 0.5f));
    name_->setPosition(-90, 110);
    root_->addChild(name_, 3);
    if (auto* rename = social::frameButton(
            "jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an.png",
            [] { WindowManager::Self()->addWindow(CLayerChangeName::create); }, controlsPriority_, engine::Size(),
            "ren_wu_xin_xi_gai_ming.png")) {
        rename->setName("rename");
        rename->setPosition(150, 110);
        root_->addChild(rename, 3);
    }

    // The index ties three things together: value i belongs to caption i and to the layout entry
    // numbered i + 1, so i = 0 is the experience placed by "CLayerAccountInfo_text1". A new or
    // moved row has to change all three alike.
    const std::string values[4] = {std::to_string(user->getExp()) + " / " + std::to_string(user->getNextLevelExp()),
                                   std::to_string(user->getMaxLevel()), std::to_string(user->getUserID()),
                                   CGlobalConfig::Self()->getData("ContactEmail")};
    const char* const captions[4] = {"军团经验：", "训练上限：", "账号ID:", "客服邮箱："};
    UIConfig* layout = UIConfig::Self();
    for (int i = 0; i < 4; ++i) {
        const std::string key = "CLayerAccountInfo_text" + std::to_string(i + 1);
        auto* heading = account::caption(text(captions[i]), 26, account::kGold);
        heading->setAnchorPoint(engine::Vec2(0, 0.5f));
        heading->setPosition(layout->getData(key).position);
        root_->addChild(heading, 3);
        auto* value = account::caption(values[i], i == 3 ? 20.f : 26.f, account::kYellow);
        value->setName("value" + std::to_string(i + 1));
        value->setAnchorPoint(engine::Vec2(0, 0.5f));
        // Both labels are anchored at their left edge, so the value starts where the caption ends:
        // a caption at -200 that is 130 wide puts its value at -70. A longer translation of the
        // caption pushes the value to the right.
        value->setPosition(heading->getPositionX() + heading->getContentSize().width, heading->getPositionY());
        root_->addChild(value, 3);
    }

    if (auto* settings = social::frameButton(
            kWideButton, kWideButtonDown, [] { WindowManager::Self()->pushWindow(CLayerSystemSetup::create); },
            controlsPriority_, engine::Size(), "ren_wu_xin_xi_xi_tong.png")) {
        settings->setName("settings");
        settings->setPosition(-110, -150);
        root_->addChild(settings, 3);
    }
    if (auto* logout = social::frameButton(
            kWideButton, kWideButtonDown, [] { PublishManager::getInstance()->logout(); }, controlsPriority_,
            engine::Size(), "ren_wu_xin_xi_deng_chu.png")) {
        logout->setName("logout");
        logout->setPosition(110, -150);
        root_->addChild(logout, 3);
    }
    return true;
}

// The observer lives only while the window is on stage. The direct call to getNewName at the end
// picks up a name that changed before the observer was registered.
void CLayerAccountInfo::onEnter() {
    CLayerAccount::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, kUserInfoChange,
                                                           [this](engine::Ref*) { getNewName(); });
    getNewName();
}

void CLayerAccountInfo::onExit() {
    // The observer's callback holds a bare pointer to this window, so it has to be gone before the
    // window can be destroyed.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    CLayerAccount::onExit();
}

void CLayerAccountInfo::getNewName() { name_->setString(DB_User::GetData()->getName()); }

// ---------------------------------------------------------------- the settings

engine::Layer* CLayerSystemSetup::create(engine::Ref* argument, int priority) {
    return engine::make<CLayerSystemSetup>([&](CLayerSystemSetup* window) { return window->init(argument, priority); });
}

bool CLayerSystemSetup::initWithUI() {
    setTitlePicture("ren_wu_xin_xi_xi_tong.png");
    // The frame made the panel 336 high; the settings need 406, and the width stays as it was.
    panel_->setPreferredSize(engine::Size(474, 406));
    SystemSetup* setup = SystemSetup::Self();
    // Makes one switch, marked as the setting stands now, and files it under its type. The outer
    // lambda borrows this function's locals and is used only during the build. The inner callback
    // runs much later, so it copies the type and fetches SystemSetup again.
    auto addSwitch = [&](SYSTEMSETUPTYPE type, const engine::Vec2& at, float scale) {
        RadioButtonNode* button =
            RadioButtonNode::create(kSwitchBox, kSwitchBox, kSwitchMark, nullptr,
                                    [type](bool on) { SystemSetup::Self()->setSystemSetup(type, on); });
        button->setName("switch" + std::to_string(static_cast<int>(type)));
        button->setSelect(setup->checkOpen(type));
        button->setPriority(controlsPriority_);
        button->setSwallow(true);
        button->setScale(scale);
        button->setPosition(at);
        root_->addChild(button, 3);
        // The type is used directly as the index, so each type passed to addSwitch must lie in 0
        // to 5, the range getSwitch accepts.
        switches_[type] = button;
    };

    auto* sound = label(text("声音"), kBoldFont, 32, kWhite);
    sound->setAnchorPoint(engine::Vec2(0, 0.5f));
    sound->setPosition(-190, 150);
    root_->addChild(sound, 3);
    addSwitch(SYSTEMSETUPTYPE_SOUND, engine::Vec2(-40, 150), 1.f);

    // The language in use is red; a touch that begins on either name chooses it.
    const bool english = CLanguage::Self()->getData("cLang") == "en";
    // A "cLang" value other than "en" marks the Chinese name as the one in use. The two names are
    // not looked up in the text table, so each stays in its own language whichever is set.
    auto* chinese = label("中文", kBoldFont, 32, english ? kWhite : kLanguageInUse);
    chinese->setName("chinese");
    auto* slash = label("/", kBoldFont, 32, kWhite);
    auto* englishLabel = label("English", kBoldFont, 32, english ? kLanguageInUse : kWhite);
    englishLabel->setName("english");
    // The three parts run left to right from -190 with a gap of 8. With a first name 64 wide and a
    // slash 10 wide, the slash starts at -118 and the English name at -100.
    float x = -190;
    for (engine::LabelTTF* part : {chinese, slash, englishLabel}) {
        part->setAnchorPoint(engine::Vec2(0, 0.5f));
        part->setPosition(x, 85);
        root_->addChild(part, 3);
        x += part->getContentSize().width + 8;
    }
    // Each touch area covers its label exactly. The label's position is its left edge, so half the
    // width is added to reach the middle: a name at -190 that is 64 wide gets its area at -158.
    for (auto [node, code] : {std::pair<engine::LabelTTF*, const char*>{chinese, "zh"}, {englishLabel, "en"}}) {
        auto* area = CommonUtils::ButtonNode::create(node->getContentSize());
        area->setName(std::string("language_") + code);
        area->setPosition(node->getPositionX() + node->getContentSize().width / 2, node->getPositionY());
        area->setPriority(controlsPriority_);
        area->setSwallow(true);
        // The callback outlives the loop, and a structured binding cannot be captured by a lambda
        // before C++20, so the code is copied into a string of its own.
        std::string chosen = code;
        area->setTouchDoBegin([this, chosen](bool inside) {
            if (inside) chooseLanguage(chosen);
        });
        root_->addChild(area, 4);
    }

    // The gift-code button appears only when the configuration holds exactly "1"; with another
    // value the place beside the sound switch stays empty.
    if (CGlobalConfig::Self()->getData("isGiftCodeOpen") == "1") {
        if (auto* gift = social::frameButton(
                "ren_wu_xin_xi_shu_an.png", "ren_wu_xin_xi_shu_an_down.png",
                [] { WindowManager::Self()->addWindow(CLayerInputRedemptionCode::create); }, controlsPriority_,
                engine::Size(), "ren_wu_xin_xi_shu_ru.png")) {
            gift->setName("giftCode");
            gift->setPosition(130, 150);
            root_->addChild(gift, 3);
        }
    }

    auto* heading = account::caption(text("推送信息"), 26, account::kYellow);
    heading->setPosition(0, 30);
    root_->addChild(heading, 3);
    // The order here decides the place on the panel, and the loop below counts to 5, so it must be
    // changed together with this list.
    const std::pair<SYSTEMSETUPTYPE, const char*> notices[] = {{SYSTEMSETUPTYPE_ENERGYMAX, "体力回复满"},
                                                               {SYSTEMSETUPTYPE_PVPATTACK, "竞技场被攻击"},
                                                               {SYSTEMSETUPTYPE_GETENERGY, "可以领取体力"},
                                                               {SYSTEMSETUPTYPE_SHOPUPDATE, "商店更新"},
                                                               {SYSTEMSETUPTYPE_INFORMATION, "活动信息"}};
    for (int i = 0; i < 5; ++i) {
        // Two columns filled row by row: even entries at -200, odd ones at 20. The integer
        // division i / 2 gives the row, so entries 0 and 1 stand at y -25, 2 and 3 at -80, and 4
        // alone at -135.
        const float column = i % 2 == 0 ? -200.f : 20.f;
        const float y = -25.f - 55.f * static_cast<float>(i / 2);
        addSwitch(notices[i].first, engine::Vec2(column, y), 0.74f);
        auto* name = label(text(notices[i].second), kBoldFont, 26, kWhite);
        name->setAnchorPoint(engine::Vec2(0, 0.5f));
        name->setPosition(column + 30, y);
        root_->addChild(name, 3);
    }
    return true;
}

// The range is checked before the array is touched. A type in range whose switch has not been
// built also gives null, because the array starts out zeroed.
RadioButtonNode* CLayerSystemSetup::getSwitch(SYSTEMSETUPTYPE type) const {
    return type >= 0 && type < 6 ? switches_[type] : nullptr;
}

// The first choice wins: closing_ is not reset, so further touches during the closing delay
// neither rewrite the setting nor schedule the end again. Choosing the language already in use is
// not treated apart and closes the game as well.
void CLayerSystemSetup::chooseLanguage(const std::string& code) {
    if (closing_) return;
    closing_ = true;
    auto* settings = engine::UserDefault::getInstance();
    settings->setStringForKey("UserLanguage", code);
    // The choice is written out at once, since the application is about to end and the setting is
    // needed at its next start.
    settings->flush();
    // The toast is in the language just chosen and comes from the class's constants, because the
    // text table still serves the old one.
    WindowManager::Self()->alert(code == "en" ? kEnglishToast : kChineseToast);
    // The root scene runs the delay: it outlives this window.
    GameScene::getInstance()->scheduleOnceKeyed(
        "CLayerSystemSetup close", [](float) { GameScene::getInstance()->forceClose(); }, kCloseDelay);
}

// ---------------------------------------------------------------- the gift code

engine::Layer* CLayerInputRedemptionCode::create(engine::Ref*, int priority) {
    return engine::make<CLayerInputRedemptionCode>(&CLayerInputRedemptionCode::init, priority);
}

bool CLayerInputRedemptionCode::init(int priority) {
    if (!engine::Layer::init()) return false;
    priority_ = priority;
    controlsPriority_ = priority - 1;
    hollin::takeTouches(this, priority);
    content_ = account::popupContent(this, 178);
    content_->addChild(social::nineSlice("jun_tuan_san_jie_bei.png", engine::Size(617, 367)));
    auto* title = account::caption(text("请输入兑换码"), 32, account::kGold);
    title->setPosition(0, 110);
    content_->addChild(title);

    editBox_ = engine::EditBox::create(engine::Size(469, 89),
                                       social::nineSlice("jun_tuan_san_kuang.png", engine::Size(469, 89)));
    editBox_->setName("editBox");
    editBox_->setFont("Arial", 32);
    editBox_->setFontColor(account::kGold);
    editBox_->setMaxLength(kMaxCharacters);
    editBox_->setInputMode(engine::EditBoxInputMode::SingleLine);
    editBox_->setReturnType(engine::KeyboardReturnType::Done);
    editBox_->setTouchPriority(controlsPriority_);
    // The delegate call is what fills code_; without it confirm would find an empty code whatever
    // was typed.
    editBox_->setDelegate(this);
    editBox_->setPosition(0, 10);
    content_->addChild(editBox_);

    if (auto* ok = social::frameButton(
            "jun_tuan_geng_shai_an.png", "jun_tuan_geng_shai_an_down.png", [this] { yesAction(); }, controlsPriority_,
            engine::Size(), "you_xiang_que_ding_zi.png")) {
        ok->setName("confirm");
        ok->setPosition(-120, -120);
        content_->addChild(ok);
    }
    if (auto* cancel = social::frameButton(
            "jun_tuan_geng_xing_an.png", "jun_tuan_geng_xing_an.png", [this] { noAction(); }, controlsPriority_,
            engine::Size(), "ji_ce_qu_xiao_zi.png")) {
        cancel->setName("cancel");
        cancel->setPosition(120, -120);
        content_->addChild(cancel);
    }
    CAudio::Self()->playEffect("popup_window");
    return true;
}

// Copied at every change of the text, so confirm sees the current code even while the box is still
// being edited.
void CLayerInputRedemptionCode::editBoxTextChanged(engine::EditBox*, const std::string& text) { code_ = text; }

void CLayerInputRedemptionCode::noAction() { social::closeWindowOf(this); }

void CLayerInputRedemptionCode::yesAction() {
    // Only an empty code is turned away here; whether another one is valid is left to the server's
    // answer.
    if (code_.empty()) return social::toast("兑换码错误");
    // The reference captured by the callback keeps this object alive until the answer has been
    // handled, even if the player cancels and the window goes meanwhile.
    engine::RefPtr<CLayerInputRedemptionCode> self(this);
    // The code is the request's "key": the request layer sends it as given
    // and adds no time key of its own.
    NewWeb::getInstance()->request(
        "User/addgift", [self](const WebResponseInfo& r) { self->answered(r); }, {{"key", code_}}, true, "");
}

void CLayerInputRedemptionCode::answered(const WebResponseInfo& r) {
    if (r.type == WEB_OK) {
        social::toast("兑换成功，请到邮箱确认");
        // The window may have been cancelled while the request was out. The object is still valid
        // then, but there is no window left to close, so the player just gets the toast.
        if (isRunning()) social::closeWindowOf(this);
        return;
    }
    if (r.type == WEB_REFUSED) {
        // The reason is the number before the first '#': "2#abc" gives 2. Without a '#', find
        // returns npos and substr takes the whole payload, so a bare "2" works too. Other numbers
        // end silently, with the window still open.
        switch (hollin::toInteger<int>(r.payload.substr(0, r.payload.find('#')))) {
            case 1: return social::toast("兑换码错误");
            case 2: return social::toast("兑换码已经被使用");
            default: return;
        }
    }
    // Reached for results that are neither success nor refusal. The window and its code stay, so
    // the player can confirm again.
    NewWeb::getInstance()->alert(r);
}
