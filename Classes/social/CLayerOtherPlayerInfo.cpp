/*
 * Shows one player's details in a popup, with buttons that suit either a friend or a stranger. The
 * opener passes an array with the player's id and one or two actions; whether the second action is
 * present decides which buttons build makes. The popup does not write, delete or invite by itself:
 * a button closes it and then runs the opener's action through closeThenRun. Only the id is kept,
 * and the record is looked up in COtherPlayer again when the content is built, so it must be
 * cached before create is called.
 */
#include "social/CLayerOtherPlayerInfo.h"

#include "base/WindowEntry.h"
#include "data/CItem.h"
#include "data/CPeople.h"
#include "data/GameData.h"
#include "model/COtherPlayer.h"
#include "model/FriendsManage.h"
#include "model/GeneralLevel.h"
#include "base/CAudio.h"
#include "base/CLanguage.h"
#include "shell/NewGameGuideManager.h"
#include "base/TextFormat.h"
#include "base/UIConfig.h"
#include "social/SocialWindows.h"
#include "widgets/GeneralAvatar.h"

namespace {

const engine::Color3B kNameColour(98, 37, 1);
const engine::Color3B kLabelColour(49, 16, 1);
// Children of the panel are placed from its centre, so half of this size gives the edges: 380 to
// each side, 250 up and down.
const engine::Size kPanel(760, 500);

engine::LabelTTF* text(const std::string& value, float size, const engine::Color3B& colour) {
    auto* label = engine::LabelTTF::create(value, social::kFont, size);
    label->setColor(colour);
    return label;
}

}  // namespace

// Expects an array holding, in this order, the player's id as an Integer, a first action and an
// optional second one. A wrong type in the first two places is treated like a missing entry and no
// popup is made.
engine::Layer* CLayerOtherPlayerInfo::create(engine::Ref* argument, int priority) {
    auto* list = engine::as<engine::Array>(argument);
    auto* id = list ? engine::as<engine::Integer>(list->objectAtIndex(0)) : nullptr;
    auto* first = list ? engine::as<engine::CallFunc>(list->objectAtIndex(1)) : nullptr;
    if (!id || !first) {
        engine::log("@@ SOCIAL: a player profile was opened without its player and action");
        return nullptr;
    }
    // build and buildGeneral use the record without testing it, so a player who is not cached has
    // to be turned away here.
    if (!COtherPlayer::Self()->getOtherPlayerByID(id->getValue())) {
        engine::log("@@ SOCIAL: no record of player %d for the profile", id->getValue());
        return nullptr;
    }
    // The second action is passed on unchecked because none is a valid value: it stands for a
    // player who is not yet a friend. The list itself is known to exist, since id was read from
    // it.
    return engine::make<CLayerOtherPlayerInfo>(&CLayerOtherPlayerInfo::init, id->getValue(), first,
                                               engine::as<engine::CallFunc>(list->objectAtIndex(2)), priority);
}

bool CLayerOtherPlayerInfo::init(int playerId, engine::CallFunc* first, engine::CallFunc* second, int priority) {
    engine::Layer::init();
    priority_ = priority;
    playerId_ = playerId;
    first_ = first;
    // The first action has two uses: writeMail runs it when there is also a second action,
    // addFriend when there is not.
    addFriend_ = first;
    second_ = second;
    hollin::takeTouches(this, priority);
    // Must come last, as it reads the priority, the player's id and the second action set above.
    build();
    return true;
}

