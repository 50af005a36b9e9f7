// Reading atlases and skeleton files: what is kept, and how bad input is
// logged and skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "support/CaseNames.h"

namespace {

using engine::Atlas;
using engine::SkeletonData;

// Feeds atlas text and skeleton JSON to the loaders and checks what is kept as well as what is
// logged. Good input comes mostly from the fighter files in this directory, so the expected
// numbers below are tied to their contents. Bad input comes as inline strings in two tables, each
// run row by row by a parameterised test. Log captures are opened before the load they watch. The
// general rule is that a bad part is logged and dropped while the rest stays usable; only
// unreadable files and text that is not a JSON object give null.
const std::string kDataDir = std::string(HOLLIN_TEST_DATA_DIR) + "/skeleton/";

class SkeletonFormatTest : public testsupport::EngineTest {};

TEST_F(SkeletonFormatTest, AtlasKeepsPagesRegionsAndDefaults) {
    // The second argument is a load mode that the atlas hands back unchanged; other tests leave it
    // out.
    Atlas* atlas = Atlas::createFromFile(kDataDir + "fighter.atlas", 3);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getLoadMode(), 3);
    ASSERT_EQ(atlas->getPages().size(), 2u);
    const auto& p0 = atlas->getPages()[0];
    EXPECT_EQ(p0.name, "fighter.png");
    EXPECT_EQ(p0.width, 128);
    EXPECT_EQ(p0.height, 64);
    EXPECT_EQ(p0.format, "RGBA8888");
    EXPECT_EQ(p0.minFilter, "Linear");
    EXPECT_EQ(p0.magFilter, "Nearest");
    EXPECT_FALSE(p0.repeatX || p0.repeatY);
    // The two pages cover both outcomes: the first repeats on neither axis, the second on both.
    EXPECT_TRUE(atlas->getPages()[1].repeatX && atlas->getPages()[1].repeatY);

    const engine::AtlasRegion* torso = atlas->findRegion("torso");
    ASSERT_NE(torso, nullptr);
    EXPECT_EQ(torso->page, 0);
    EXPECT_EQ(torso->x, 2);
    // The packed width is 40 and the original 44, so 4 pixels of width were trimmed away. Both
    // sizes have to be kept, or the region could not be placed as it was drawn.
    EXPECT_EQ(torso->width, 40);
    EXPECT_EQ(torso->originalWidth, 44);
    EXPECT_EQ(torso->offsetY, 2);
    // Without "orig" and "offset" the region is untrimmed.
    const engine::AtlasRegion* limb = atlas->findRegion("limb");
    ASSERT_NE(limb, nullptr);
    EXPECT_TRUE(limb->rotate);
    EXPECT_EQ(limb->originalWidth, 40);
    EXPECT_EQ(limb->originalHeight, 10);
    EXPECT_EQ(limb->offsetX, 0);
    // A region outside any numbered series has index -1, which leaves 0 free as a real index, as
    // the first spark has it.
    EXPECT_EQ(limb->index, -1);
    // Numbered regions of one name are told apart by index.
    ASSERT_NE(atlas->findRegion("spark", 1), nullptr);
    EXPECT_EQ(atlas->findRegion("spark", 1)->x, 16);
    // Without an index the lookup gives the spark numbered 0. With an index that does not exist,
    // such as 5 below, it gives null and does not fall back on another spark.
    EXPECT_EQ(atlas->findRegion("spark")->index, 0);
    EXPECT_EQ(atlas->findRegion("spark", 1)->page, 1);
    EXPECT_EQ(atlas->findRegion("spark", 5), nullptr);
    EXPECT_EQ(atlas->findRegion("nothing"), nullptr);
}

// One row of the malformed atlas table. The two counts are what remains after the bad lines are
// dropped; an atlas is expected back in every row, even for empty text.
struct MalformedAtlasCase {
    const char* label;
    const char* text;
    size_t pages;
    size_t regions;
    const char* logFragment;  // "" when nothing is logged
};

