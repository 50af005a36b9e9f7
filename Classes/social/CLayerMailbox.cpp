/*
 * Lists mails in a table and opens the window that fits the row touched. Bus messages reach
 * handleMessage, which either reloads the table as it stands or has mailboxRows compute the list
 * again first; the table then calls back for its row count and cells. Those callbacks and the
 * touch handler all index shown_, so a row number holds only until the next updataList. The vector
 * keeps plain pointers to mails taken from CMailboxs, so it must be rebuilt whenever the contents
 * of the box change.
 */
#include "social/CLayerMailbox.h"

#include <algorithm>

#include "base/WindowEntry.h"
#include "model/CMailboxs.h"
#include "model/COtherPlayer.h"
#include "base/CLanguage.h"
#include "base/TextFormat.h"
#include "shell/WindowManager.h"
#include "social/CLayerMailReaders.h"
#include "social/SocialWindows.h"

namespace {

// Used for the frame, the cells and the table's row spacing alike. The offsets in buildRow are
// chosen for this height, so changing it means moving them too.
const engine::Size kRowSize(827, 147);
const engine::Color3B kPreviewColour(118, 48, 3);

// What a row shows beside its picture.
struct RowTexts {
    std::string title;
    float titleSize;
    engine::Size titleBox;
    std::string preview;
    float previewSize;
    engine::Size previewBox;
};

// The anchor at the left middle makes a position mean the left edge and the vertical centre of the
// text, so titles of different lengths start at the same x.
engine::LabelTTF* rowLabel(const std::string& text, float size, const engine::Size& box,
                           const engine::Color3B& colour) {
    auto* label = engine::LabelTTF::create(text, social::kFont, size, box, engine::TextAlignment::Left,
                                           engine::VerticalTextAlignment::Center);
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    label->setColor(colour);
    return label;
}

// The frame, the picture, the title drawn twice, the preview and, for a
// read mail, the read stamp.
void buildRow(engine::Layer* cell, engine::Node* picture, const RowTexts& texts, bool unread) {
    cell->setContentSize(kRowSize);
    auto* frame = social::nineSlice("ren_wu_fang_kuang.png", kRowSize);
    frame->setAnchorPoint(engine::Vec2(0, 0));
    cell->addChild(frame);
    // 73.5 is half the row height of 147, which centres the picture vertically.
    picture->setPosition(85, 73.5f);
    cell->addChild(picture);
    auto* nameBox = CommonUtils::loadSprite("ren_wu_ming_kuang.png");
    nameBox->setScale(1.45f);
    nameBox->setAnchorPoint(engine::Vec2(0, 0.5f));
    nameBox->setPosition(160, 94.5f);
    cell->addChild(nameBox);
    // The black copy goes in first and 2 units lower (92.5 against 94.5), so the white title
    // covers it except for a shadow along its lower edge. Both copies need the same size and box,
    // or their line breaks could differ.
    auto* shadow = rowLabel(texts.title, texts.titleSize, texts.titleBox, engine::Color3B(0, 0, 0));
    shadow->setPosition(168, 92.5f);
    cell->addChild(shadow);
    auto* title = rowLabel(texts.title, texts.titleSize, texts.titleBox, engine::Color3B(255, 255, 255));
    title->setName("title");
    title->setPosition(168, 94.5f);
    cell->addChild(title);
    auto* preview = rowLabel(social::previewText(texts.preview), texts.previewSize, texts.previewBox, kPreviewColour);
    preview->setName("preview");
    preview->setPosition(160, 47.5f);
    cell->addChild(preview);
    // The flag is taken once, when the row is built. A mail read later shows its stamp only after
    // the table has been reloaded and the row made again.
    if (!unread) {
        auto* stamp = CommonUtils::loadSprite("jun_tuan_yi_du_zi.png");
        stamp->setName("read");
        stamp->setPosition(705.5f, 72);
        cell->addChild(stamp);
    }
}

// The sender's name and portrait; the mailbox lists a player's mail once
// the record is cached.
const CFriend* senderOf(CMail* mail) { return COtherPlayer::Self()->getOtherPlayerByID(mail->getSender()); }

}  // namespace

// Splits the mails into two lists, sorts each and appends the read ones. With unread mails A
// (older) and B (newer) and a read mail C, the result is B, A, C, even if C is the newest.
std::vector<CMail*> mailboxRows() {
    std::vector<CMail*> all, unread, read;
    CMailboxs::Self()->getMailsForAll(all);
    for (CMail* mail : all) {
        // Testing for sender 0 first keeps system mails from asking for a player record. Any other
        // mail whose sender is not available is left out of this pass only; the next rebuild, for
        // instance when a player record arrives, tests it again.
        if (mail->getSender() != 0 && !COtherPlayer::Self()->requestPlayerInfo(mail->getSender(), false)) continue;
        (mail->isNew() ? unread : read).push_back(mail);
    }
    // The stable sort leaves mails that compare equal in the order the box gave them, so they do
    // not swap places between two rebuilds.
    std::stable_sort(unread.begin(), unread.end(), sortMailbyTime);
    std::stable_sort(read.begin(), read.end(), sortMailbyTime);
    unread.insert(unread.end(), read.begin(), read.end());
    return unread;
}