// Adds the parts from back to front. Everything but the shade hangs on panel_, so onEnter can
// scale the popup while the shade keeps covering the screen.
void CLayerOtherPlayerInfo::build() {
    addChild(social::shade());
    panel_ = engine::Node::create();
    panel_->setName("panel");
    panel_->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    addChild(panel_);
    panel_->addChild(social::nineSlice("hao_you_bei_jing_kuang.png", kPanel));
    for (const char* decoration : {"hao_you_juan_zhou.png", "hao_you_heng_fu.png"}) {
        auto* sprite = CommonUtils::loadSprite(decoration);
        sprite->setPosition(0, kPanel.height / 2 - 20);
        panel_->addChild(sprite);
    }
    auto* plate = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    plate->setPosition(0, kPanel.height / 2);
    panel_->addChild(plate);
    auto* title = CommonUtils::loadSprite("hao_you_xiang_xi_zi.png");
    title->setPosition(0, kPanel.height / 2);
    panel_->addChild(title);
    auto* caption = CommonUtils::loadSprite("hao_you_hao_you_zhu_jiang_zi.png");
    caption->setPosition(-200, 150);
    panel_->addChild(caption);

    // One ahead of the priority given to takeTouches, so that a touch on a button is offered to
    // the button before the layer.
    const int buttons = priority_ - 1;
    if (auto* close = social::frameButton(
            "jun_tuan_guan_bi_an.png", "jun_tuan_guan_bi_an_down.png", [this] { this->close(); }, buttons)) {
        close->setName("close");
        close->setPosition(kPanel.width / 2 - 60, -kPanel.height / 2 + 50);
        panel_->addChild(close);
    }
    // Placed at (370, 240), close to the panel's corner at (380, 250). Its priority is 99 steps
    // ahead of the other buttons, and z order 5 keeps it above parts that are added later.
    if (auto* corner = social::frameButton(
            "xin_zhan_dou_guan_bi_an.png", "xin_zhan_dou_guan_bi_an_down.png", [this] { this->close(); },
            priority_ - 100, engine::Size(70, 70))) {
        corner->setName("cornerClose");
        corner->setPosition(kPanel.width / 2 - 10, kPanel.height / 2 - 10);
        panel_->addChild(corner, 5);
    }

    const float buttonY = -kPanel.height / 2 + 60;
    // Two actions give a write button at x -150 and a delete button at x 150; a single action
    // gives one add button in the middle. All of them sit at y -190 (-250 + 60).
    if (second_) {
        if (auto* write = social::frameButton(
                "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu.png", [this] { writeMail(); }, buttons,
                engine::Size(), "hao_you_fa_xin_zi.png")) {
            write->setName("writeMail");
            write->setPosition(-150, buttonY);
            panel_->addChild(write);
        }
        if (auto* remove = social::frameButton(
                "tian_jia_shan_chu_an_niu.png", "tian_jia_shan_chu_an_niu.png", [this] { deleteFriend(); }, buttons,
                engine::Size(), "hao_you_shan_chu_hao_zi.png")) {
            remove->setName("deleteFriend");
            remove->setPosition(150, buttonY);
            panel_->addChild(remove);
        }
    } else if (auto* add = social::frameButton(
                   "tian_jia_hao_you_an_niu.png", "tian_jia_hao_you_an_niu.png", [this] { addFriend(); }, buttons,
                   engine::Size(), "jia_wai_hao_you_zi.png")) {
        add->setName("addFriend");
        add->setPosition(0, buttonY);
        panel_->addChild(add);
        // A request that is already pending disables the button and puts a cover over it. This is
        // decided once, at build time, so addFriend repeats the test when it is called.
        if (CStrangerManage::Self()->findFriendApply(playerId_)) {
            add->setEnable(false);
            auto* cover = CommonUtils::loadSprite("tian_jia_hei_tu.png");
            cover->setName("requested");
            add->addChild(cover, 2);
        }
    }

    const CFriend* player = COtherPlayer::Self()->getOtherPlayerByID(playerId_);
    CLanguage* language = CLanguage::Self();
    auto* name = text(player->getName(), 35.45f, kNameColour);
    name->setName("name");
    name->setAnchorPoint(engine::Vec2(0, 0.5f));
    name->setPosition(-330, 180);
    panel_->addChild(name);
    auto* signIn =
        text(formatText(language->getData("上次登陆%s"), player->getSignInTime()),
             static_cast<float>(UIConfig::Self()->getData("CLayerOtherPlayerInfo_timeString").fontSize), kNameColour);
    signIn->setName("signIn");
    // Anchored at its right edge at x 330, the mirror image of the name at -330, so the two texts
    // grow towards each other from the sides of the panel.
    signIn->setAnchorPoint(engine::Vec2(1, 0.5f));
    signIn->setPosition(330, 180);
    panel_->addChild(signIn);
    struct Line {
        const char* label;
        const char* name;
        std::string value;
        float y;
    };
    // Each entry becomes a caption at x -330 and a value at x -250, which leaves 80 units for the
    // caption. A further line needs only another entry here, with its y 40 below the last.
    const Line lines[] = {
        {"等级:", "level", std::to_string(player->getLevel()), 130},
        {"官职:", "post", GeneralLevel::getOfficialName(player->getPos()), 90},
    };
    for (const Line& line : lines) {
        auto* caption = text(language->getData(line.label), 24, kLabelColour);
        caption->setAnchorPoint(engine::Vec2(0, 0.5f));
        caption->setPosition(-330, line.y);
        panel_->addChild(caption);
        auto* value = text(line.value, 24, kLabelColour);
        value->setName(line.name);
        value->setAnchorPoint(engine::Vec2(0, 0.5f));
        value->setPosition(-250, line.y);
        panel_->addChild(value);
    }
    // Comes last because it may return early; by then the rest of the panel is complete.
    buildGeneral(panel_);
}

