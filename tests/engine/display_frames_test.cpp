// Texture cache and sprite-frame cache: loading through search paths, the
// first-loaded frame winning, blank frames for missing names, removal rules,
// and broken files.
#include <gtest/gtest.h>

#include <fstream>

#include "support/EngineFixture.h"
#include "support/CaseNames.h"

using namespace engine;

namespace {

// Loads sprite lists and textures through the shared cache singletons and checks what can be
// looked up afterwards, so each step of a test sees the frames and textures that its earlier steps
// left behind. The lists come from the test data folders or from text written to the writable
// directory just before the load. Two table-driven suites pass small plist texts through the same
// load call, one for broken input and one for the names of the keys. The texture tests build on
// the same fixture, while the PNG header test needs none because it works on bytes in memory.
const std::string kData = std::string(HOLLIN_TEST_DATA_DIR) + "/display/";

class FrameCacheTest : public testsupport::EngineTest {
protected:
    SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
    // The temporary stream is destroyed at the end of its statement, so the text is flushed and
    // closed before the path goes back to a caller that loads it at once. Opening the stream also
    // truncates an older file of the same name.
    std::string writeFile(const std::string& name, const std::string& text) {
        std::ofstream(writableDir_ + name, std::ios::binary) << text;
        return writableDir_ + name;
    }
};

TEST_F(FrameCacheTest, SearchPathOrderDecidesWhichListIsLoaded) {
    // Both folders hold a common.plist, and the bare file name below leaves the choice to the
    // order of these paths.
    FileUtils::getInstance()->setSearchPaths({kData + "first", kData + "second"});
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("common.plist"));
    SpriteFrame* f = frames()->spriteFrameByName("shared.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), Rect(0, 0, 10, 10));
    EXPECT_NE(frames()->spriteFrameByName("only_first.png"), nullptr);
    // The second list is not merged in: the search stops at the first folder that has the file.
    EXPECT_EQ(frames()->spriteFrameByName("only_second.png"), nullptr);
    EXPECT_TRUE(frames()->isLoaded("common.plist"));

    // With the order turned round (and the resolved-name cache purged) the other list is found.
    frames()->removeSpriteFrames();
    // The frames had to go before this point, since a name already taken keeps its old frame and
    // shared.png would still measure 10 by 10.
    FileUtils::getInstance()->setSearchPaths({kData + "second", kData + "first"});
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("common.plist"));
    EXPECT_EQ(frames()->spriteFrameByName("shared.png")->getRect(), Rect(50, 50, 20, 20));
}

TEST_F(FrameCacheTest, FirstLoadedFrameKeepsItsName) {
    FileUtils::getInstance()->setSearchPaths({kData});
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("list_one.plist"));
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("list_two.plist"));
    SpriteFrame* dup = frames()->spriteFrameByName("dup.png");
    ASSERT_NE(dup, nullptr);
    // Both lists define dup.png, this one as (1,2,3,4) unrotated and list_two as (9,9,9,9)
    // rotated, so the rectangle and the flag tell which entry was kept.
    EXPECT_EQ(dup->getRect(), Rect(1, 2, 3, 4));
    EXPECT_FALSE(dup->isRotated());
    EXPECT_EQ(dup->getSourceFile(), "list_one.plist");
    // The name that both lists share is counted once.
    EXPECT_EQ(frames()->frameCount(), 3u);
    // The list's texture comes from its metadata, or from its own name when there is none.
    EXPECT_NE(dup->getTexture()->getKey().find("atlas_one.png"), std::string::npos);
    EXPECT_NE(frames()->spriteFrameByName("two.png")->getTexture()->getKey().find("list_two.png"), std::string::npos);

    // Removing one list's frames lets the other list's frame take the name on reload.
    frames()->removeSpriteFramesFromFile("list_one.plist");
    EXPECT_FALSE(frames()->isLoaded("list_one.plist"));
    EXPECT_EQ(frames()->spriteFrameByName("one.png"), nullptr);
    // The name is now empty. It does not pass to list_two, whose own dup.png was passed over when
    // that list was loaded.
    EXPECT_EQ(frames()->spriteFrameByName("dup.png"), nullptr);
    frames()->removeSpriteFramesFromFile("list_two.plist");
    // Only this fresh load, with the name free, puts list_two's dup.png into the cache.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("list_two.plist"));
    EXPECT_EQ(frames()->spriteFrameByName("dup.png")->getRect(), Rect(9, 9, 9, 9));
    EXPECT_TRUE(frames()->spriteFrameByName("dup.png")->isRotated());
}

