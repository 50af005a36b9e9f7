/*
 * Brings the game up on the host's first surface call and keeps it running through later ones.
 * rendererInit tells a launch from a recreated GL context by whether g_delegate already holds an
 * object, so the delegate doubles as the mark that the launch was done. The background and
 * foreground handlers form a pair that stops and restarts the director, the music and the game
 * flow.
 */
#include "app/AppDelegate.h"

#include "base/DesignCanvas.h"
#include "app/Links.h"
#include "base/Singleton.h"
#include "base/CLanguage.h"
#include "shell/GameScene.h"
#include "base/ResourceManager.h"
#include "base/CAudio.h"
#include "shell/GameManage.h"
#include "model/SystemSetup.h"
#include "widgets/CommonUtils.h"

namespace {
hollin::Singleton<AppDelegate> g_delegate{"AppDelegate", hollin::ResetOrder::AppDelegate};
}  // namespace

bool AppDelegate::applicationDidFinishLaunching() {
    hollin::installLinks();
    engine::Texture2D::setPVRImagesHavePremultipliedAlpha(true);

    auto* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    director->setOpenGLView(view);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 30.0);
    // ShowAll scales the canvas evenly until it fits whole in the frame, leaving bars where the
    // proportions differ.
    view->setDesignResolutionSize(hollin::kDesignWidth, hollin::kDesignHeight, engine::ResolutionPolicy::ShowAll);
    engine::platform::setKeepScreenOn(true);

    auto* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files->getSearchPaths();
    // In front of the other paths, so a file in the update folder wins over one of the same name
    // behind it.
    paths.insert(paths.begin(), CommonUtils::getUpdatePath());
    files->setSearchPaths(paths);
    for (const char* folder : {"Data", "Animation", "Audio", "FNT", "Uncompressed"}) files->addSearchPath(folder);

    auto* resources = ResourceManager::getInstance();
    resources->setAsyncMode(false);
    resources->setTempSyncMode(true);

    // The device only decides between "zh" and "en"; a stored, non-empty choice replaces either.
    std::string language = getCurrentLanguage() == engine::LanguageType::Chinese ? "zh" : "en";
    if (engine::UserDefault::isAvailable()) {
        std::string chosen = engine::UserDefault::getInstance()->getStringForKey("UserLanguage", "");
        if (!chosen.empty()) {
            language = chosen;
            engine::log("@@ LANGD: Shared User Default available. curLang: %s", chosen.c_str());
        } else {
            engine::log("@@ LANGD: Shared User Default available. curLang empty.");
        }
    }
    resources->setLanguage(language);

    // The first lookup chooses the language and rebuilds the search path.
    CLanguage::Self()->getData("CLang");
    CAudio::Self()->initAudio();
    director->runWithScene(GameScene::getInstance());
    GameManage::Self()->RunGame();
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    auto* director = engine::Director::getInstance();
    director->pause();
    director->stopAnimation();
    if (SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_SOUND)) CAudio::Self()->pauseBackgroundMusic();
    GameManage::Self()->enterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    // The same test as on leaving, so music the player has switched off does not start on return.
    if (SystemSetup::Self()->checkOpen(SYSTEMSETUPTYPE_SOUND)) CAudio::Self()->resumeBackgroundMusic();
    auto* director = engine::Director::getInstance();
    director->resume();
    director->startAnimation();
    GameManage::Self()->enterForeground();
}

void rendererInit(int width, int height) {
    // The settings the launch flushes are written once, as it ends.
    engine::SettingsWriteBatch settingsWrites;
    auto* director = engine::Director::getInstance();
    if (!g_delegate.exists()) {
        // Set before the launch, which fits the design canvas into this frame.
        director->getOpenGLView()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        g_delegate.get()->applicationDidFinishLaunching();
        return;
    }
    // The GL context was recreated: everything the old context held is gone.
    engine::gl::invalidateStateCache();
    // The state cache had to be cleared first: it would still take the old context's bindings as
    // current, and the reloads could skip binding their own.
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::gl::initPrimitives();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
    director->setGLDefaultValues();
}

// Uses peek, not get: creating a delegate here would make the next rendererInit skip the launch.
AppDelegate* appDelegate() { return g_delegate.peek(); }

void destroyAppDelegate() { g_delegate.drop(); }
