// The scene atlas loader: which sets it loads when, in which order, from the
// update folder and the assets, and what it frees first.
#include <string>
#include <vector>

#include "base/ResourceManager.h"
#include "base/SkeletonManager.h"
#include "support/EngineFixture.h"
#include "base/Singleton.h"

namespace {

// Runs the real loader with hooks that write down their calls instead of touching the sprite,
// texture and skeleton caches. calls_ holds those calls in order, completed_ the sets whose
// completion ran. The atlas files are dummies, since with these hooks only their names and number
// matter.
class ResourceTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        assets_ = writableDir_ + "apk/";
        // Writing one file makes the asset folder exist before it becomes the resource root.
        put(assets_ + "Icon.png");
        engine::FileUtils::getInstance()->setResourceRoot(assets_);
        rm()->setHooks(recordingHooks());
    }
    // Asked for anew each time rather than kept in a pointer, because some tests reset the
    // singleton. A fresh manager also needs its hooks and language set again.
    static ResourceManager* rm() { return ResourceManager::getInstance(); }
    std::string update() const { return writableDir_ + "Update/"; }

    // ASSERT_TRUE leaves only this helper, not the calling test, and needs a function that returns
    // void.
    static void put(const std::string& path) { ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, "x")); }
    // n atlases of three files each in a folder.
    static void atlases(const std::string& dir, const std::string& family, int n) {
        // Numbers start at 0. For one PVR_Common atlas this writes PVR_Common_0.plist,
        // PVR_Common_0.png and PVR_Common_0_alpha.png; the loader counts files by three, so all of
        // them are needed.
        for (int i = 0; i < n; ++i)
            for (const char* ext : {".plist", ".png", "_alpha.png"}) put(dir + family + "_" + std::to_string(i) + ext);
    }

    // The lambdas hold this fixture's address and append to one list, which lets a test check the
    // order across different kinds of calls.
    ResourceManager::Hooks recordingHooks() {
        ResourceManager::Hooks h;
        h.addSpriteFrames = [this](const std::string& plist) {
            calls_.push_back("add " + plist);
            // Reports the frame list as loaded, although the file holds no real one.
            return true;
        };
        h.removeSpriteFramesExcept = [this](const std::string& keep) { calls_.push_back("keep " + keep); };
        h.removeUnusedTextures = [this] { calls_.push_back("textures"); };
        h.purgeSkeletons = [this] { calls_.push_back("purge skeletons"); };
        h.preloadCommonSkeletons = [this] { calls_.push_back("preload skeletons"); };
        return h;
    }
    // The frame lists added, with the update and asset folders shortened.
    std::vector<std::string> added() const {
        std::vector<std::string> out;
        for (const auto& c : calls_) {
            if (c.rfind("add ", 0) != 0) continue;
            std::string path = c.substr(4);
            // A path under neither folder stays as it is, so a name left to the search path can be
            // told from one the loader resolved itself.
            if (path.rfind(update(), 0) == 0)
                path = "U:" + path.substr(update().size());
            else if (path.rfind(assets_, 0) == 0)
                path = "A:" + path.substr(assets_.size());
            out.push_back(path);
        }
        return out;
    }
    // Returns whether the load was started and records its completion. The tests read completed_
    // and calls_ right after this returns, so they rely on a load finishing within the call.
    bool load(GAME_SCENE_NAME set, const ResourceManager::Parameters& params = {}) {
        return rm()->loadSceneResource(
            set, [this](GAME_SCENE_NAME done) { completed_.push_back(done); }, params);
    }

    std::string assets_;
    std::vector<std::string> calls_;
    std::vector<GAME_SCENE_NAME> completed_;
};

