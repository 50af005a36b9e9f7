// Windows and scenes. Every screen is a window: a layer built by a factory
// from one argument object and a touch priority. The manager keeps one stack
// of window records per scene, opens, replaces and closes windows on the stack
// of the current scene, switches between the loading, main and battle scenes
// (loading each one's atlas set first), keeps a few screens' view state, and
// shows one-line toasts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Seam.h"
#include "base/Singleton.h"
#include "engine/engine.h"
#include "base/GameSceneName.h"

// Keys of saved view state.
enum UILAYER : int {
    UILAYER_BATTLE_SELECT = 5,  // the campaign stage list
    UILAYER_GENERAL_BOOK = 13,  // the general handbook list
};

using WindowFactory = std::function<engine::Layer*(engine::Ref* argument, int priority)>;

// One window-stack entry: what it takes to build the window again.
class CWindow {
public:
    static constexpr int kDefaultPriority = -100000;

    // Retains the argument, builds the layer with factory(argument, priority)
    // and gives it the priority as its touch priority too.
    static CWindow* create(WindowFactory factory, int priority, engine::Ref* argument);
    virtual ~CWindow();

    virtual bool getIsHide() const { return hidden_; }
    virtual void setIsHide(bool hidden) { hidden_ = hidden; }
    virtual engine::Layer* getWindow() const { return layer_.get(); }
    // Closes the layer and builds it again from factory, argument and priority.
    virtual engine::Layer* resumeWindow();

    // Removes the layer from its parent and drops it.
    void closeWindow();
    // Hands the object to the layer's back-navigation hook.
    void upDateParam(engine::Ref* object);

    int getPriority() const { return priority_; }
    engine::Ref* getArgument() const { return argument_.get(); }

private:
    CWindow() = default;
    static void nameAfterClass(engine::Layer* layer);
    WindowFactory factory_;
    engine::RefPtr<engine::Layer> layer_;
    engine::RefPtr<engine::Ref> argument_;
    bool hidden_ = false;
    int priority_ = kDefaultPriority;
};

// The three scene objects: plain scene nodes swapped into the root scene.
class GameMainScene : public engine::Scene {
public:
    static GameMainScene* create();
    const char* getDescriptionClass() const override { return "GameMainScene"; }
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Opens the hub or rebuilds the windows, then tells the tutorial and the push poll.
    void onEnterGame();
    // The opening sequence: the prologue, the opening cartoon or the game at once.
    void playOpening();
};

class BattleScene : public engine::Scene {
public:
    static BattleScene* create();
    const char* getDescriptionClass() const override { return "BattleScene"; }
    void onEnter() override;
    void onExit() override;
};

class LoadingScene : public engine::Scene {
public:
    static LoadingScene* create();
    const char* getDescriptionClass() const override { return "LoadingScene"; }
    void onEnter() override;
    void onExit() override;
};

// The one-line toast.
class CLayerSearchPlayerAlert : public engine::Layer {
public:
    static CLayerSearchPlayerAlert* create(const std::string& text, int priority);
    const char* getDescriptionClass() const override { return "CLayerSearchPlayerAlert"; }
    // The panel width for a text of that many bytes.
    static float widthFor(size_t bytes);
    void onEnter() override;
    bool ccTouchBegan(engine::Touch*, engine::Event*) override { return false; }

private:
    bool init(const std::string& text, int priority);
};

class CBattle;

class WindowManager : public engine::Ref {
public:
    static WindowManager* Self();
    // Deletes every record and the scene objects, then the manager itself.
    static void reset();