class MalformedAtlasTest : public SkeletonFormatTest, public ::testing::WithParamInterface<MalformedAtlasCase> {};

TEST_P(MalformedAtlasTest, BadLinesAreLoggedAndSkipped) {
    const auto& c = GetParam();
    engine::LogCapture capture;
    Atlas* atlas = Atlas::createFromString(c.text, "bad.atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getPages().size(), c.pages);
    EXPECT_EQ(atlas->getRegions().size(), c.regions);
    // A row without a fragment demands silence, so unknown keys and Windows line ends may not
    // leave even a warning.
    if (*c.logFragment) {
        EXPECT_TRUE(capture.contains(c.logFragment)) << capture.joined();
    } else {
        EXPECT_TRUE(capture.lines().empty()) << capture.joined();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Atlas, MalformedAtlasTest,
    ::testing::Values(
        MalformedAtlasCase{"empty", "", 0, 0, ""},
        MalformedAtlasCase{"property_without_page", "size: 2, 2\n", 0, 0, "bad.atlas line 1 skipped"},
        MalformedAtlasCase{"region_property_before_region", "p.png\n  xy: 1, 1\nr\n  xy: 2, 2\n", 1, 1,
                           "line 2 skipped: region property before any region"},
        MalformedAtlasCase{"page_property_after_regions", "p.png\nr\nsize: 4, 4\n", 1, 1,
                           "line 3 skipped: page property after the regions"},
        MalformedAtlasCase{"bad_numbers", "p.png\nsize: 4\nr\n  xy: a, 1\n  size: 1, 2, 3\n", 1, 1,
                           "line 2 skipped: bad page value"},
        MalformedAtlasCase{"bad_rotate", "p.png\nr\n  rotate: maybe\n", 1, 1, "line 3 skipped: bad region value"},
        MalformedAtlasCase{"indented_without_colon", "p.png\nr\n  stray\n", 1, 1, "line 3 skipped: expected key"},
        MalformedAtlasCase{"huge_number", "p.png\nr\n  xy: 99999999999999999999, 1\n", 1, 1, "bad region value"},
        MalformedAtlasCase{"unknown_keys_ignored", "p.png\npma: true\nr\n  split: 1, 2, 3, 4\n", 1, 1, ""},
        MalformedAtlasCase{"windows_line_ends", "p.png\r\nsize: 2, 2\r\nr\r\n  xy: 1, 1\r\n", 1, 1, ""}),
    testsupport::caseNames(&MalformedAtlasCase::label));

TEST_F(SkeletonFormatTest, AtlasValuesSurviveBadLinesAround) {
    engine::LogCapture capture;
    // Two lines are bad: "size: x, y" has no numbers and "xy: 1" has one where two are needed.
    // Each is followed by a good line for the same key, which must still take effect, giving width
    // 8 and position 3, 5 with exactly two lines logged as skipped.
    Atlas* atlas = Atlas::createFromString("p.png\nsize: x, y\nsize: 8, 4\nr\n  xy: 1\n  xy: 3, 5\n", "a");
    ASSERT_EQ(atlas->getRegions().size(), 1u);
    EXPECT_EQ(atlas->getPages()[0].width, 8);
    EXPECT_EQ(atlas->getRegions()[0].x, 3);
    EXPECT_EQ(atlas->getRegions()[0].y, 5);
    EXPECT_EQ(capture.count("skipped"), 2u);
}

TEST_F(SkeletonFormatTest, UnreadableFilesGiveNullAndALogLine) {
    engine::LogCapture capture;
    EXPECT_EQ(Atlas::createFromFile("Skeleton/missing.atlas"), nullptr);
    // A skeleton may be loaded without an atlas. Here the file is missing, so the result is null,
    // unlike malformed atlas text, which still yields an object.
    EXPECT_EQ(SkeletonData::createFromFile("Skeleton/missing.json", nullptr), nullptr);
    EXPECT_TRUE(capture.contains("cannot read atlas Skeleton/missing.atlas"));
    EXPECT_TRUE(capture.contains("cannot read skeleton Skeleton/missing.json"));
}

TEST_F(SkeletonFormatTest, SkeletonDataKeepsBonesSlotsSkinsAndEvents) {
    Atlas* atlas = Atlas::createFromFile(kDataDir + "fighter.atlas");
    // The last argument is the scale. With 2, the arm's x of 40 expected below stands for 20 in
    // the file.
    SkeletonData* data = SkeletonData::createFromFile(kDataDir + "fighter.json", atlas, 2.f);
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->getWidth(), 160.f);
    ASSERT_EQ(data->getBones().size(), 4u);
    const auto& arm = data->getBones()[data->findBoneIndex("arm")];
    // Parents are stored as positions in the same bone list, so the two indices can be compared
    // directly. A bone without a parent has -1, as bone 0 shows.
    EXPECT_EQ(arm.parent, data->findBoneIndex("body"));
    // Scale applies to lengths and positions, not to angles or scale factors.
    EXPECT_FLOAT_EQ(arm.x, 40.f);
    EXPECT_FLOAT_EQ(arm.length, 80.f);
    EXPECT_FLOAT_EQ(arm.scaleX, 1.f);
    EXPECT_EQ(data->getBones()[0].parent, -1);

    ASSERT_EQ(data->getSlots().size(), 2u);
    EXPECT_EQ(data->getSlots()[1].attachment, "arm");
    const engine::Skin* skin = data->getDefaultSkin();
    ASSERT_NE(skin, nullptr);
    // An attachment is found by slot index and by its own name, but its region by its path: the
    // one named "arm" draws the region "limb". Looking the region up by attachment name would miss
    // it.
    const engine::RegionAttachment* limb = skin->find(data->findSlotIndex("arm"), "arm");
    ASSERT_NE(limb, nullptr);
    EXPECT_EQ(limb->path, "limb");
    EXPECT_TRUE(limb->hasRegion);
    EXPECT_FLOAT_EQ(limb->width, 80.f);

    const engine::SkeletonClip* strike = data->findAnimation("strike");
    ASSERT_NE(strike, nullptr);
    // Keys come back sorted, with declared values unless the key gives its own.
    ASSERT_EQ(strike->getEvents().size(), 3u);
    // This key gives no values of its own, so all three come from the event's declaration:
    // "spark", 1 and 0.5. The next key overrides the string and the integer but not the float,
    // which must still be 0.5; defaults are filled in value by value.
    const auto& first = strike->getEvents()[0];
    EXPECT_FLOAT_EQ(first.time, 0.25f);
    EXPECT_EQ(first.stringValue, "spark");
    EXPECT_EQ(first.intValue, 1);
    EXPECT_FLOAT_EQ(first.floatValue, 0.5f);
    const auto& second = strike->getEvents()[1];
    EXPECT_EQ(second.stringValue, "big");
    EXPECT_EQ(second.intValue, 2);
    EXPECT_FLOAT_EQ(second.floatValue, 0.5f);
    EXPECT_EQ(strike->getEvents()[2].name, "mark");
}

TEST_F(SkeletonFormatTest, AttachmentSizeComesFromTheAtlasWhenTheFileGivesNone) {
    // The packed size is 16 by 8 and the original 20 by 12. The spark attachment states no size,
    // so it must get 20 by 12; taking the packed size would shrink it by the trimmed border.
    Atlas* atlas = Atlas::createFromString("p.png\nspark\n  size: 16, 8\n  orig: 20, 12\n", "a");
    const char* json = R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],
        "skins":{"default":{"s":{"spark":{},"ghost":{"width":3}}}}})";
    engine::LogCapture capture;
    SkeletonData* data = SkeletonData::createFromJson(json, atlas, "sized.json");
    ASSERT_NE(data, nullptr);
    const engine::RegionAttachment* spark = data->getDefaultSkin()->find(0, "spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_FLOAT_EQ(spark->width, 20.f);
    EXPECT_FLOAT_EQ(spark->height, 12.f);
    const engine::RegionAttachment* ghost = data->getDefaultSkin()->find(0, "ghost");
    ASSERT_NE(ghost, nullptr);
    // An attachment whose region is not in the atlas is kept with its own width and marked as
    // having no region, so code that draws has to look at hasRegion first.
    EXPECT_FALSE(ghost->hasRegion);
    EXPECT_FLOAT_EQ(ghost->width, 3.f);
    EXPECT_TRUE(capture.contains("no atlas region \"ghost\""));
}

