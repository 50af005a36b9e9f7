// One way to own game-wide state. Every singleton of the game (models, the
// shell's services, static tables, the root scene and its overlays) lives in a
// `hollin::Singleton<T>` slot behind its own accessor, whatever that accessor
// is called (`Self`, `getInstance`, `pSelf`, `GetData`; `reset` or
// `destroyInstance` to drop it):
//
//     // Backpack.cpp
//     namespace { hollin::Singleton<Backpack> gBackpack{"Backpack", hollin::ResetOrder::Backpack}; }
//     Backpack* Backpack::pSelf() { return gBackpack.get(); }
//     void Backpack::reset() { gBackpack.drop(); }
//
// A slot creates its object on first use and enlists itself in the registry,
// so one reset reaches every singleton that was ever made. Where a singleton
// stands in a reset is its `ResetOrder`, written down once below.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"

namespace hollin {

// The order in which resets visit the singletons, ascending. The first part
// is the full reset of the game (at the daily reset and at logout), in the
// order that reset fixes; it drops each of them (or does what the singleton's
// `gameReset` hook says) and the next use builds them empty again. Everything
// from `EndOfGameReset` on lives for the process: the full reset leaves it
// alone, only the process reset (tests, the benchmarks, the host's shutdown)
// drops it.
enum class ResetOrder : int {
    // The full reset, in its order.
    NewGameGuideManager = 1,
    ChatManager,  // the full reset stops its poll; the model stays
    CGlobalConfig,
    CVipLevelData,
    CPVPPokerHandData,
    CPayInfoData,
    Backpack,
    CFormationConfig,
    CMailboxs,
    QuestManager,
    CStrangerManage,
    FriendsManage,
    GeneralLevel,
    TroopLevel,
    PVEManager,
    PVPManager,
    GeneralInfoManager,
    CStrategyConfig,
    TimeManager,  // the full reset stops the clock; the service stays
    TaskManager,
    GameEventsManager,
    GameTips,
    StrategyManager,
    PushManager,
    CBattleTutorial,
    BufferConfig,
    GameEventsData,
    TaskData,
    WindowManager,
    GameManage,
    EndOfGameReset,

