/*
 * Runs the login screen from the logo to the login. Entering plays the logo, whose end starts the
 * version check; data updates then download at once, while package updates wait for a tap and a
 * confirmation. The updater reports back through onProgress(), onUnzip(), onSuccess() and
 * onError(), which drive the bar and the status label and lead to the start buttons or a retry
 * question. The start buttons begin a guest or social login, one at a time. Dialogs hang on the
 * scene rather than on this layer, so their callbacks first check that the layer still exists.
 */
#include "login/UpdateLayer.h"

#include "base/DesignCanvas.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Values.h"
#include "hub/CLayerNoticeBoard.h"
#include "login/ServerSelect.h"
#include "model/CWeb.h"
#include "model/NewWeb.h"
#include "model/PublishManager.h"
#include "model/ServerManage.h"
#include "shell/BaseDialog.h"
#include "base/CLanguage.h"
#include "shell/CLayerConfirmationDialog.h"
#include "shell/GameScene.h"
#include "shell/NewSKBaseSprite.h"
#include "base/TextFormat.h"
#include "shell/WindowManager.h"
#include "widgets/CommonUtils.h"

namespace {

constexpr int kModalZ = hollin::kOverlayZ;
// The value does not fit a positive 32-bit int; the cast turns it into -2147483545, just above the
// smallest int.
constexpr int kQuestionPriority = static_cast<int>(0x80000067u);
constexpr int kDialogPriority = hollin::kOverlayPriority;
constexpr float kFadeSeconds = 0.3f;
constexpr int kLogoAnimation = 1;

const engine::Vec2 kBackground(568, 320);
const engine::Vec2 kStatusLabel(1008.5f, 29.5f);
const engine::Vec2 kLogo(568 - 753, 320 - 44);
const engine::Vec2 kMenu(568, 68.5f);
const engine::Vec2 kServerButton(568, 175);
const engine::Vec2 kProgressBar(568, 82);
constexpr float kProgressFrameDrop = 2.5f;
constexpr float kMenuPadding = 50;

// The screen's question: a confirmation dialog that the screen closes itself.
CLayerConfirmationDialog* question(const std::string& message, const std::string& title, std::function<void()> ok,
                                   std::function<void()> cancel) {
    // The dialog receives its arguments by position: message, title, confirm action, cancel
    // action, priority. Keep this order.
    auto* args = engine::Array::createWithObjects(
        {engine::String::create(message), engine::String::create(title), engine::CallFunc::create(std::move(ok)),
         engine::CallFunc::create(std::move(cancel)), engine::Integer::create(kQuestionPriority)});
    CLayerConfirmationDialog* dialog = CLayerConfirmationDialog::create(args, kQuestionPriority);
    // A dialog that could not be made is passed on as null, which addPopHelper() ignores.
    if (dialog) dialog->setWindowGoBack(false);
    return dialog;
}

engine::MenuItemImage* buttonItem(const char* normal, const char* pressed, const char* name,
                                  engine::MenuCallback callback) {
    engine::MenuItemImage* item =
        engine::MenuItemImage::createWithSpriteFrameNames(normal, pressed, "", std::move(callback));
    item->setName(name);
    return item;
}

}  // namespace

UpdateLayer::UpdateLayer(engine::Ref* argument, int priority) {
    init(argument, priority);
    // The updater of the server chosen when the screen is made.
    const HollinCommonData::ServerData* server = ServerManage::Self()->getLastJoinServer();
    // With no server chosen updater_ stays null; checkUpdate() tests for that before anything uses
    // it.
    if (server) {
        updater_ =
            std::make_unique<AssetsManager>(server->downloadURL, server->checkVerURL, CommonUtils::getUpdatePath());
        updater_->setDelegate(this);
        updater_->setConnectionTimeout(kConnectionTimeout);
    }
}

UpdateLayer::~UpdateLayer() {
    // The updater stops its download and reports nothing more.
    updater_.reset();
}

UpdateLayer* UpdateLayer::create(engine::Ref* argument, int priority) {
    return engine::make<UpdateLayer>(engine::constructWith(argument, priority));
}