// ---------------------------------------------------------------- cells

CLayerMailCell* CLayerMailCell::create(CMail* mail, bool unread) {
    return engine::make<CLayerMailCell>(&CLayerMailCell::init, mail, unread);
}

bool CLayerMailCell::init(CMail* mail, bool unread) {
    engine::Layer::init();
    const CFriend* sender = senderOf(mail);
    // The cell copes without a record by using an empty name and general id 0, since create can be
    // called with a mail that mailboxRows has not filtered.
    std::string name = sender ? sender->getName() : "";
    buildRow(this, social::playerPortrait(sender ? sender->getGeneralID() : 0),
             {formatText(CLanguage::Self()->getData("%s的信件"), name), 28, engine::Size(320, 40), mail->getText(), 28,
              engine::Size()},
             unread);
    return true;
}

CLayerSystemMailCell* CLayerSystemMailCell::create(CMail* mail, bool unread) {
    return engine::make<CLayerSystemMailCell>(&CLayerSystemMailCell::init, mail, unread);
}

bool CLayerSystemMailCell::init(CMail* mail, bool unread) {
    engine::Layer::init();
    std::vector<_ItemInfo> items;
    // The call fills the list and also reports whether there is anything in it. front() is valid
    // only because a true result must mean at least one item.
    engine::Node* picture = mail->getRewardItemList(items) ? social::itemAvatar(items.front().itemId)
                                                           : CommonUtils::loadSprite("company_icon.png");
    buildRow(this, picture, {mail->getName(), 22, engine::Size(), mail->getText(), 27, engine::Size()}, unread);
    return true;
}

CLayerFriendMailCell* CLayerFriendMailCell::create(CMail* mail, bool unread) {
    return engine::make<CLayerFriendMailCell>(&CLayerFriendMailCell::init, mail, unread);
}

bool CLayerFriendMailCell::init(CMail* mail, bool unread) {
    engine::Layer::init();
    CLanguage* language = CLanguage::Self();
    const CFriend* sender = senderOf(mail);
    std::string name = sender ? sender->getName() : "";
    // The preview is the sender's name followed by a fixed phrase; the mail's own text is not
    // shown in this kind of row.
    buildRow(this, social::playerPortrait(sender ? sender->getGeneralID() : 0),
             {language->getData("好友申请"), 22, engine::Size(320, 40), name + language->getData("想和你成为好友"), 27,
              engine::Size(560, 40)},
             unread);
    return true;
}

// ---------------------------------------------------------------- CLayerMailbox

engine::Layer* CLayerMailbox::create(engine::Ref*, int priority) {
    // The argument is unused, but the signature must match the other window factories passed to
    // addWindow.
    return engine::make<CLayerMailbox>(&CLayerMailbox::init, priority);
}

bool CLayerMailbox::init(int priority) {
    engine::Layer::init();
    priority_ = priority;
    hollin::takeTouches(this, priority);
    auto* background = CommonUtils::loadSprite("jun_tuan_bian_bei_jing.png");
    background->setScale(1.44f);
    background->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2);
    addChild(background);
    social::addTopBarCounters(this);
    auto* node = engine::Node::create();
    node->setName("content");
    node->setPosition(social::kScreenWidth / 2, social::kScreenHeight / 2 - 20);
    addChild(node);
    node->addChild(social::nineSlice("jun_tuan_bian_kuang_ti.png", engine::Size(864, 503)));
    node->addChild(social::nineSlice("jun_tuan_bian_kuang_ti_1.png", engine::Size(838, 489)));
    // One below the window's own priority, because the layer's ccTouchBegan accepts every touch
    // and the buttons have to be asked before it. If no button comes back, the window is still
    // built without it.
    if (auto* back = social::frameButton(
            "jun_tuan_fan_hui_an.png", "jun_tuan_fan_hui_an_down.png", [this] { pageBack(); }, priority - 1,
            engine::Size(106, 62))) {
        back->setName("back");
        back->setPosition(-500, 270);
        node->addChild(back);
    }
    auto* plate = CommonUtils::loadSprite("ren_wu_biao_ti.png");
    plate->setPosition(0, 250);
    node->addChild(plate);
    auto* title = CommonUtils::loadSprite("you_xiang_you_jian_yi_lan_zi.png");
    title->setPosition(0, 250);
    node->addChild(title);

    // The position is in layer coordinates, not those of the content node. It lies 4 units inside
    // the left edge of the 838 wide panel (419 - 415) and 4.5 above its bottom (20 + 244.5 - 260).
    table_ = social::rowTable(this, this, this, priority - 1,
                              engine::Vec2(social::kScreenWidth / 2 - 415, social::kScreenHeight / 2 - 260));

    CMailboxs::Self()->requestMails();
    return true;
}