    // Lives for the process. The root scene and what sits on it go first,
    // since their nodes reach the services below when they leave.
    GameScene = 100,
    CLayerLoading,
    AppDelegate,
    NewBattleLayer,
    // The arena replay's layer, which plays on the battle layer.
    BattlePVPLayer,
    // The shake in progress runs on the battle layer's runner node.
    BattleShakeScreen,
    // The widgets' overlays that sit on the running scene.
    HoverFrame,
    SkillFrame,
    GenFloatingWindow,
    PokerFloatingWindow,
    CLayerEnergyInfo,
    // The daily challenge's boss popup, shown while a finger rests on a card.
    CLayerChallengeBossInfo,
    // The profile survives the full reset: the next login record overwrites it.
    DB_User,
    // Other players' public records outlive the full reset as well.
    COtherPlayer,
    EveryDay,
    NewBattleData,
    CExpeditionConfig,
    ShopManager,
    ShopRefreshDataManager,
    PushNotificationManager,
    // The item exchange keeps its last recipe for the process.
    CExchangeManager,
    CWeb,
    NewWeb,
    ServerManage,
    // The host bridge and the purchase in flight live for the process.
    PublishManager,
    PayController,
    // Shell services.
    CAudio,
    CAudioData,
    SystemSetup,
    NewItemRecord,
    SystemUnlockRecord,
    ResourceManager,
    CLanguage,
    UIConfig,
    FilterManager,
    SkeletonManager,
    // Static tables, loaded on first use.
    CTroopData = 200,
    CGeneralData,
    CBattleData,
    CItemData,
    CScreenplayData,
    CEventScreenplayData,
    CSystemUnlockData,
    CAccountLevelUpExpData,
    CPVPPointRewardData,
    CPVPRankRewardData,
    CExchangeData,
    CEnemyData,
    CSkillData,
    CStrategyData,
    CCharacterAnimationData,
    CWeekScreenplayData,
    CFriendGeneralData,
    CNoticeData,
    // The expedition names, for the process.
    ExpeditionData,
    // The arena's skill factors, read from the configuration once.
    PokerSkillModulusData,
    PokerPatternData,
    BattleSkillMap,
    BattleEffectMap,
    BattleShakeMap,
    NewBattleBuffMap,
    BattleBuffEffectMap,
    SpriteTouchManager,
    AnalyzeXMLData,
    BattleDialogue,
    // The guide file's last parse (the guides are read again at each login).
    GuideFile,
    // The loading tips' last parse (a loading page at every scene switch).
    LoadingTips,
    // State that is not an object: test seams back to their production
    // defaults, and the touch lock lifted, last.
    Seams = 300,
    TouchLock,
    BattleTouchLock,
    // The battle script's hit ids count up from 1 again.
    BattleHitCounter,
    // The XML reader's outcome of its last load.
    XmlLoadOutcome,
    // The push observers the event and arena models registered last.
    PushObserverIds,
    // The timed event the events screen selected last.
    GameEventSelection,
    // The bus's listener map, emptied once every listener above has gone.
    EventBus,
};

// What a partial reset names: a part of the registry, whatever the entries'
// places in the order.
enum class ResetScope : int {
    // The game's models: the full reset's entries that are not tables.
    GameModels,
    // What lives for the process: the root scene and its overlays, the
    // profile, the request layer, the shell's services.
    Services,
    // The shell's texts read from files like tables: the text table, the
    // layout values, the word filter and the sound names.
    Texts,
    // Every static table read from a file, wherever it stands in the order,
    // and the skeleton cache, which holds parsed files too.
    Tables,
    // Plain state: seams, touch locks, counters, the bus's listener map.
    State,
};

// The scope of an entry, from its place in the order.
constexpr ResetScope scopeOf(ResetOrder order) {
    switch (order) {
        // The tables the full reset drops along with the models.
        case ResetOrder::CGlobalConfig:
        case ResetOrder::CVipLevelData:
        case ResetOrder::CPVPPokerHandData:
        case ResetOrder::CPayInfoData:
        case ResetOrder::BufferConfig:
        case ResetOrder::GameEventsData:
        case ResetOrder::TaskData:
        // The shops' refresh table, which lives for the process.
        case ResetOrder::ShopRefreshDataManager: return ResetScope::Tables;
        case ResetOrder::CAudioData:
        case ResetOrder::CLanguage:
        case ResetOrder::UIConfig:
        case ResetOrder::FilterManager: return ResetScope::Texts;
        // The skeleton cache holds what was parsed from the skeleton files
        // and atlases, as a table holds its file's rows.
        case ResetOrder::SkeletonManager: return ResetScope::Tables;
        // A service and a model that stand among the tables.
        case ResetOrder::SpriteTouchManager:
        case ResetOrder::BattleDialogue: return ResetScope::Services;
        default: break;
    }
    const int at = static_cast<int>(order);
    if (at < static_cast<int>(ResetOrder::EndOfGameReset)) return ResetScope::GameModels;
    if (at < static_cast<int>(ResetOrder::CTroopData)) return ResetScope::Services;
    if (at < static_cast<int>(ResetOrder::Seams)) return ResetScope::Tables;
    return ResetScope::State;
}

// One entry of the registry: something a reset puts back to its first-use
// state. Singleton slots are entries; so is plain state such as a counter.
class Resettable {
public:
    const char* name() const { return name_; }
    ResetOrder order() const { return order_; }
    // True while the object (or the state) is there to be reset.
    virtual bool exists() const = 0;
    // Back to the first-use state (a singleton is deleted).
    virtual void drop() = 0;
    // What the full reset does to it; by default the same as `drop`.
    virtual void resetForGame() { drop(); }

protected:
    constexpr Resettable(const char* name, ResetOrder order) : name_(name), order_(order) {}
    ~Resettable() = default;
    // Enlists this entry in the registry; once, later calls do nothing.
    void enlist();

private:
    const char* name_;
    ResetOrder order_;
    bool enlisted_ = false;
};

class SingletonRegistry {
public:
    // Every entry enlisted so far, in reset order.
    static std::vector<Resettable*> entries();
    // The names of the entries that exist now, in reset order.
    static std::vector<std::string> existing();