TEST_F(FrameCacheTest, MissingFrameGivesBlankFrameAndOneLogLine) {
    LogCapture log;
    // The plain lookup reports a missing name by returning null and stays silent, so callers can
    // use it to probe.
    EXPECT_EQ(frames()->spriteFrameByName("nowhere.png"), nullptr);
    EXPECT_TRUE(log.lines().empty());

    SpriteFrame* blank = frames()->spriteFrameByNameOrBlank("nowhere.png");
    ASSERT_NE(blank, nullptr);
    EXPECT_TRUE(blank->isBlank());
    EXPECT_EQ(blank->getName(), "nowhere.png");
    EXPECT_EQ(blank->getOriginalSize(), Size(2, 2));
    EXPECT_EQ(log.count("nowhere.png"), 1u);

    // Creating a sprite by frame name takes the blank-frame way too, so the sprite is usable and
    // its description still tells which name was missing.
    Sprite* s = Sprite::createWithSpriteFrameName("also_missing.png");
    EXPECT_EQ(s->getContentSize(), Size(2, 2));
    EXPECT_EQ(s->getDescriptionDetail(), "frame=\"also_missing.png\"");
    EXPECT_EQ(log.count("also_missing.png"), 1u);
    // A blank frame is not cached: the name stays missing.
    EXPECT_EQ(frames()->spriteFrameByName("also_missing.png"), nullptr);
}

TEST_F(FrameCacheTest, RemoveExceptKeepsOnlyListsWhoseNameContainsTheText) {
    FileUtils::getInstance()->setSearchPaths({kData});
    frames()->addSpriteFramesWithFile("PVR_Common_ui.plist");
    frames()->addSpriteFramesWithFile("battle_effects.plist");
    // This frame belongs to no list file, so it has no file name that could match the text and it
    // goes with the rest.
    frames()->addSpriteFrame(SpriteFrame::create(Texture2D::create("code", 4, 4), Rect(0, 0, 4, 4)),
                             "made_in_code.png");
    // Two frames from the first list, one from the second and the one made in code.
    ASSERT_EQ(frames()->frameCount(), 4u);

    frames()->removeSpriteFramesExceptFilesContaining("PVR_Common");
    // Comparing whole vectors fixes the order of the names as well as the set.
    EXPECT_EQ(frames()->frameNames(), (std::vector<std::string>{"ui_a.png", "ui_b.png"}));
    EXPECT_TRUE(frames()->isLoaded("PVR_Common_ui.plist"));
    EXPECT_FALSE(frames()->isLoaded("battle_effects.plist"));
    // A removed list loads again.
    EXPECT_TRUE(frames()->addSpriteFramesWithFile("battle_effects.plist"));
    EXPECT_NE(frames()->spriteFrameByName("fx_a.png"), nullptr);
}

TEST_F(FrameCacheTest, RemoveUnusedKeepsFramesSomeoneHolds) {
    FileUtils::getInstance()->setSearchPaths({kData});
    frames()->addSpriteFramesWithFile("PVR_Common_ui.plist");
    // The sprite is held so that it outlives the pump below, which makes it a fair check of
    // whether a living sprite keeps its frame in the cache.
    RefPtr<Sprite> shown = Sprite::createWithSpriteFrame(frames()->spriteFrameByName("ui_a.png"));
    RefPtr<SpriteFrame> held = frames()->spriteFrameByName("ui_b.png");
    frames()->addSpriteFrame(SpriteFrame::create(Texture2D::create("code", 4, 4), Rect(0, 0, 4, 4)), "loose.png");
    // Running a frame drains the autorelease pool. Without it the pool's own references would make
    // new objects such as loose.png look as if they were in use.
    pump(1);
    frames()->removeUnusedSpriteFrames();
    // A sprite keeps its texture, not its frame, so only the frame held directly stays.
    EXPECT_EQ(frames()->frameNames(), (std::vector<std::string>{"ui_b.png"}));
    // The sprite took over the rectangle when it was made, so it goes on showing the right part
    // after its frame has left the cache.
    EXPECT_EQ(shown->getTextureRect(), Rect(0, 0, 2, 2));
}