bool UpdateLayer::init(engine::Ref*, int priority) {
    if (!engine::Layer::init()) return false;
    setName("UpdateLayer");
    priority_ = priority;
    // The menu and the server button take this priority, one below the layer's own number.
    controlsPriority_ = priority - 1;
    setTouchPriority(priority);
    auto* background = engine::Sprite::createWithSpriteFrameName("deng_lu_jie_mian_bei_jing.png");
    background->setPosition(kBackground);
    addChild(background);
    statusLabel_ = engine::LabelTTF::create("", "Arial", 24);
    statusLabel_->setName("status");
    statusLabel_->setPosition(kStatusLabel);
    addChild(statusLabel_, 1);
    return true;
}

// The Chinese wording is itself the lookup key, so editing a literal in this file also needs the
// matching entry in the text table.
std::string UpdateLayer::text(const char* chinese) const { return CLanguage::Self()->getData(chinese); }

void UpdateLayer::onEnter() {
    engine::Layer::onEnter();
    // Chat polling stays off after every return to this screen (the game's
    // reset, as at a logout) until the player opens chat, as after the launch.
    if (engine::UserDefault::isAvailable()) {
        auto* settings = engine::UserDefault::getInstance();
        settings->setStringForKey("ChatEnabled", "No");
        settings->flush();
    }
    engine::NotificationCenter::getInstance()->addObserver(this, PublishManager::kLoginFailedNotification,
                                                           [this](engine::Ref*) { loginFailed(); });
    // Until a check succeeds again, the retry in onError() repeats the check and not the download.
    checked_ = false;
    const std::string language = CLanguage::Self()->getData("cLang");
    SKAnimationSprite* logo = SKAnimationSprite::create("velmoritkandas_" + language, "SKAnimationAtlas_" + language);
    if (!logo) {
        engine::log("@@ SPRIT: the logo of %s cannot be built; checking for updates", language.c_str());
        // The check normally waits for the logo's end callback. Without a logo that would never
        // come, so the check starts here; the missing animation below is handled the same way.
        checkUpdate();
        return;
    }
    logo->setName("logo");
    logo->setNeedHideAfterEnd(false);
    logo->setNeedResetAfterEnd(false);
    logo->setPosition(kLogo);
    // The logo is this layer's child: its callback cannot outlive the layer.
    logo->addCallbackX(
        NSK_E_End, [this](NewSKBaseSprite*) { checkUpdate(); }, false);
    addChild(logo);
    if (!logo->setAnimationByIndex(kLogoAnimation, false)) {
        engine::log("@@ SPRIT: the logo has no animation %d; checking for updates", kLogoAnimation);
        checkUpdate();
    }
}

void UpdateLayer::onExit() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // Texts are read again when an update installed a text file in place of
    // the one read; the table the launch read serves on while it is the same.
    CLanguage::resetIfFileChanged();
    engine::Layer::onExit();
}

// ---- The update ----

void UpdateLayer::checkUpdate() {
    // This is also the retry path of the error question, so that dialog is taken down first.
    closePopHelper();
    if (!updater_) {
        // No server to ask: nothing is sent.
        engine::log("@@ UPDAT: no server is listed; nothing can be checked");
        statusLabel_->setString(text("连接失败"));
        return;
    }
    if (updater_->getVersionCheckUrl().empty()) {
        // A server without an update service has nothing to offer.
        onError(AssetsManager::kNoNewVersion);
        return;
    }
    if (!updater_->checkUpdate()) return;
    // Set only once a check has found something to fetch, so that a later error offers the
    // download again.
    checked_ = true;
    if (updater_->needUpdateData()) {
        // Data updates start without asking. The flag changes the progress label and sends
        // onSuccess() into its data branch.
        dataMode_ = true;
        showUpdateProgress();
        updater_->update();
        return;
    }
    showUpdateButton();
}

void UpdateLayer::showUpdateButton() {
    statusLabel_->setString(text("有更新包"));
    showButton("deng_lu_geng_xin_you_xi.png", true, true);
}

void UpdateLayer::removeButtons() {
    if (buttonMenu_) buttonMenu_->removeFromParent();
    buttonMenu_ = nullptr;
    // The caption over the update button is not held in a member, so it is found by its tag. The
    // server button is left alone here; showButton() replaces it.
    removeChildByTag(kTagUpdateText);
}