TEST_F(ResourceTest, RequestsThatAreIgnored) {
    struct Step {
        const char* title;
        GAME_SCENE_NAME set;
        ResourceManager::Parameters params;
        bool started;
    };
    // All steps run on one loader, so each depends on those before it and their order must be
    // kept. Nothing loads before the common set, and asking for the loaded set again is ignored
    // even with another background, since only the set is compared.
    const std::vector<Step> steps = {
        {"the main set before the common set", GAME_SCENE_MAIN, {}, false},
        {"set 0", GAME_SCENE_NONE, {}, false},
        {"the common set first", GAME_SCENE_COMMON, {}, true},
        {"the common set again", GAME_SCENE_COMMON, {}, false},
        {"set 0 after the common set", GAME_SCENE_NONE, {}, false},
        {"a set that does not exist", static_cast<GAME_SCENE_NAME>(5), {}, false},
        {"the battle set", GAME_SCENE_BATTLE, {{"background", "bg_camp"}}, true},
        {"the battle set again with another background", GAME_SCENE_BATTLE, {{"background", "bg_cave"}}, false},
        {"the main set", GAME_SCENE_MAIN, {}, true},
        {"the loading set", GAME_SCENE_LOADING, {}, true},
    };
    std::vector<GAME_SCENE_NAME> expectedCompletions;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.title);
        EXPECT_EQ(load(s.set, s.params), s.started);
        if (s.started) expectedCompletions.push_back(s.set);
        // Compared after each step, so a completion from a refused request would show at the step
        // that caused it.
        EXPECT_EQ(completed_, expectedCompletions) << "an ignored request never completes";
    }
    EXPECT_EQ(rm()->getLoadedScene(), GAME_SCENE_LOADING);
}