TEST_F(FrameCacheTest, SampleListSizesItsTextureFromThePngHeader) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile("Uncompressed/sample_common.plist"));
    SpriteFrame* star = frames()->spriteFrameByName("icon_star.png");
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->isRotated());
    EXPECT_EQ(star->getOffset(), Vec2(1, -1));
    // The size before trimming, which is also what the sprite made below takes as its content
    // size.
    EXPECT_EQ(star->getOriginalSize(), Size(16, 16));
    // The 64 by 32 pixels are those of the PNG that goes with the list.
    EXPECT_EQ(star->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(star->getTexture()->getPixelsHigh(), 32);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("icon_star.png")->getContentSize(), Size(16, 16));
}

// One broken list text and what loading it must give. The return value and the frame count are
// separate because a list can load and still yield no frames.
struct BrokenList {
    // Names the generated test case and is printed when a check fails.
    const char* what;
    const char* text;
    // Frames in the whole cache after the load, which relies on each case starting with an empty
    // cache.
    size_t frames;
    // False when the file cannot be read or has no frames dictionary. Bad entries inside that
    // dictionary do not make it false.
    bool loads;
    // A piece of text that must occur somewhere in the captured log.
    const char* logFragment;
};

class BrokenListTest : public FrameCacheTest, public ::testing::WithParamInterface<BrokenList> {};

TEST_P(BrokenListTest, IsLoggedAndSkippedWithoutCrashing) {
    const BrokenList& c = GetParam();
    std::string path = writeFile("broken.plist", c.text);
    // The capture starts after the file is written, so it holds the lines of the load.
    LogCapture log;
    EXPECT_EQ(frames()->addSpriteFramesWithFile(path), c.loads) << c.what;
    EXPECT_EQ(frames()->frameCount(), c.frames) << c.what;
    EXPECT_TRUE(log.contains(c.logFragment)) << c.what << "\n" << log.joined();
}

// One complete entry, name and dictionary, meant to be spliced into the inside of a frames
// dictionary.
const char* const kGood = "<key>ok.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>";

// The rows go from outside to inside. Unreadable text or a missing frames dictionary fails the
// whole load, while a bad entry costs only itself. In "short rect" a.png has three numbers where a
// rectangle needs four, so it is dropped, ok.png stays, the count is 1 and the load returns true.
// "negative size" has just one entry and drops it, giving 0 frames and still true. A bad offset is
// milder again: the frame is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenListTest,
    ::testing::Values(
        BrokenList{"not xml", "<plist><dict", 0, false, "cannot read"},
        BrokenList{"empty file", "", 0, false, "cannot read"},
        BrokenList{"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", 0, false, "has no frames"},
        BrokenList{"frames not a dict", "<plist><dict><key>frames</key><array/></dict></plist>", 0, false,
                   "has no frames"},
        BrokenList{"short rect",
                   "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key>"
                   "<string>{{0,0},{4}}</string></dict>"
                   "<key>ok.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict></dict></dict></plist>",
                   1, true, "\"a.png\" has no valid rectangle"},
        BrokenList{"negative size",
                   "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key>"
                   "<string>{{0,0},{-4,4}}</string></dict></dict></dict></plist>",
                   0, true, "no valid rectangle"},
        BrokenList{"junk numbers",
                   "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>frame</key>"
                   "<string>{{x,0},{4,4}}</string></dict></dict></dict></plist>",
                   0, true, "no valid rectangle"},
        BrokenList{"entry without dict",
                   "<plist><dict><key>frames</key><dict><key>a.png</key><string>x</string></dict></dict></plist>", 0,
                   true, "broken frame entry"},
        BrokenList{"bad offset falls back to zero",
                   "<plist><dict><key>frames</key><dict><key>ok.png</key><dict><key>frame</key>"
                   "<string>{{0,0},{4,4}}</string><key>offset</key><string>{a,b}</string></dict></dict></dict>"
                   "</plist>",
                   1, true, "picture"}),
    testsupport::caseNames(&BrokenList::what));

TEST_F(FrameCacheTest, GoodEntryBesideBrokenOnesKeepsItsValues) {
    // The good entry comes first and bad.png has an empty dictionary, hence no rectangle.
    std::string text =
        std::string("<plist><dict><key>frames</key><dict>") + kGood + "<key>bad.png</key><dict/></dict></dict></plist>";
    frames()->addSpriteFramesWithFile(writeFile("mixed.plist", text));
    ASSERT_NE(frames()->spriteFrameByName("ok.png"), nullptr);
    // The entry gives no source size, so the original size falls back to the 4 by 4 of its
    // rectangle.
    EXPECT_EQ(frames()->spriteFrameByName("ok.png")->getOriginalSize(), Size(4, 4));
    EXPECT_EQ(frames()->spriteFrameByName("bad.png"), nullptr);
}