// Builds one of two menus after clearing the old one. With update set there is a single item with
// the picture laid over it as its caption; otherwise there are the login items and the server
// button, and the picture is ignored.
void UpdateLayer::showButton(const std::string& picture, bool update, bool fade) {
    removeButtons();
    buttonMenu_ = engine::Menu::create();
    buttonMenu_->setName("buttons");
    if (update) {
        buttonMenu_->addChild(buttonItem("deng_lu_jin_ru_you_xi.png", "deng_lu_jin_ru_you_xi_down.png", "update",
                                         engine::menuSelector(this, &UpdateLayer::callUpdate)));
    } else {
        // A player already logged in to Facebook is not offered the guest login.
        if (!PublishManager::getInstance()->isFacebookLoggedIn())
            buttonMenu_->addChild(buttonItem("deng_lu_guest_button.png", "deng_lu_guest_button_down.png", "guest",
                                             engine::menuSelector(this, &UpdateLayer::guestStart)));
        buttonMenu_->addChild(buttonItem("deng_lu_facebook_button.png", "deng_lu_facebook_button_down.png", "social",
                                         engine::menuSelector(this, &UpdateLayer::faceBookStart)));
        // The start buttons can be shown more than once; the old server button goes first so that
        // two never overlap.
        if (serverButton_) serverButton_->removeFromParent();
        serverButton_ = ServerSelectButton::create(controlsPriority_);
        serverButton_->setName("server");
        serverButton_->setPosition(kServerButton);
        addChild(serverButton_, 2);
    }
    buttonMenu_->alignItemsHorizontallyWithPadding(kMenuPadding);
    buttonMenu_->setPosition(kMenu);
    buttonMenu_->setTouchPriority(controlsPriority_);
    addChild(buttonMenu_, 2);
    if (fade) {
        buttonMenu_->setOpacity(0);
        buttonMenu_->runAction(engine::FadeIn::create(kFadeSeconds));
    }
    if (!update) return;
    auto* words = engine::Sprite::createWithSpriteFrameName(picture);
    words->setPosition(kMenu);
    addChild(words, 3, kTagUpdateText);
    if (fade) {
        words->setOpacity(0);
        words->runAction(engine::FadeIn::create(kFadeSeconds));
    }
}

void UpdateLayer::callUpdate(engine::Ref*) {
    CommonUtils::blockTouch();
    packageNumber_ = 1;
    // Packages are counted by version steps: from version 9 to 12 gives 3, and the label runs 1/3,
    // 2/3, 3/3 as onSuccess() raises packageNumber_.
    packageCount_ = updater_->getServerImageVersion() - updater_->getCurrentImageVersion();
    // The dialog can outlive this layer, so its callbacks test this token before they touch any
    // member.
    std::weak_ptr<bool> alive = alive_;
    // The text table's wording decides whether the count and the size show.
    std::string message = text("现在将下载数据包，推荐在WIFI环境下更新游戏");
    if (message.find('%') != std::string::npos) message = formatText(message, packageCount_, updater_->getUpdateSize());
    addPopHelper(question(
        message, text("更新详情"),
        [this, alive] {
            if (!alive.expired()) doUpdate();
        },
        [this, alive] {
            if (!alive.expired()) closePopHelper();
        }));
    CommonUtils::resumeTouch();
}

void UpdateLayer::doUpdate() {
    // Also called by onSuccess() for the next package and by onError() for a retry, so it clears
    // whichever buttons or dialog are still up.
    removeButtons();
    closePopHelper();
    showUpdateProgress();
    updater_->update();
}

void UpdateLayer::showUpdateProgress() {
    // The bar is built once and reused for every following package; only the percentage and the
    // label are reset.
    if (!progressBar_) {
        progressBar_ =
            engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("deng_lu_jie_mian_jin_xue.png"));
        progressBar_->setName("progress");
        progressBar_->setType(engine::ProgressTimerType::Bar);
        // The midpoint at the left edge and a change rate in x only make the bar fill from left to
        // right.
        progressBar_->setMidpoint(engine::Vec2(0, 0.5f));
        progressBar_->setBarChangeRate(engine::Vec2(1, 0));
        progressBar_->setPosition(kProgressBar);
        addChild(progressBar_, 1);
        progressFrame_ = engine::Sprite::createWithSpriteFrameName("deng_lu_jie_mian_jin.png");
        progressFrame_->setPosition(kProgressBar.x, kProgressBar.y - kProgressFrameDrop);
        addChild(progressFrame_, 2);
        progressGlow_ = engine::Sprite::createWithSpriteFrameName("deng_lu_jin_du_tiao_guang.png");
        progressGlow_->setPosition(0, progressBar_->getContentSize().height / 2);
        progressGlow_->setVisible(false);
        progressBar_->addChild(progressGlow_, 3);
    }
    progressBar_->setPercentage(0);
    // onUnzip() replays this value, so the last package's percentage must not carry over.
    lastPercent_ = 0;
    if (dataMode_)
        statusLabel_->setString(text("查询更新数据中"));
    else
        statusLabel_->setString(std::to_string(packageNumber_) + "/" + std::to_string(packageCount_));
}