    // What the scenes show of the layers above the shell: the hub's first
    // window, the battle screen and its battle. The app installs them at
    // start-up.
    struct Screens {
        hollin::Seam<engine::Layer*(engine::Ref*, int)> mainPage{"WindowManager mainPage",
                                                                 nullptr};                // MainPage::create
        hollin::Seam<engine::Node*()> battleLayer{"WindowManager battleLayer", nullptr};  // NewBattleLayer::getInstance
        // The battle the battle model holds (none without one).
        hollin::Seam<const CBattle*()> currentBattle{"WindowManager currentBattle", nullptr};
        // Whether the battle layer replays an arena fight.
        hollin::Seam<bool()> arenaReplay{"WindowManager arenaReplay", nullptr};
        // The feature windows the hub opens, one factory per feature (the
        // app installs each in app/Links.cpp).
        hollin::Seam<engine::Layer*(engine::Ref*, int)> campaignMap{"WindowManager campaignMap", nullptr};
        // The argument: an engine integer holding the day's pillage set id.
        hollin::Seam<engine::Layer*(engine::Ref*, int)> pillage{"WindowManager pillage", nullptr};
        hollin::Seam<engine::Layer*(engine::Ref*, int)> challenge{"WindowManager challenge", nullptr};
        hollin::Seam<engine::Layer*(engine::Ref*, int)> weeklyEvent{"WindowManager weeklyEvent", nullptr};
        hollin::Seam<engine::Layer*(engine::Ref*, int)> arena{"WindowManager arena", nullptr};
        hollin::Seam<engine::Layer*(engine::Ref*, int)> expedition{"WindowManager expedition", nullptr};
        // The argument: an engine integer, 0 the daily tasks, 1 the achievements.
        hollin::Seam<engine::Layer*(engine::Ref*, int)> taskBoard{"WindowManager taskBoard", nullptr};
        // Refreshes the timed events and then opens their screen.
        hollin::Seam<void()> openTimedEvents{"WindowManager openTimedEvents", nullptr};
    };
    static Screens& screens();

    // The scene object of the current scene (loading, main or battle); null
    // before the first switch.
    engine::Scene* getRunScene() const;
    // The scene that popups, overlays and screen-wide actions go onto: the
    // current scene's object (getRunScene), or while the window manager shows
    // none (at the launch, a widget shown on a plain scene) the engine's
    // running scene; null without either. Looks without creating the window
    // manager.
    static engine::Scene* runningScene();
    // The running scene for something that must be shown there; without one
    // it is a bug, logged as "<who>: no running scene to show on", and null.
    static engine::Scene* sceneToShowOn(const std::string& who);
    GAME_SCENE_NAME getCurrentScene() const { return current_; }

    engine::Layer* addWindow(const WindowFactory& factory, engine::Ref* argument = nullptr);
    engine::Layer* pushWindow(const WindowFactory& factory, engine::Ref* argument = nullptr);
    engine::Layer* replaceWindow(const WindowFactory& factory, engine::Ref* argument = nullptr);
    void goBack(engine::Ref* argument = nullptr);
    void goToMainPage();
    void removeAll();
    void closeAll();
    void resumeAll();
    void switchTo(int scene, engine::Ref* argument = nullptr);

    engine::Ref* getSaveData(int key) const;
    void setSaveData(int key, engine::Ref* object);
    void removeData(int key);

    engine::Layer* getPopLayer();
    std::vector<CWindow*>& getWindowStack(int scene) { return stacks_[scene]; }
    size_t getWindowStackCount() const;
    bool isMainPage() const;

    // Shows a one-line toast on the current scene.
    void alert(const std::string& text);
    void debugAlert(const std::string&) {}

    // Buying energy for gems and another reset of an elite stage's daily runs:
    // each checks the player's limits, shows the price in a question dialog,
    // and sends the purchase or leads to the VIP and recharge page.
    void buyEnergy();
    // Sends the energy purchase (the confirm action of the energy dialog).
    void buyEnergyConfirmation();
    void buyEliteBattle(int battleId);
    // The confirm action of the elite dialog; the object is an engine integer
    // holding the battle id.
    void buyEliteBattleConfirmation(engine::Ref* battleId);
    // Gems of an energy purchase after `bought` purchases today.
    static int energyPrice(int bought);

    // The loading page of a scene switch in progress, if any.
    engine::Layer* getLoadingPage() const { return loadingPage_.get(); }

private:
    friend class hollin::Singleton<WindowManager>;
    WindowManager();
    ~WindowManager() override;
    std::vector<CWindow*>& currentStack() { return stacks_[current_]; }
    void loadSceneSet(int scene);
    void sceneLoaded();

    std::map<int, std::vector<CWindow*>> stacks_;
    std::map<int, engine::RefPtr<engine::Ref>> saved_;
    engine::RefPtr<GameMainScene> mainScene_;
    engine::RefPtr<BattleScene> battleScene_;
    engine::RefPtr<LoadingScene> loadingScene_;
    engine::RefPtr<engine::Layer> loadingPage_;
    GAME_SCENE_NAME current_ = GAME_SCENE_NONE;
};
