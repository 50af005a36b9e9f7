// Combination enumeration, UTF-8 splitting, sprite loading with the white
// stand-in, builder files, XML documents and the update folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixture.h"

using namespace engine;

namespace {

using Lists = std::vector<std::vector<int>>;
using Strings = std::vector<std::string>;

// Gives the expected number of lists independently of the code under test. Multiplying before
// dividing keeps each division exact, because after step i the value is itself a binomial: for 5
// choose 3 it runs 1 * 3 / 1 = 3, 3 * 4 / 2 = 6, 6 * 5 / 3 = 10. Needs 0 <= k <= m; k = 0 gives 1,
// although generateCombination returns no list for it.
long binomial(int m, int k) {
    long r = 1;
    for (int i = 1; i <= k; ++i) r = r * (m - k + i) / i;
    return r;
}

TEST(GenerateCombination, FourChooseTwoInOrder) {
    Lists out{{9, 9}};  // replaced, not appended to
    CommonUtils::generateCombination(4, 2, out);
    // Each list is decreasing and the leading number changes slowest, so both lists starting with
    // 3 come before the first one starting with 4.
    EXPECT_EQ(out, Lists({{2, 1}, {3, 1}, {3, 2}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST(GenerateCombination, CountsOrderAndBoundsForManySizes) {
    struct Case {
        int m, k;
        std::vector<int> first, last;
    };
    // The first list is k down to 1 and the last is m down to m - k + 1: for 7 choose 4, {4, 3, 2,
    // 1} and {7, 6, 5, 4}.
    const Case cases[] = {
        {5, 3, {3, 2, 1}, {5, 4, 3}},        //
        {7, 1, {1}, {7}},                    //
        {7, 4, {4, 3, 2, 1}, {7, 6, 5, 4}},  //
        {6, 5, {5, 4, 3, 2, 1}, {6, 5, 4, 3, 2}},
        {3, 3, {3, 2, 1}, {3, 2, 1}},  // the whole range: one list
        {1, 1, {1}, {1}},
    };
    for (const auto& c : cases) {
        Lists out;
        CommonUtils::generateCombination(c.m, c.k, out);
        // Has to stop the test on a mismatch, because front() and back() below are undefined on an
        // empty vector.
        ASSERT_EQ(static_cast<long>(out.size()), binomial(c.m, c.k)) << c.m << " choose " << c.k;
        EXPECT_EQ(out.front(), c.first) << c.m << " choose " << c.k;
        EXPECT_EQ(out.back(), c.last) << c.m << " choose " << c.k;
        // Numbers within 1 to m that strictly decrease rule out repeats inside a list, and
        // strictly rising lists rule out repeated lists. Together with the right count, this
        // proves that every combination is present exactly once.
        for (size_t i = 0; i < out.size(); ++i) {
            const auto& l = out[i];
            ASSERT_EQ(static_cast<int>(l.size()), c.k);
            for (size_t j = 0; j < l.size(); ++j) {
                EXPECT_GE(l[j], 1);
                EXPECT_LE(l[j], c.m);
                if (j > 0) {
                    EXPECT_GT(l[j - 1], l[j]);
                }
            }
            // Strictly increasing in lexicographic order of the decreasing lists.
            if (i > 0) {
                EXPECT_LT(out[i - 1], l);
            }
        }
    }
}

TEST(GenerateCombination, ImpossibleSizesGiveNothing) {
    // The output starts with one list, so a call that returned early without clearing it would
    // fail. Choosing 0 of 3 gives no lists at all, not one empty list.
    for (auto mk : {std::pair<int, int>{3, 0}, {3, 4}, {0, 0}, {-1, 2}, {4, -1}}) {
        Lists out{{1}};
        CommonUtils::generateCombination(mk.first, mk.second, out);
        EXPECT_TRUE(out.empty()) << mk.first << "," << mk.second;
    }
}

TEST(StrToCharUtf8, SplitsIntoCharactersOrGrowingPrefixes) {
    struct Case {
        const char* text;
        bool prefix;
        Strings expected;
    };
    // Each of these Chinese characters takes three bytes in UTF-8, so "a中b" is five bytes but
    // three entries. With prefixes, entry i holds the text up to and including character i, and
    // the last entry is the whole text.
    const Case cases[] = {
        {"你好吗", false, {"你", "好", "吗"}},
        {"你好吗", true, {"你", "你好", "你好吗"}},
        {"a中b", false, {"a", "中", "b"}},
        {"ab", true, {"a", "ab"}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        Strings out;
        CommonUtils::str_to_char_utf8(c.text, out, c.prefix);
        EXPECT_EQ(out, c.expected) << c.text << (c.prefix ? " with prefixes" : "");
    }
}

TEST(StrToCharUtf8, AppendsAndIgnoresNull) {
    // Unlike generateCombination, this function keeps what the vector already holds, so a caller
    // reusing one must clear it first.
    Strings out{"keep"};
    CommonUtils::str_to_char_utf8(nullptr, out, false);
    CommonUtils::str_to_char_utf8("xy", out, false);
    EXPECT_EQ(out, Strings({"keep", "x", "y"}));
}

class SpriteHelpersTest : public widgettest::WidgetTest {};

TEST_F(SpriteHelpersTest, KnownFramesAndPictureFilesAreFound) {
    SpriteFrame* f = CommonUtils::loadSpriteFrame("huo_d_zhu_xing_3.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getName(), "huo_d_zhu_xing_3.png");
    // A picture file of that name stands in for a frame.
    SpriteFrame* file = CommonUtils::loadSpriteFrame("radio_normal.png");
    EXPECT_EQ(file->getRect(), Rect(0, 0, 60, 40));
    EXPECT_NE(file->getTexture(), CommonUtils::getWhiteTexture());
    // A frame name also works here and yields the texture that the frame lies on.
    EXPECT_EQ(CommonUtils::loadTexture("huo_d_zhu_xing_3.png"), f->getTexture());
    EXPECT_EQ(CommonUtils::loadSprite("huo_d_zhu_xing_3.png")->getFrameName(), "huo_d_zhu_xing_3.png");
}

TEST_F(SpriteHelpersTest, MissingFramesFallBackToOneWhiteTextureAndLogTheCache) {
    // Must exist before the first miss to record it. Two misses are needed: by the second, the
    // white texture is in the cache, so its key turns up in the dump.
    LogCapture logs;
    SpriteFrame* a = CommonUtils::loadSpriteFrame("no_such_frame.png");
    SpriteFrame* b = CommonUtils::loadSpriteFrame("another_missing.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getRect(), Rect(0, 0, 2, 2));
    Texture2D* white = TextureCache::getInstance()->textureForKey(CommonUtils::kWhiteTextureKey);
    ASSERT_EQ(a->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    // 2 x 2 pixels of four bytes each make 16 bytes, all 0xFF: opaque white.
    EXPECT_EQ(white->getPixels(), std::vector<uint8_t>(16, 0xFF));
    EXPECT_TRUE(logs.contains("no_such_frame.png"));
    EXPECT_TRUE(logs.contains(CommonUtils::kWhiteTextureKey));  // the cache dump of the second miss

    EXPECT_NE(CommonUtils::loadSprite("missing.png"), nullptr);
    Scale9Sprite* s9 = CommonUtils::loadScale9Sprite("missing.png");
    ASSERT_NE(s9, nullptr);
    EXPECT_EQ(s9->getSpriteFrame()->getTexture(), white);
    // Textures have no white fallback, unlike frames and sprites, so callers of loadTexture must
    // handle null.
    EXPECT_EQ(CommonUtils::loadTexture("missing.png"), nullptr);
}

TEST_F(SpriteHelpersTest, RawSpritesCoverTheWholePictureAndMakeTheWhiteTexture) {
    // Shows that the white texture is absent at the start; otherwise finding it after
    // createRawSprite would prove nothing.
    ASSERT_EQ(TextureCache::getInstance()->textureForKey(CommonUtils::kWhiteTextureKey), nullptr);
    Sprite* s = CommonUtils::createRawSprite("mask_200.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(200, 200));
    EXPECT_NE(TextureCache::getInstance()->textureForKey(CommonUtils::kWhiteTextureKey), nullptr);
    Scale9Sprite* s9 = CommonUtils::createRawScale9Sprite("radio_selected.png");
    ASSERT_NE(s9, nullptr);
    EXPECT_EQ(s9->getSpriteFrame()->getRect(), Rect(0, 0, 60, 40));
    EXPECT_EQ(CommonUtils::createRawSprite(""), nullptr);
}

TEST_F(SpriteHelpersTest, RawSpritesOfAMissingPictureAreNone) {
    // The raw variants return null where loadSprite and loadScale9Sprite would fall back to white.
    EXPECT_EQ(CommonUtils::createRawSprite("no_such_picture.png"), nullptr);
    EXPECT_EQ(CommonUtils::createRawScale9Sprite("no_such_picture.png"), nullptr);
    // Only a loaded picture makes the white texture.
    EXPECT_EQ(TextureCache::getInstance()->textureForKey(CommonUtils::kWhiteTextureKey), nullptr);
}

// Takes the members the test builder file names.
class PanelOwner : public Ref, public BuilderMemberAssigner {
public:
    // Returns true only for the two names it stores. The pointers are kept without a reference, so
    // they are good only while the loaded tree is alive.
    bool onAssignBuilderMember(const std::string& name, Node* node) override {
        if (name == "m_panel")
            panel = node;
        else if (name == "m_badge")
            badge = node;
        else
            return false;
        return true;
    }
    Node* panel = nullptr;
    Node* badge = nullptr;
};

TEST_F(SpriteHelpersTest, BuilderFilesLoadUnderCcbiWithOwnerAndWindowSize) {
    // The RefPtr adds its own reference to the one that came with new, and release() drops the
    // latter, leaving the RefPtr as sole owner. Releasing before the RefPtr held the object would
    // destroy it.
    RefPtr<PanelOwner> owner(new PanelOwner());
    owner->release();
    Node* parent = Node::create();
    scene_->addChild(parent);
    Node* root = CommonUtils::loadBuilderFile("widget_panel", parent, owner.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), parent);
    // The file gives the name m_panel to its root node, so the owner receives the same node that
    // the call returns.
    EXPECT_EQ(owner->panel, root);
    ASSERT_NE(owner->badge, nullptr);
    EXPECT_EQ(owner->badge->getPosition(), Vec2(10, 20));
    // The expected size is worked out from the current window, half of it each way, so the test
    // does not depend on a fixed resolution.
    Size win = director()->getWinSize();
    EXPECT_EQ(root->getContentSize(), Size(win.width / 2, win.height / 2));

    // Without a parent the root is only returned.
    Node* alone = CommonUtils::loadBuilderFile("widget_panel", nullptr, nullptr);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getParent(), nullptr);

    EXPECT_EQ(CommonUtils::loadBuilderFile("no_such_layout", parent, owner.get()), nullptr);
    // Still only the first root: neither the load without a parent nor the failed one added a
    // child.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(SpriteHelpersTest, XmlDocumentsKeepEntitiesAndWhiteSpace) {
    auto doc = CommonUtils::getXML("widgets_table");
    ASSERT_NE(doc, nullptr);
    // The element belongs to doc, so doc must outlive each use of row.
    const tinyxml2::XMLElement* row = doc->RootElement()->FirstChildElement("row");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Attribute("key"), "a & b");
    // Leading, doubled and trailing blanks must all survive; a parser setting that collapses white
    // space would fail here.
    EXPECT_STREQ(row->Attribute("text"), "  two  spaces  ");
    // A malformed document and a missing one both give null, so a caller cannot tell them apart by
    // the result.
    EXPECT_EQ(CommonUtils::getXML("widgets_broken"), nullptr);
    EXPECT_EQ(CommonUtils::getXML("no_such_table"), nullptr);
}

TEST_F(SpriteHelpersTest, UpdatePathIsUnderTheWritablePath) {
    // The path ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(CommonUtils::getUpdatePath(), writableDir_ + "Update/");
}

}  // namespace