void UpdateLayer::removeProgress() {
    // The glow is a child of the bar and leaves with it. All three pointers are cleared, since a
    // null progressBar_ tells showUpdateProgress() to build anew and onProgress() to touch only
    // the label.
    if (!progressBar_) return;
    progressBar_->removeFromParent();
    progressFrame_->removeFromParent();
    progressBar_ = nullptr;
    progressFrame_ = nullptr;
    progressGlow_ = nullptr;
}

void UpdateLayer::onProgress(int percent) {
    lastPercent_ = percent;
    if (progressBar_) {
        progressBar_->setPercentage(static_cast<float>(percent));
        const float width = progressBar_->getContentSize().width;
        // The glow follows the filled edge: 50 percent of a bar 600 wide puts it at x = 300. It is
        // hidden below 2 and above 98 percent, at the bar's ends.
        progressGlow_->setPosition(percent / 100.f * width, progressBar_->getContentSize().height / 2);
        progressGlow_->setVisible(percent >= 2 && percent <= 98);
    }
    // The unpacking state belongs to the package that onUnzip() noted. Once packageNumber_ has
    // moved on, progress is a download again.
    if (unpacking_ && packageNumber_ != unpackNumber_) unpacking_ = false;
    const std::string counts = std::to_string(packageNumber_) + "/" + std::to_string(packageCount_);
    if (unpacking_) {
        statusLabel_->setString(text("解压中") + " " + counts);
    } else {
        statusLabel_->setString(text("更新中") + std::to_string(percent) + "% " + counts);
        unpacking_ = false;
    }
}

void UpdateLayer::onUnzip() {
    unpackNumber_ = packageNumber_;
    unpacking_ = true;
    // The download is over: the label tells the unpacking at once.
    onProgress(lastPercent_);
}

void UpdateLayer::onSuccess() {
    if (dataMode_) {
        dataMode_ = false;
        // The file lookups are forgotten before the server list is read again, so that freshly
        // installed files are found.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        ServerManage::Self()->init();
        if (updater_->isAllUpdated()) {
            statusLabel_->setString(text("最新版本"));
            showGameStart();
            // The literal must match kJoinServerChangeNotification, on which the server button
            // refreshes itself from the reloaded list.
            engine::NotificationCenter::getInstance()->postNotification("JoinServerChange");
        } else {
            // The data is current but packages remain. They need the player's consent, so the bar
            // gives way to the update button.
            removeProgress();
            showUpdateButton();
        }
        return;
    }
    unpacking_ = false;
    // Raised before the next download starts, so its label is right: after the first of 3 packages
    // it reads 2/3.
    ++packageNumber_;
    if (!updater_->isAllUpdated()) {
        doUpdate();
        return;
    }
    statusLabel_->setString(text("更新完成"));
    engine::FileUtils::getInstance()->purgeCachedEntries();
    ServerManage::Self()->init();
    showGameStart();
    engine::NotificationCenter::getInstance()->postNotification("JoinServerChange");
}

void UpdateLayer::onError(AssetsManager::ErrorCode errorCode) {
    // This code is no failure: there is nothing to fetch, and the game can start.
    if (errorCode == AssetsManager::kNoNewVersion) {
        statusLabel_->setString("");
        showGameStart();
        return;
    }
    statusLabel_->setString(text("连接失败"));
    std::weak_ptr<bool> alive = alive_;
    // Copied when the error happens, so the answer retries the step that failed even if checked_
    // changes while the question is open.
    const bool afterCheck = checked_;
    addPopHelper(question(
        text("连接失败，是否再次尝试?"), text("网络错误"),
        [this, alive, afterCheck] {
            if (alive.expired()) return;
            if (afterCheck)
                doUpdate();
            else
                checkUpdate();
        },
        [this, alive] {
            if (!alive.expired()) close();
        }));
}