// Adds the player's general: the figure with its colour mark and name under one holder, and the
// skill text directly on the panel, where UIConfig supplies the positions.
void CLayerOtherPlayerInfo::buildGeneral(engine::Node* panel) {
    const CFriend* player = COtherPlayer::Self()->getOtherPlayerByID(playerId_);
    const CGeneral* general = GameData::GeneralData()->getElementByID(player->getGeneralID());
    // An id without a general leaves the popup without figure and skill. Nothing has been added
    // yet, so no empty holder stays behind.
    if (!general) return;
    auto* holder = engine::Node::create();
    holder->setName("general");
    holder->setPosition(180, 40);
    panel->addChild(holder);
    for (const char* picture : {"wu_jiang_yun_wu_02.png", "wu_jiang_di_ying_02.png"})
        holder->addChild(CommonUtils::loadSprite(picture));
    CGeneralAvatar* figure = CGeneralAvatar::create(player->getGeneralID());
    figure->setName("figure");
    holder->addChild(figure);
    // The number is part of the file name: a value of 3 loads color_type_3.png. Each value in the
    // general data therefore needs its picture.
    auto* colour = CommonUtils::loadSprite("color_type_" + std::to_string(general->getPorkerColor()) + ".png");
    colour->setName("colour");
    colour->setPosition(-90, 100);
    holder->addChild(colour);
    auto* nameBox = CommonUtils::loadSprite("jun_tuan_ming_zi_kuang.png");
    nameBox->setPosition(0, -110);
    holder->addChild(nameBox);
    // Items and generals are looked up by the same id. The item's name wins when there is one, and
    // the general's own name is the fallback.
    const CItem* item = GameData::ItemData()->getElementByID(player->getGeneralID());
    std::string generalName = item ? item->getName() : general->getName();
    // The black copy is added first and 2 units lower than the white one, which makes it a shadow.
    auto* shadow = text(generalName, 30, engine::Color3B(0, 0, 0));
    shadow->setPosition(0, -112);
    holder->addChild(shadow);
    auto* nameLabel = text(generalName, 30, engine::Color3B(255, 255, 255));
    nameLabel->setName("generalName");
    nameLabel->setPosition(0, -110);
    holder->addChild(nameLabel);

    UIConfig* layout = UIConfig::Self();
    auto* skillTitle = text(CLanguage::Self()->getData("武将技:"), 24, kLabelColour);
    skillTitle->setAnchorPoint(engine::Vec2(0, 0.5f));
    skillTitle->setPosition(layout->getData("CLayerOtherPlayerInfo_skillName").position);
    panel->addChild(skillTitle);
    UIConfigItem skillLayout = layout->getData("CLayerOtherPlayerInfo_skillLabel");
    // The width is fixed at 384 and the height left at 0, so long text wraps and takes as many
    // lines as it needs. The top left anchor set below makes it grow downwards from the configured
    // position.
    auto* skill =
        engine::LabelTTF::create(general->getSkillText(), social::kFont, static_cast<float>(skillLayout.fontSize),
                                 engine::Size(384, 0), engine::TextAlignment::Left);
    skill->setName("skill");
    skill->setColor(kLabelColour);
    skill->setAnchorPoint(engine::Vec2(0, 1));
    skill->setPosition(skillLayout.position);
    panel->addChild(skill);
}

void CLayerOtherPlayerInfo::onEnter() {
    engine::Layer::onEnter();
    EventRegistry::registerListener(GAME_EVENT_FRIEND_DELETED_ON_SCREEN, this);
    // Shrunk before the action starts, so the panel is not seen at full size before it grows to
    // scale 1 in 0.15 seconds.
    panel_->setScale(0.001f);
    panel_->runAction(engine::ScaleTo::create(0.15f, 1.f));
    CAudio::Self()->playEffect("popup_window");
    NewGameGuideManager::Self()->fireTrigger("popupView");
}

void CLayerOtherPlayerInfo::onExit() {
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
    // Counterpart of the popupView trigger in onEnter, fired only after the listener is gone and
    // the base class has finished leaving.
    NewGameGuideManager::Self()->fireTrigger("closeView");
}

void CLayerOtherPlayerInfo::handleMessage(int id, std::string) {
    // The payload is not read, so a deletion message closes the popup whichever player it names.
    if (id == GAME_EVENT_FRIEND_DELETED_ON_SCREEN) social::closeWindowOf(this);
}

// Shared ending of the action buttons. The action runs after the close, so a window it opens is
// not mixed up with the closing of this one; with no action the popup just closes.
void CLayerOtherPlayerInfo::closeThenRun(engine::CallFunc* action) {
    CAudio::Self()->playEffect("click_normal");
    // Closing releases this popup: it and the action are held until the end.
    engine::RefPtr<CLayerOtherPlayerInfo> self(this);
    engine::RefPtr<engine::CallFunc> run(action);
    social::closeWindowOf(this);
    if (run) run->execute();
}

// Its button exists only when there are two actions, so the first one here is the opener's way to
// write a mail.
void CLayerOtherPlayerInfo::writeMail() { closeThenRun(first_.get()); }

void CLayerOtherPlayerInfo::deleteFriend() { closeThenRun(second_.get()); }

void CLayerOtherPlayerInfo::addFriend() {
    // Tested again because a request may have been recorded since the button was built. In that
    // case nothing happens: no sound, and the popup stays open.
    if (CStrangerManage::Self()->findFriendApply(playerId_)) return;
    closeThenRun(addFriend_.get());
}

// Used by both the close button and the corner button; it drops the stored actions without running
// them.
void CLayerOtherPlayerInfo::close() {
    CAudio::Self()->playEffect("click_02");
    social::closeWindowOf(this);
}