struct DurationCase {
    const char* animation;
    float duration;
};

TEST_F(SkeletonFormatTest, DurationIsTheLastKeyOfAnyTimeline) {
    // No atlas is needed here, since durations depend only on key times.
    SkeletonData* data = SkeletonData::createFromFile(kDataDir + "fighter.json", nullptr);
    ASSERT_NE(data, nullptr);
    // An animation may have duration 0, as "still" does, and is found like the others.
    const DurationCase cases[] = {{"strike", 1.0f}, {"pulse", 0.5f}, {"wave", 2.0f}, {"still", 0.f}};
    for (const auto& c : cases) {
        const engine::SkeletonClip* a = data->findAnimation(c.animation);
        ASSERT_NE(a, nullptr) << c.animation;
        EXPECT_FLOAT_EQ(a->getDuration(), c.duration) << c.animation;
    }
    // An event key later than every bone key sets the duration too.
    SkeletonData* late = SkeletonData::createFromJson(
        R"({"bones":[{"name":"b"}],"events":{"e":{}},"animations":{"a":{
            "bones":{"b":{"rotate":[{"time":0.2,"angle":1}]}},"events":[{"time":0.7,"name":"e"}]}}})",
        nullptr, "late.json");
    ASSERT_NE(late, nullptr);
    // The last rotate key is at 0.2 and the event at 0.7. A duration taken from the bones alone
    // would be 0.2 and the event would lie beyond the end.
    EXPECT_FLOAT_EQ(late->findAnimation("a")->getDuration(), 0.7f);
}