    // The singletons' part of the full reset: in order, every entry before
    // `EndOfGameReset` that exists is reset for the game; what lives for the
    // process is left alone.
    static void resetForNewGame();

    // Everything back to the state before first use: the running scene's
    // nodes are taken off (their exit handlers still reach the services they
    // call), then every entry is dropped in order. An entry that a later
    // drop brought back is dropped again.
    static void resetAll();

    // A part of the process reset: every entry of the scopes dropped in
    // order (and dropped again when a later drop of them brought it back);
    // the rest stays. The running scene keeps its nodes.
    static void reset(const std::vector<ResetScope>& scopes);
    // The entries at these places of the order, dropped in order: one named
    // slot, or a few (a table and what was read from it).
    static void reset(const std::vector<ResetOrder>& slots);

    static void enlist(Resettable* entry);
};

// What a singleton needs beyond `new T` and deleting it (or releasing it,
// for an engine object).
template <class T>
struct SingletonHooks {
    // Runs on a new instance once the accessor already returns it (reading
    // a file, registering observers).
    void (*made)(T&) = nullptr;
    // Replaces the default delete (or release) of the instance.
    void (*destroy)(T*) = nullptr;
    // What the full reset does to the instance instead of dropping it.
    void (*gameReset)(T&) = nullptr;
};

template <class T>
class Singleton final : public Resettable {
public:
    constexpr Singleton(const char* name, ResetOrder order, SingletonHooks<T> hooks = {})
        : Resettable(name, order), hooks_(hooks) {}
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The instance, created on first use.
    T* get() {
        if (!instance_) {
            enlist();
            instance_ = new T();
            ++generation_;
            if (hooks_.made) hooks_.made(*instance_);
        }
        return instance_;
    }
    // The instance or null; never creates.
    T* peek() const { return instance_; }
    bool exists() const override { return instance_ != nullptr; }
    // Deletes the instance (nothing when there is none); the next `get`
    // builds a new one. The slot is empty before the object goes, so what its
    // destructor calls sees no half-destroyed singleton.
    void drop() override {
        T* old = instance_;
        instance_ = nullptr;
        if (!old) return;
        if (hooks_.destroy)
            hooks_.destroy(old);
        else if constexpr (std::is_base_of_v<engine::Ref, T>)
            old->release();
        else
            delete old;
    }
    void resetForGame() override {
        if (!hooks_.gameReset) return drop();
        if (instance_) hooks_.gameReset(*instance_);
    }
    // How many instances this slot has built (a recreated singleton is a new one).
    int generation() const { return generation_; }

private:
    SingletonHooks<T> hooks_;
    T* instance_ = nullptr;
    int generation_ = 0;
};

// State that is not an object (a counter, a seam) reset through a function.
class ResetHook final : public Resettable {
public:
    using Fn = void (*)();
    using Test = bool (*)();
    constexpr ResetHook(const char* name, ResetOrder order, Fn reset, Test isSet = nullptr)
        : Resettable(name, order), reset_(reset), isSet_(isSet) {}
    // Enlists the hook; call it whenever the state is changed from its default.
    void touch() { enlist(); }
    bool exists() const override { return isSet_ && isSet_(); }
    void drop() override { reset_(); }

private:
    Fn reset_;
    Test isSet_;
};

}  // namespace hollin