// An entry names its values in either of two ways (the older names second);
// the value after the first key of a name counts, and a key with nothing
// after it counts as missing.
struct EntryKeys {
    const char* what;
    // Just the inside of the dictionary for a.png; the test wraps the rest of the plist around it.
    const char* entry;
    Rect rect;
    bool rotated;
    // Zero when the entry has no offset key.
    Vec2 offset;
    // The size of the rectangle when the entry names no source size, as in the rows that expect 3
    // by 4.
    Size original;
};

class EntryKeysTest : public FrameCacheTest, public ::testing::WithParamInterface<EntryKeys> {};

TEST_P(EntryKeysTest, ReadsTheValuesTheKeysName) {
    const EntryKeys& c = GetParam();
    const std::string text = std::string("<plist><dict><key>frames</key><dict><key>a.png</key><dict>") + c.entry +
                             "</dict></dict></dict></plist>";
    // The load has to succeed before the lookup means anything, so a failure stops the case here.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(writeFile("keys.plist", text)));
    SpriteFrame* f = frames()->spriteFrameByName("a.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getRect(), c.rect);
    EXPECT_EQ(f->isRotated(), c.rotated);
    EXPECT_EQ(f->getOffset(), c.offset);
    EXPECT_EQ(f->getOriginalSize(), c.original);
}

// Values of 9 mark the ones that must lose. In "current names before older ones" the older
// textureRect stands first in the file and yet frame wins, giving (1,2,3,4), so the name decides
// and not the position. Between two keys of the same name the position does decide: rotated is
// false and then true, and false counts. In the last row frame has no value after it, so the
// rectangle is taken from textureRect.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryKeysTest,
    ::testing::Values(
        EntryKeys{"current names",
                  "<key>frame</key><string>{{1,2},{3,4}}</string><key>rotated</key><true/>"
                  "<key>offset</key><string>{5,6}</string><key>sourceSize</key><string>{7,8}</string>",
                  Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8)},
        EntryKeys{"older names",
                  "<key>textureRect</key><string>{{1,2},{3,4}}</string><key>textureRotated</key><true/>"
                  "<key>spriteOffset</key><string>{5,6}</string><key>spriteSourceSize</key><string>{7,8}</string>",
                  Rect(1, 2, 3, 4), true, Vec2(5, 6), Size(7, 8)},
        EntryKeys{"current names before older ones",
                  "<key>textureRect</key><string>{{9,9},{9,9}}</string><key>frame</key><string>{{1,2},{3,4}}</string>"
                  "<key>spriteOffset</key><string>{9,9}</string><key>offset</key><string>{5,6}</string>",
                  Rect(1, 2, 3, 4), false, Vec2(5, 6), Size(3, 4)},
        EntryKeys{"first key of a name counts",
                  "<key>frame</key><string>{{1,2},{3,4}}</string><key>frame</key><string>{{9,9},{9,9}}</string>"
                  "<key>rotated</key><false/><key>rotated</key><true/>",
                  Rect(1, 2, 3, 4), false, Vec2(0, 0), Size(3, 4)},
        EntryKeys{"a last key with no value falls back",
                  "<key>textureRect</key><string>{{1,2},{3,4}}</string><key>frame</key>", Rect(1, 2, 3, 4), false,
                  Vec2(0, 0), Size(3, 4)}),
    testsupport::caseNames(&EntryKeys::what));

// ---------------------------------------------------------------- textures

class TextureCacheTest : public FrameCacheTest {
protected:
    TextureCache* textures() { return TextureCache::getInstance(); }
};

