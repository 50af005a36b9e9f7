// The screen shakes of the battle field ("screen_shake.xml"): a shake moves
// some of the battle layer's sub-layers back and forth through a list of
// points, once or a number of times, and puts them back home at its end.
// The actions run on the battle layer's runner node, targeted at the
// sub-layers, so that cancelling the shake is stopping the runner.
#pragma once

#include <map>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"

struct ShakePoint {
    float x = 0.f;
    float y = 0.f;
    float time = 0.f;
};

struct BattleShakeInfo {
    std::vector<ShakePoint> points;
    int loop = 0;             // repeat count; below 2 means once
    std::vector<int> layers;  // battle sub-layer indices

    // Seconds one run of the shake lasts.
    float totalTime() const;
};

class BattleShakeMap {
public:
    static BattleShakeMap* getInstance();
    static void destroyInstance();
    // The entry, or the empty one (no points, no layers).
    const BattleShakeInfo& getShake(int id) const;

private:
    friend class hollin::Singleton<BattleShakeMap>;
    BattleShakeMap();

    BattleShakeInfo empty_;
    std::map<int, BattleShakeInfo> shakes_;
};

class BattleShakeScreen {
public:
    static BattleShakeScreen* getInstance();
    static void destroyInstance();

    // Starts the shake (cancelling a different one in progress); the same id
    // again while it runs, an unknown id and a battle layer without its
    // runner do nothing.
    static void shake(int shakeId);
    // Stops the shake in progress and puts the sub-layers back.
    static void cancel();
    // Puts the shaken sub-layers back at (0, 0) and forgets them.
    void finish();

    // -1 before the first shake, 0 after one ended.
    int getCurrentShake() const { return current_; }

private:
    friend class hollin::Singleton<BattleShakeScreen>;
    BattleShakeScreen() = default;
    void start(int shakeId);
    void stop();

    int current_ = -1;
    std::vector<engine::RefPtr<engine::Node>> shaken_;
};