struct EventCountCase {
    const char* animation;
    const char* event;
    int count;
};

TEST_F(SkeletonFormatTest, EventKeyCounts) {
    SkeletonData* data = SkeletonData::createFromFile(kDataDir + "fighter.json", nullptr);
    ASSERT_NE(data, nullptr);
    // The counts for strike agree with its three event keys checked above: two hits and one mark.
    // An unknown animation or event counts 0 and is no error, so callers need not look the name up
    // first.
    const EventCountCase cases[] = {
        {"strike", "hit", 2}, {"strike", "mark", 1}, {"strike", "tick", 0},   {"pulse", "tick", 1},
        {"still", "hit", 0},  {"absent", "hit", 0},  {"strike", "absent", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data->countEventKeys(c.animation, c.event), c.count) << c.animation << "/" << c.event;
}

// One row of the bad skeleton table. A log fragment is required in every row, whether or not data
// comes back.
struct BadSkeletonCase {
    const char* label;
    const char* json;
    bool parses;  // data is returned (with the bad parts skipped)
    const char* logFragment;
};

class BadSkeletonTest : public SkeletonFormatTest, public ::testing::WithParamInterface<BadSkeletonCase> {};

TEST_P(BadSkeletonTest, IsLoggedAndNeverCrashes) {
    const auto& c = GetParam();
    engine::LogCapture capture;
    SkeletonData* data = SkeletonData::createFromJson(c.json, nullptr, "bad.json");
    EXPECT_EQ(data != nullptr, c.parses);
    EXPECT_TRUE(capture.contains(c.logFragment)) << capture.joined();
    if (data) {
        // Whatever survived can be played.
        auto* node = engine::SkeletonAnimation::createWithData(data);
        ASSERT_NE(node, nullptr);
        // Each surviving animation is set on the same track, then half a second of playback and a
        // bounds query run over whatever bones are left, possibly none. No result is compared: the
        // step passes by getting through.
        for (const auto& a : data->getAnimations()) node->setAnimation(0, a.getName(), true);
        node->update(0.5f);
        node->getSkeletonBounds();
    }
}

// Only the first three rows give null, because there is no JSON object to read from. In the others
// just the named part is dropped. Each row keeps to one fault, so its message cannot come from
// something else: negative_time declares event e, for example, which leaves the time of -1 as the
// only thing wrong.
INSTANTIATE_TEST_SUITE_P(
    Json, BadSkeletonTest,
    ::testing::Values(
        BadSkeletonCase{"truncated", R"({"bones":[{"name":"root"})", false, "bad.json is not valid JSON"},
        BadSkeletonCase{"empty_text", "", false, "is not valid JSON"},
        BadSkeletonCase{"not_an_object", "[1,2]", false, "bad.json is not a JSON object"},
        BadSkeletonCase{"bones_not_a_list", R"({"bones":{"name":"root"}})", true, "\"bones\" has the wrong type"},
        BadSkeletonCase{"unknown_parent", R"({"bones":[{"name":"a","parent":"zz"}]})", true,
                        "bone a: unknown parent \"zz\""},
        BadSkeletonCase{"nameless_bone", R"({"bones":[{"x":1}]})", true, "a bone without a name"},
        BadSkeletonCase{"duplicate_bone", R"({"bones":[{"name":"a"},{"name":"a"}]})", true, "bone a: defined twice"},
        BadSkeletonCase{"wrong_number_type", R"({"bones":[{"name":"a","x":"far"}]})", true,
                        "bone a: \"x\" has the wrong type"},
        BadSkeletonCase{"slot_unknown_bone", R"({"bones":[{"name":"a"}],"slots":[{"name":"s","bone":"q"}]})", true,
                        "slot s: unknown bone \"q\""},
        BadSkeletonCase{"skin_unknown_slot", R"({"skins":{"default":{"nope":{"x":{}}}}})", true,
                        "unknown slot \"nope\""},
        BadSkeletonCase{"timeline_unknown_bone", R"({"animations":{"a":{"bones":{"ghost":{"rotate":[]}}}}})", true,
                        "animation a bone ghost: unknown bone"},
        BadSkeletonCase{"key_without_time",
                        R"({"bones":[{"name":"b"}],"animations":{"a":{"bones":{"b":{"rotate":[{"angle":3}]}}}}})", true,
                        "a key without a valid time"},
        BadSkeletonCase{"negative_time",
                        R"({"events":{"e":{}},"animations":{"a":{"events":[{"time":-1,"name":"e"}]}}})", true,
                        "a key without a valid time"},
        BadSkeletonCase{"undeclared_event", R"({"animations":{"a":{"events":[{"time":0.1,"name":"boom"}]}}})", true,
                        "undeclared event \"boom\""},
        BadSkeletonCase{"keys_not_a_list", R"({"bones":[{"name":"b"}],"animations":{"a":{"bones":{"b":{"scale":5}}}}})",
                        true, "not a list of keys"},
        BadSkeletonCase{"animation_not_object", R"({"animations":{"a":7}})", true, "animation a: not an object"}),
    testsupport::caseNames(&BadSkeletonCase::label));

TEST_F(SkeletonFormatTest, UnknownMembersAreIgnored) {
    engine::LogCapture capture;
    // Members the loader does not know, here at the top level, in a bone and in an animation, pass
    // without a log line. That differs from a known member of the wrong type, which is reported.
    SkeletonData* data = SkeletonData::createFromJson(
        R"({"version":"9","ik":[],"bones":[{"name":"r","color":"ff0000"}],"animations":{"a":{"deform":{}}}})", nullptr,
        "extra.json");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getBones().size(), 1u);
    EXPECT_NE(data->findAnimation("a"), nullptr);
    EXPECT_TRUE(capture.lines().empty()) << capture.joined();
}

}  // namespace