TEST_F(TextureCacheTest, PngSizeMissingFileAndSameTextureTwice) {
    Texture2D* png = textures()->addImage("Uncompressed/sample_common.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->getContentSize(), Size(64, 32));
    // Adding the same name again hands back the same object, so callers may add freely and compare
    // pointers.
    EXPECT_EQ(textures()->addImage("Uncompressed/sample_common.png"), png);
    EXPECT_EQ(textures()->textureForKey("Uncompressed/sample_common.png"), png);

    LogCapture log;
    Texture2D* missing = textures()->addImage("bg_court.png");
    // A missing file still gives a texture, of the default size, so callers can go on with layout.
    // The log line is the sign that something is wrong.
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size(TextureCache::kDefaultTextureSize, TextureCache::kDefaultTextureSize));
    EXPECT_EQ(log.count("bg_court.png"), 1u);
    // A file that exists but is not a PNG gets the default size too.
    Texture2D* other = textures()->addImage("Uncompressed/sample_common.plist");
    EXPECT_EQ(other->getPixelsWide(), TextureCache::kDefaultTextureSize);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesSomeoneHolds) {
    RefPtr<Texture2D> held = textures()->addImage("held.png");
    textures()->addImage("loose.png");
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Four pixels of four bytes each make up the 16 bytes.
    textures()->addImageData("white_2x2", white, sizeof white, 2, 2);
    EXPECT_EQ(textures()->textureCount(), 3u);
    pump(1);  // the frame's autorelease pool lets go of the new textures

    std::string info = textures()->cachedTextureInfo();
    // One reference, the cache's own, marks a texture that removeUnusedTextures() may drop.
    EXPECT_NE(info.find("\"white_2x2\" rc=1 2x2"), std::string::npos) << info;
    // The cache and the RefPtr above make two references. The text searched for has no opening
    // quote, so a key with a folder in front matches as well.
    EXPECT_NE(info.find("held.png\" rc=2"), std::string::npos) << info;
    EXPECT_NE(info.find("3 textures"), std::string::npos) << info;

    textures()->removeUnusedTextures();
    EXPECT_EQ(textures()->textureCount(), 1u);
    EXPECT_EQ(textures()->textureForKey("held.png"), held.get());
    EXPECT_EQ(textures()->textureForKey("white_2x2"), nullptr);
}

TEST_F(TextureCacheTest, RawImageDataKeepsAlphaAndRefusesBadSizes) {
    // Four bytes a pixel with alpha last, row by row. The pixel at (0,1) starts at byte 8, so its
    // alpha is byte 11, which is 160.
    const uint8_t px[16] = {0, 0, 0, 0, 1, 1, 1, 80, 2, 2, 2, 160, 3, 3, 3, 255};
    Texture2D* t = textures()->addImageData("pattern", px, sizeof px, 2, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alphaAt(0, 0), 0);
    EXPECT_EQ(t->alphaAt(1, 0), 80);
    EXPECT_EQ(t->alphaAt(0, 1), 160);
    EXPECT_EQ(t->alphaAt(1, 1), 255);
    // A column outside the texture reads as transparent.
    EXPECT_EQ(t->alphaAt(2, 0), 0);
    // Too little data: the missing pixels are transparent, nothing is read past the end.
    Texture2D* shortData = textures()->addImageData("short", px, 4, 2, 2);
    // The four bytes given fill just the pixel at (0,0).
    EXPECT_EQ(shortData->alphaAt(1, 1), 0);
    LogCapture log;
    EXPECT_EQ(textures()->addImageData("zero", px, sizeof px, 0, 2), nullptr);
    // The sides multiply to 2 to the power of 40 pixels, which wraps to 0 in 32 bits, so a size
    // check on a narrow product would let this through.
    EXPECT_EQ(textures()->addImageData("huge", px, sizeof px, 1 << 20, 1 << 20), nullptr);
    EXPECT_EQ(log.count("refused image data"), 2u);
}

TEST(PngHeader, SizeIsReadOnlyFromWellFormedHeaders) {
    // The width stands in bytes 16 to 19 and the height in 20 to 23, high byte first: 0,0,1,0 is
    // 256 and 0,0,0,3 is 3.
    std::vector<uint8_t> good = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                 'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 0, 3};
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        bool ok;
    };
    // Works on a copy of the good header, so each case differs from it in one byte and the cases
    // do not affect each other.
    auto with = [&](size_t at, uint8_t v) {
        auto d = good;
        d[at] = v;
        return d;
    };
    // The 20 bytes of the truncated case end right after the width, with no height. Clearing byte
    // 18 turns 256 into 0, and 0x80 in byte 16 sets the top bit of the width.
    std::vector<Case> cases = {
        {"good", good, true},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 20), false},
        {"bad signature", with(1, 'X'), false},
        {"not IHDR first", with(12, 'X'), false},
        {"zero width", with(18, 0), false},
        {"width over the format's limit", with(16, 0x80), false},
    };
    for (const auto& c : cases) {
        // Starting from -1 proves that a successful read wrote both values. After a failed read
        // they are not looked at.
        int w = -1, h = -1;
        EXPECT_EQ(TextureCache::readPngSize(c.data, w, h), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(w, 256);
            EXPECT_EQ(h, 3);
        }
    }
}

}  // namespace
