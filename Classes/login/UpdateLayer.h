// The login and update screen, the only content of the loading scene: the
// logo animation, the resource update (version check, the data package
// fetched at once, image packages one by one after the player agrees), then
// the start buttons (guest and social network, or the social network alone
// when the host reports a social-network login), the server button and the
// server's announcement; a start button begins the login that ends in the
// profile request.
//
// Positions are layer coordinates on the 1136 x 640 design canvas, origin at
// the bottom left. Nodes a script can tap by name: "update" (the update
// button), "guest", "social" (the start buttons), "server" (the server
// button), "notice" (the announcement board).
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "model/AssetsManager.h"

class ServerSelectButton;
class SKAnimationSprite;

class UpdateLayer : public engine::Layer, public AssetsManagerDelegateProtocol {
public:
    // Tags: the text picture over the update button, and the screen's
    // question dialog on the running scene.
    static constexpr int kTagUpdateText = 3256;
    static constexpr int kTagPopHelper = 3405;
    static constexpr unsigned kConnectionTimeout = 10;

    // As the loading scene builds it: an argument object (not used) and a touch priority.
    UpdateLayer(engine::Ref* argument, int priority);
    ~UpdateLayer() override;
    static UpdateLayer* create(engine::Ref* argument, int priority);

    virtual bool init(engine::Ref* argument, int priority);
    const char* getDescriptionClass() const override { return "UpdateLayer"; }
    void onEnter() override;
    void onExit() override;

    // The updater's outcome.
    void onError(AssetsManager::ErrorCode errorCode) override;
    void onProgress(int percent) override;
    void onSuccess() override;
    void onUnzip() override;

    // Button handlers.
    void callUpdate(engine::Ref* sender = nullptr);
    void guestStart(engine::Ref* sender = nullptr);
    void faceBookStart(engine::Ref* sender = nullptr);

    void checkUpdate();
    void callLogin() { checkUpdate(); }
    void doUpdate();
    void showUpdateButton();
    void showStartButton(bool fade);
    void showButton(const std::string& picture, bool update, bool fade);
    void showUpdateProgress();
    void showGameStart();
    void showNoticeBoard();
    void addPopHelper(engine::Node* node);
    void closePopHelper();
    // Ends the game.
    void close();

    // What tests and scripts look at.
    engine::LabelTTF* getStatusLabel() const { return statusLabel_; }
    engine::ProgressTimer* getProgressBar() const { return progressBar_; }
    engine::Sprite* getProgressGlow() const { return progressGlow_; }
    engine::Menu* getButtonMenu() const { return buttonMenu_; }
    AssetsManager* getUpdater() const { return updater_.get(); }
    int getPackageNumber() const { return packageNumber_; }
    int getPackageCount() const { return packageCount_; }
    bool isDataMode() const { return dataMode_; }
    bool isLoginInFlight() const { return loginInFlight_; }
    bool isChecked() const { return checked_; }

private:
    std::string text(const char* chinese) const;
    // A start button's tap: false while a login is under way.
    bool startLogin();
    void loginFailed();
    void removeButtons();
    void removeProgress();

    int priority_ = 0;
    int controlsPriority_ = -1;
    int packageNumber_ = 0;
    int packageCount_ = 0;
    int unpackNumber_ = 0;
    bool unpacking_ = false;
    bool dataMode_ = false;
    bool checked_ = false;
    // A start button began a login that has not ended yet (it ends with the
    // main scene, which replaces this screen, or with a failure).
    bool loginInFlight_ = false;
    int lastPercent_ = 0;
    std::unique_ptr<AssetsManager> updater_;
    engine::LabelTTF* statusLabel_ = nullptr;
    engine::ProgressTimer* progressBar_ = nullptr;
    engine::Sprite* progressFrame_ = nullptr;
    engine::Sprite* progressGlow_ = nullptr;
    engine::Menu* buttonMenu_ = nullptr;
    ServerSelectButton* serverButton_ = nullptr;
    // The question dialog handed to addPopHelper, held until it is shown.
    engine::RefPtr<engine::Node> popHelper_;
    // Watched (weakly) by the completions of the questions and logins this
    // screen started: once the screen is gone, a late answer leaves it alone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