// ---- The start ----

void UpdateLayer::showGameStart() {
    // Must be read before removeProgress() clears the pointer. The buttons fade in only when no
    // progress bar was showing.
    const bool hadProgress = progressBar_ != nullptr;
    removeProgress();
    showStartButton(!hadProgress);
    showNoticeBoard();
}

void UpdateLayer::showStartButton(bool fade) { showButton("", false, fade); }

void UpdateLayer::showNoticeBoard() {
    std::weak_ptr<bool> alive = alive_;
    // The request holds the layer until the answer arrives, so isRunning() can still be asked
    // then; an answer that comes after the screen was left shows no board.
    engine::RefPtr<UpdateLayer> self(this);
    NewWeb::getInstance()->request(
        "user/Getannouncement",
        [self](const WebResponseInfo& r) {
            if (r.type != WEB_OK || !self->isRunning()) return;
            CLayerNoticeBoard* board = CLayerNoticeBoard::create();
            board->setName("notice");
            board->setNoticeContent(r.payload);
            self->addChild(board, kModalZ);
        },
        {}, true, "");
}

bool UpdateLayer::startLogin() {
    // One login at a time: a tap while one is under way (its requests may be
    // waiting to be sent again) starts nothing.
    if (loginInFlight_) {
        engine::log("@@ UPDAT: a login is under way; the tap starts no other");
        return false;
    }
    // Cleared only by loginFailed() and by a failed social login. After a success it stays set, so
    // further taps do nothing.
    loginInFlight_ = true;
    engine::FileUtils::getInstance()->purgeCachedEntries();
    return true;
}

void UpdateLayer::guestStart(engine::Ref*) {
    if (!startLogin()) return;
    // Failure is heard through the login-failed observer registered in onEnter(), which frees the
    // buttons for another try.
    PublishManager::getInstance()->doGuestLogin();
}

void UpdateLayer::faceBookStart(engine::Ref*) {
    if (!startLogin()) return;
    std::weak_ptr<bool> alive = alive_;
    PublishManager::getInstance()->getPublishLogin([this, alive](const PublishLoginInfo& result) {
        // A result that finds the screen gone (the game was reset) is dropped.
        if (alive.expired()) return;
        if (result.success) {
            // The social login is only the first half; the login flag stays set while this request
            // goes on.
            CWeb::Request()->CreatUser("");
            return;
        }
        loginInFlight_ = false;
        statusLabel_->setString(text("登录失败"));
        DialogData* data = DialogData::create();
        data->title = text("登录失败");
        data->text = result.text;
        data->okLabel = text("确认");
        data->okFunction = [] { engine::log("@@ DEBUG: Calling gameStart! Should not happen!"); };
        // With no scene to show the dialog on, the status label alone tells of the failure.
        if (engine::Scene* scene = WindowManager::sceneToShowOn("UpdateLayer"))
            scene->addChild(BaseDialog::create(data, kDialogPriority), kModalZ);
    });
}

void UpdateLayer::loginFailed() {
    loginInFlight_ = false;
    statusLabel_->setString(text("登录失败"));
}

// ---- The question dialog ----

void UpdateLayer::addPopHelper(engine::Node* node) {
    if (!node) return;
    popHelper_ = node;
    // Keeps the dialog alive until the queued function has run, as nothing else need own it before
    // it joins the scene.
    engine::RefPtr<engine::Node> held(node);
    engine::runOnMainThread([held] {
        engine::Scene* scene = WindowManager::sceneToShowOn("UpdateLayer");
        if (!scene) return;
        held->setTag(kTagPopHelper);
        scene->addChild(held.get(), kModalZ);
    });
}

void UpdateLayer::closePopHelper() {
    // The dialog is found on the scene by its tag, not through popHelper_. The loop takes down
    // every dialog with that tag, in case several errors have stacked them up.
    popHelper_ = nullptr;
    engine::runOnMainThread([] {
        engine::Scene* scene = WindowManager::sceneToShowOn("UpdateLayer");
        while (scene && scene->getChildByTag(kTagPopHelper)) scene->removeChildByTag(kTagPopHelper);
    });
}

void UpdateLayer::close() { GameScene::getInstance()->forceClose(); }