void CLayerMailbox::onEnter() {
    engine::Layer::onEnter();
    for (int id : {GAME_EVENT_MAILBOX_CHANGED, GAME_EVENT_OTHER_PLAYER_ARRIVED, GAME_EVENT_MAIL_REMOVED,
                   GAME_EVENT_MAIL_MARKED_READ})
        EventRegistry::registerListener(id, this);
    // Gives the table its first rows, as shown_ is empty after init, and picks up whatever changed
    // while the layer was not listening.
    updataList();
}

void CLayerMailbox::onExit() {
    // The registrations were made with a plain pointer to this layer, so they must end when it
    // leaves the scene.
    EventRegistry::removeListenerEverywhere(this);
    engine::Layer::onExit();
}

// If the second of three unread mails is read, it gets its stamp and stays second, so the list
// does not jump under the player's finger. The next full rebuild moves it behind the unread ones.
void CLayerMailbox::handleMessage(int id, std::string) {
    // A mail that became read keeps its row (its cell now shows the stamp);
    // every other change rebuilds the list.
    if (id == GAME_EVENT_MAIL_MARKED_READ)
        social::reloadTable(table_);
    else
        updataList();
}

// shown_ must be replaced before the reload, because the reload draws its count and its cells from
// it.
void CLayerMailbox::updataList() {
    shown_ = mailboxRows();
    social::reloadTable(table_);
}

void CLayerMailbox::pageBack() { WindowManager::Self()->goBack(nullptr); }

engine::Size CLayerMailbox::cellSizeForTable(engine::TableView*) { return kRowSize; }

ssize_t CLayerMailbox::numberOfCellsInTableView(engine::TableView*) { return static_cast<ssize_t>(shown_.size()); }

engine::TableViewCell* CLayerMailbox::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still holds the row of the mail it showed last, which would otherwise lie
    // under the new one.
    cell->removeAllChildren();
    cell->setContentSize(kRowSize);
    // An index outside the list yields an empty cell, so the table still has something to place.
    if (idx < 0 || static_cast<size_t>(idx) >= shown_.size()) return cell;
    CMail* mail = shown_[static_cast<size_t>(idx)];
    engine::Layer* row = nullptr;
    // The type is tested before the sender, so a mail of type 1 is an invitation whoever sent it.
    // tableCellTouched tests in the same order; change both together, or a row will open the wrong
    // reader.
    if (mail->getType() == 1)
        row = CLayerFriendMailCell::create(mail, mail->isNew());
    else if (mail->getSender() == 0)
        row = CLayerSystemMailCell::create(mail, mail->isNew());
    else
        row = CLayerMailCell::create(mail, mail->isNew());
    cell->addChild(row);
    return cell;
}

void CLayerMailbox::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    ssize_t idx = cell->getIdx();
    if (idx < 0 || static_cast<size_t>(idx) >= shown_.size()) return;
    CMail* mail = shown_[static_cast<size_t>(idx)];
    // Copied now so that nothing after addWindow has to touch the mail pointer again.
    int index = mail->getIndex();
    std::vector<_ItemInfo> items;
    WindowManager* windows = WindowManager::Self();
    engine::Integer* argument = engine::Integer::create(index);
    if (mail->getType() == 1) {
        windows->addWindow(CLayerMailInvite::create, argument);
    } else if (mail->getSender() == 0 && mail->getRewardItemList(items)) {
        // The claim marks it read.
        windows->addWindow(CLayerSystemRewardMailInfo::create, argument);
        return;
    } else if (mail->getSender() == 0) {
        windows->addWindow(CLayerSystemMailInfo::create, argument);
    } else {
        windows->addWindow(CLayerMailInfo::create, argument);
    }
    CMailboxs::Self()->setReadMailMark(index);
}

void CLayerMailbox::tableCellHighlight(engine::TableView*, engine::TableViewCell* cell) { cell->setScale(0.98f); }

// Cells are reused for other mails, so the scale must return to exactly 1 or a later row would
// appear shrunken.
void CLayerMailbox::tableCellUnhighlight(engine::TableView*, engine::TableViewCell* cell) { cell->setScale(1.f); }