TEST_F(ResourceTest, BusyLoaderIgnoresRequestsButACompletionMayLoadTheNextSet) {
    std::vector<bool> answersWhileBusy;
    auto hooks = recordingHooks();
    // Runs in the middle of a load and tries to start another. Each atlas adds two answers: busy
    // is true, and the nested request is refused.
    hooks.addSpriteFrames = [&](const std::string&) {
        answersWhileBusy.push_back(rm()->isBusy());
        answersWhileBusy.push_back(load(GAME_SCENE_MAIN));
        return true;
    };
    rm()->setHooks(hooks);
    // Exactly one atlas, so the hook above runs once and leaves two answers.
    atlases(assets_ + "Common/", "PVR_Common", 1);
    // The launch's completion switches to the loading scene, which loads its set.
    bool started = rm()->loadSceneResource(GAME_SCENE_COMMON, [&](GAME_SCENE_NAME done) {
        completed_.push_back(done);
        // Puts the plain recording hooks back, so that the nested load does not add to
        // answersWhileBusy.
        rm()->setHooks(recordingHooks());
        // The loader has to clear its busy state before it calls the completion, or the load on
        // the next line would be refused.
        EXPECT_FALSE(rm()->isBusy());
        EXPECT_TRUE(load(GAME_SCENE_LOADING));
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(answersWhileBusy, (std::vector<bool>{true, false}));
    EXPECT_EQ(completed_, (std::vector<GAME_SCENE_NAME>{GAME_SCENE_COMMON, GAME_SCENE_LOADING}));
    // The outer call returns after the nested load has finished and must not set the loaded scene
    // back to the common set.
    EXPECT_EQ(rm()->getLoadedScene(), GAME_SCENE_LOADING);
}

TEST_F(ResourceTest, UpdateFolderFirstWithCountsByThree) {
    // The loader divides the number of files in a folder by three: 3 files in the update's Battle
    // give 1 atlas, 6 in the assets' Battle give 2, and the 2 stray files in Battle_zh give 0.
    atlases(assets_ + "Common/", "PVR_Common", 1);
    atlases(update() + "Battle/", "PVR_Battle", 1);
    atlases(assets_ + "Battle/", "PVR_Battle", 2);
    put(assets_ + "Battle_zh/PVR_Battle_zh_0.plist");  // two stray files make no atlas
    put(assets_ + "Battle_zh/PVR_Battle_zh_0.png");
    rm()->setLanguage("zh");
    // The battle set is refused until the common set is loaded; its calls are then dropped, so
    // that calls_ starts with the battle load.
    ASSERT_TRUE(load(GAME_SCENE_COMMON));
    calls_.clear();
    engine::LogCapture log;
    ASSERT_TRUE(load(GAME_SCENE_BATTLE));
    // The same atlas name in both folders is loaded from both, the update's copy first. The update
    // does not hide the asset copy at this level; numbering starts again at 0 for each folder.
    EXPECT_EQ(added(), (std::vector<std::string>{"U:Battle/PVR_Battle_0.plist", "A:Battle/PVR_Battle_0.plist",
                                                 "A:Battle/PVR_Battle_1.plist"}));
    // Frames and skeletons go before the textures, so that the textures they used are free by the
    // time unused ones are removed. The argument keeps the common atlases loaded.
    EXPECT_EQ(calls_.front(), "keep PVR_Common") << "frees before loading";
    EXPECT_EQ(calls_[1], "purge skeletons");
    EXPECT_EQ(calls_[2], "textures");
    EXPECT_EQ(calls_.back(), "preload skeletons") << "after the battle atlases";
    EXPECT_TRUE(log.contains("@@ LANGD - ParseCount: " + update() + "Battle(Battle/PVR_Battle_%d.plist) - 1"));
    EXPECT_TRUE(log.contains("@@ LANGD - ParseCount: " + assets_ + "Battle(Battle/PVR_Battle_%d.plist) - 2"));
    EXPECT_TRUE(log.contains("@@ LANGD - ParseCount: " + assets_ + "Battle_zh(Battle_zh/PVR_Battle_zh_%d.plist) - 0"));
    EXPECT_TRUE(log.contains("@@ LANGD - loadImg: " + assets_ + "Battle/PVR_Battle_1.plist - 1"));
    EXPECT_EQ(log.count("@@ LANGD - loadLoop: "), 4u);
}

TEST_F(ResourceTest, LanguageVariantFolders) {
    atlases(assets_ + "Common/", "PVR_Common", 1);
    atlases(assets_ + "Common_en/", "PVR_Common_en", 1);
    atlases(assets_ + "Common_zh/", "PVR_Common_zh", 1);
    struct Case {
        const char* language;
        const char* variant;
    };
    // Any code but "en", even an empty one, takes the zh folder. This is the same fallback that
    // the layout file has.
    const Case cases[] = {{"en", "A:Common_en/PVR_Common_en_0.plist"},
                          {"zh", "A:Common_zh/PVR_Common_zh_0.plist"},
                          {"fr", "A:Common_zh/PVR_Common_zh_0.plist"},
                          {"", "A:Common_zh/PVR_Common_zh_0.plist"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        // The common set loads once per manager, so each case needs a new one, with its hooks and
        // language set before the load.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::ResourceManager});
        rm()->setHooks(recordingHooks());
        rm()->setLanguage(c.language);
        calls_.clear();
        ASSERT_TRUE(load(GAME_SCENE_COMMON));
        EXPECT_EQ(added(), (std::vector<std::string>{"A:Common/PVR_Common_0.plist", c.variant}));
    }
}

TEST_F(ResourceTest, BattleBackgroundAtlas) {
    struct Case {
        const char* name;
        int atlas;
    };
    const Case table[] = {{"bg_court", 0},      {"bg_wall", 0},       {"bg_town", 0}, {"bg_boat", 1},
                          {"bg_bridge", 1},     {"bg_bridgesnow", 1}, {"bg_camp", 1}, {"bg_forest", 2},
                          {"bg_forestsnow", 2}, {"bg_cave", 2},       {"bg_chibi", 2}};
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResourceManager::backgroundAtlas(c.name), c.atlas);
    }
    engine::LogCapture log;
    // An unknown name is not an error: it falls back to atlas 0 and is named in the log.
    EXPECT_EQ(ResourceManager::backgroundAtlas("bg_moon"), 0);
    EXPECT_TRUE(log.contains("bg_moon"));

    // The background atlas comes first and by its search-path name; without
    // the parameter there is none.
    rm()->setLanguage("en");
    // The background is a fixed file without a number to fill in, so it is not counted in a folder
    // like the other two.
    EXPECT_EQ(rm()->patternsFor(GAME_SCENE_BATTLE, {{"background", "bg_chibi"}}),
              (std::vector<std::string>{"Battle_Background/bg_2.plist", "Battle/PVR_Battle_%d.plist",
                                        "Battle_en/PVR_Battle_en_%d.plist"}));
    EXPECT_EQ(rm()->patternsFor(GAME_SCENE_BATTLE, {}),
              (std::vector<std::string>{"Battle/PVR_Battle_%d.plist", "Battle_en/PVR_Battle_en_%d.plist"}));
    // An empty name is not the same as no name: the key is present, so it goes through
    // backgroundAtlas and ends at atlas 0.
    EXPECT_EQ(rm()->patternsFor(GAME_SCENE_BATTLE, {{"background", ""}}).front(), "Battle_Background/bg_0.plist");
    EXPECT_EQ(rm()->patternsFor(GAME_SCENE_MAIN, {{"background", "bg_chibi"}}).front(), "Main_UI/PVR_Main_UI_%d.plist")
        << "only the battle set reads the background";

    ASSERT_TRUE(load(GAME_SCENE_COMMON));
    calls_.clear();
    ASSERT_TRUE(load(GAME_SCENE_BATTLE, {{"background", "bg_boat"}}));
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(added().empty());
    // There is no U: or A: in front, so the name was passed on for the search path to resolve. The
    // file was not created here either: the loader adds it without counting files first.
    EXPECT_EQ(added().front(), "Battle_Background/bg_1.plist");
    EXPECT_EQ(rm()->getLoadedParameters().at("background"), "bg_boat");
}

TEST_F(ResourceTest, ModesAndFinishing) {
    EXPECT_TRUE(rm()->isAsyncMode()) << "asynchronous until the launch turns it off";
    rm()->setAsyncMode(false);
    // The temporary mode is separate from the lasting one. The load clears it, while the
    // asynchronous mode stays as the caller set it.
    rm()->setTempSyncMode(true);
    EXPECT_FALSE(rm()->isAsyncMode());
    EXPECT_TRUE(rm()->isTempSyncMode());
    EXPECT_EQ(rm()->getLoadedScene(), GAME_SCENE_NONE);
    engine::LogCapture log;
    ASSERT_TRUE(rm()->loadSceneResource(GAME_SCENE_COMMON, nullptr)) << "a load without completion";
    EXPECT_FALSE(rm()->isTempSyncMode()) << "cleared after every load";
    EXPECT_FALSE(rm()->isBusy());
    EXPECT_FALSE(rm()->isAsyncMode());
    EXPECT_TRUE(added().empty()) << "missing folders count no files";
    EXPECT_TRUE(log.contains("@@ LANGD - ParseCount: " + assets_ + "Common(Common/PVR_Common_%d.plist) - 0"));
}

// The sample assets through the engine's own caches, with the launch's paths.
TEST_F(ResourceTest, SampleAtlasesInTheSpriteFrameCache) {
    // Drops the recording hooks from SetUp, so that the new manager works on the engine's real
    // caches.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::ResourceManager});
    auto* files = engine::FileUtils::getInstance();
    files->setResourceRoot(HOLLIN_ASSET_DIR);
    files->setSearchPaths({update(), ""});
    for (const char* folder : {"Data", "Animation", "Audio", "FNT", "Uncompressed"}) files->addSearchPath(folder);
    auto* frames = engine::SpriteFrameCache::getInstance();
    auto has = [&](const char* name) { return frames->spriteFrameByName(name) != nullptr; };

    // An update package replaces one common frame: its atlas is loaded first.
    const std::string updated =
        "<plist><dict><key>frames</key><dict><key>hand_Left.png</key><dict><key>frame</key>"
        "<string>{{1,2},{30,40}}</string></dict></dict><key>metadata</key><dict><key>textureFileName</key>"
        "<string>PVR_Common_0.png</string></dict></dict></plist>";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(update() + "Common/PVR_Common_0.plist", updated));
    // The two pictures are dummies, but they are needed: with the frame list they make three
    // files, which count as one atlas.
    put(update() + "Common/PVR_Common_0.png");
    put(update() + "Common/PVR_Common_0_alpha.png");

    rm()->setLanguage("en");
    ASSERT_TRUE(load(GAME_SCENE_COMMON));
    for (const char* name : {"wu_jiang_xin_zhong_bei_1.png", "wu_jiang_xin_an_niu_up.png",
                             "wu_jiang_xin_an_niu_down.png", "wu_jiang_xin_an_niu_hui.png", "huo_d_zhu_xing_1.png",
                             "huo_d_zhu_xing_5.png", "wu_jiang_xin_xing_xing_di.png", "dui_hua_kuang_bei_1.png",
                             "hand_Right.png", "you_xiang_que_ding_zi.png", "skip_pian_tou.png"})
        EXPECT_TRUE(has(name)) << name;
    // Asserted, not just expected, because the next line uses the returned pointer.
    ASSERT_TRUE(has("hand_Left.png"));
    // The asset atlas loaded afterwards must not replace this frame: the first one stored under a
    // name stays, and that is how loading the update folder first lets it win.
    EXPECT_EQ(frames->spriteFrameByName("hand_Left.png")->getRect(), engine::Rect(1, 2, 30, 40));
    // The source file shows that this frame came from the language variant, not from the shared
    // common atlas.
    EXPECT_NE(frames->spriteFrameByName("you_xiang_que_ding_zi.png")->getSourceFile().find("Common_en"),
              std::string::npos);

    // The battle set brings the common skeleton into the skeleton cache; the
    // next set switch empties the cache again.
    auto* skeletons = spine::SkeletonManager::getInstance();
    // Looks into the cache without loading anything, so the check does not bring in the skeleton
    // it asks about.
    auto commonSkeleton = [&] { return skeletons->findData(COMMON_SKELETON_FILE, COMMON_SKELETON_ATLAS) != nullptr; };
    ASSERT_TRUE(load(GAME_SCENE_LOADING));
    EXPECT_TRUE(has("deng_lu_bei_jing.png"));
    EXPECT_FALSE(commonSkeleton());
    // Loaded after the loading set, so one switch shows three things: what the battle set adds,
    // what it frees from the set before and what stays of the common set.
    ASSERT_TRUE(load(GAME_SCENE_BATTLE, {{"background", "bg_bridge"}}));
    EXPECT_TRUE(commonSkeleton());
    EXPECT_NE(skeletons->findAtlas(COMMON_SKELETON_ATLAS), nullptr);
    EXPECT_TRUE(has("bg_bridge.png"));
    EXPECT_TRUE(has("zhan_dou_ka_pai_bei.png"));
    EXPECT_FALSE(has("deng_lu_bei_jing.png")) << "the previous set is freed";
    EXPECT_TRUE(has("hand_Right.png")) << "the common set stays";
    // Leaving the battle set has to free its background and its skeletons. The atlas count covers
    // skeleton atlases other than the common one too.
    ASSERT_TRUE(load(GAME_SCENE_MAIN));
    EXPECT_FALSE(commonSkeleton());
    EXPECT_EQ(skeletons->atlasCount(), 0u);
    EXPECT_FALSE(has("bg_bridge.png"));
    EXPECT_TRUE(has("zhu_ye_bei_jing.png"));
    // Frames of the language variant belong to the common set and survive each switch with it.
    EXPECT_TRUE(has("you_xiang_que_ding_zi.png"));
}

}  // namespace
