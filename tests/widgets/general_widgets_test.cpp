// The general's figure, the skill icon and its tooltip text, and the tall
// general cards: which post and rarity they show for a general owned or not,
// and their star rows.
#include <string>
#include <vector>

#include "SampleWidgets.h"
#include "support/CaseNames.h"
#include "model/Backpack.h"
#include "model/GeneralInfoManager.h"
#include "model/GeneralLevel.h"
#include "newBattle/BattleSKPlayerSprite.h"
#include "widgets/BigPortraits.h"
#include "widgets/GeneralAvatar.h"
#include "widgets/HoverFrame.h"
#include "base/Singleton.h"

namespace {

using engine::Node;
using engine::Sprite;
using engine::Vec2;

using namespace widgettest;

// ---- skill tooltip text ----

struct TipsCase {
    const char* name;
    // A label and a value per level, separated by the last space.
    const char* upInfo;
    // The stored level, counted from 0. The text names the level after it, so 2 gives LV3.
    int level;
    const char* expected;
};

class SkillTipsTest : public ::testing::TestWithParam<TipsCase> {};

TEST_P(SkillTipsTest, LevelUpTextSplitsAtItsLastSpaceAndScalesItsValue) {
    // The value is multiplied by the stored level and keeps its percent sign: 5% at level 2 gives
    // +10%, announced as LV3.
    EXPECT_EQ(SkillAvatar::tipsText("D", GetParam().upInfo, GetParam().level), GetParam().expected);
}

// Level 0 multiplies the value away and still prints +0%. In SixSignificantDigits, 0.1 x 3 must
// read 0.3 without a tail of rounding digits. Without a space the whole text serves as label and
// as value, and "gain" read as a number is 0.
INSTANTIATE_TEST_SUITE_P(UpTexts, SkillTipsTest,
                         ::testing::Values(TipsCase{"PercentAtLevel2", "伤害 5%", 2, "D\nLV3: 伤害 +10%"},
                                           TipsCase{"FirstLevelGivesNothing", "伤害 5%", 0, "D\nLV1: 伤害 +0%"},
                                           TipsCase{"PlainDecimal", "攻击 2.5", 3, "D\nLV4: 攻击 +7.5"},
                                           TipsCase{"LastSpaceSplits", "Damage up 3%", 1, "D\nLV2: Damage up +3%"},
                                           TipsCase{"SixSignificantDigits", "x 0.1", 3, "D\nLV4: x +0.3"},
                                           TipsCase{"NoSpaceUsesTheWholeTextTwice", "gain", 2, "D\nLV3: gain +0"}),
                         testsupport::caseNames(&TipsCase::name));

TEST(SkillTipsLogTest, TextWithoutSpaceIsLogged) {
    // The capture has to exist before the call, or the message would be gone by the time it is
    // looked for.
    engine::LogCapture log;
    SkillAvatar::tipsText("D", "gain", 1);
    EXPECT_TRUE(log.contains("@@ DEBUG: Cannot find space in gain."));
}

// ---- skill icon ----

class SkillAvatarTest : public widgettest::SampleWidgetTest {
protected:
    void SetUp() override {
        SampleWidgetTest::SetUp();
        own(110001, 5, 0, 2);
        // Skill 0 at level 2, skill 1 at level 0.
        GeneralLevel::Self()->setGeneralSkilllv("110001,2,10,0,0,0,0,0,0");
    }
};

TEST_F(SkillAvatarTest, LevelComesFromTheProgressAndFollowsItsOwnSkillOnly) {
    SkillAvatar* first = show(SkillAvatar::create(110001, 0, -10), 300, 300);
    SkillAvatar* second = show(SkillAvatar::create(110001, 1, -10), 500, 300);
    // The progress holds 2 for this skill and the label shows one more.
    EXPECT_EQ(first->getLevelLabel()->getString(), "Lv3");
    // The value per level is 2%, so the stored level 2 gives +4%. Further down, the displayed
    // level 7 stands for a stored 6 and gives +12%.
    EXPECT_EQ(first->getTipsText(), "破军：造成10%额外伤害\nLV3: 伤害 +4%");
    EXPECT_EQ(second->getLevelLabel()->getString(), "Lv1");
    // Changes the stored level to 4 without telling the icons. They show it only after
    // updateSkillInfo.
    GeneralLevel::Self()->UpdateGeneralSkill(110001, 0, 4, 0);
    first->updateSkillInfo(0);
    // The second icon is told about skill 0, which is not its own, and has to keep Lv1.
    second->updateSkillInfo(0);
    EXPECT_EQ(first->getLevelLabel()->getString(), "Lv5");
    EXPECT_EQ(first->getDisplayedLevel(), 5);
    EXPECT_EQ(second->getLevelLabel()->getString(), "Lv1");
    // setLevel takes the displayed level, not the stored one: 7 is shown as Lv7 and not as Lv8.
    first->setLevel(7);
    EXPECT_EQ(first->getLevelLabel()->getString(), "Lv7");
    EXPECT_EQ(first->getTipsText(), "破军：造成10%额外伤害\nLV7: 伤害 +12%");
    // After setLevel(7) the icon shows a level the progress does not have. This call returns it to
    // the stored 4, displayed as 5.
    first->setTipsText(-1);
    EXPECT_EQ(first->getDisplayedLevel(), 5) << "-1 is the current level";
}

TEST_F(SkillAvatarTest, PressShowsTheSkillTooltipAtTheIndexRowUntilTheRelease) {
    struct Case {
        int index;
        // Expected position of the tooltip's content. Indexes 0 and 1 lie 190 below their row, 500
        // - 190 = 310 and 380 - 190 = 190, and index 2 gives the row's own 260.
        Vec2 box;
    };
    // Indexes 0 and 1 open below the point (552, 500 - 120 i), others above it.
    const Case cases[] = {{0, Vec2(552, 310)}, {1, Vec2(552, 190)}, {2, Vec2(552, 260)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        SkillAvatar* icon = show(SkillAvatar::create(110001, c.index, -10), 300, 300);
        // The touch is 400 points to the right of the icon, so a tooltip here would mean that the
        // icon claims touches outside itself.
        began(700, 300);
        EXPECT_FALSE(SkillFrame::getInstence()->isOpen()) << "outside the frame";
        ended(700, 300);
        began(300, 300);
        ASSERT_TRUE(SkillFrame::getInstence()->isOpen());
        EXPECT_EQ(SkillFrame::getInstence()->getContent()->getPosition(), c.box);
        // The first text in the tooltip is expected to be the skill's name.
        EXPECT_EQ(texts(SkillFrame::getInstence())[0], icon->getSkillName());
        ended(900, 100);
        EXPECT_FALSE(SkillFrame::getInstence()->isOpen()) << "closed wherever the touch ends";
        // The next round puts its icon in the same place, so the old one must go or it could
        // answer the touch too.
        icon->removeFromParent();
    }
}

TEST_F(SkillAvatarTest, IconTakenAwayWhileHeldTakesItsTooltipWithIt) {
    // The test holds a reference because the icon is still questioned after it has left the scene.
    engine::RefPtr<SkillAvatar> icon(show(SkillAvatar::create(110001, 0, -10)));
    began(568, 320);
    ASSERT_TRUE(SkillFrame::getInstence()->isOpen());
    icon->removeFromParent();
    // The release will no longer reach the icon, so leaving the scene has to close the tooltip.
    // Otherwise it would stay open with nothing left to close it.
    EXPECT_FALSE(SkillFrame::getInstence()->isOpen());
    EXPECT_FALSE(icon->isRunning());
    ended(568, 320);
}

TEST_F(SkillAvatarTest, GreyLookAndTouchAreaPriority) {
    SkillAvatar* icon = show(SkillAvatar::create(110001, 0, -10));
    icon->setGray(true);
    EXPECT_TRUE(icon->getIcon()->isGreyed());
    // Greying changes the picture alone. The frame keeps its colours.
    EXPECT_FALSE(icon->getFrame()->isGreyed());
    icon->setGray(false);
    EXPECT_FALSE(icon->getIcon()->isGreyed());
    icon->setPriority(-33);
    // Touches are taken by a separate touch area, so the icon has to hand its priority on.
    EXPECT_EQ(icon->getTouchArea()->getPriority(), -33);
    // The area is as large as the icon's picture, so a picture of another size changes what can be
    // pressed.
    EXPECT_EQ(icon->getTouchArea()->getTouchSize(), icon->getIcon()->getContentSize());
}

TEST_F(SkillAvatarTest, SkillIndexWithoutASkillShowsAStandIn) {
    SkillAvatar* icon = show(SkillAvatar::create(110001, 7, -10));
    // The icon still gets a sprite, 2 x 2 in size, so code that reads getIcon has something to
    // work with. The missing row is reported in the log once.
    EXPECT_EQ(icon->getIcon()->getContentSize(), engine::Size(2, 2));
    EXPECT_EQ(log_.count("has no skill row at index 7"), 1u);
}

// ---- general figure ----

class GeneralFigureTest : public widgettest::SampleWidgetTest {};

TEST_F(GeneralFigureTest, FloatingTextsRiseOneFifthOfASecondApartAndFade) {
    CGeneralAvatar* figure = show(CGeneralAvatar::create(110001));
    figure->textAnimate({"+10", "+20", "+30"});
    // The labels come back in the order of the texts, and the checks below rely on it. The
    // pointers stay usable because the figure keeps its labels.
    std::vector<engine::LabelTTF*> labels = engine::findAllOfType<engine::LabelTTF>(figure);
    ASSERT_EQ(labels.size(), 3u);
    for (auto* l : labels) {
        // The labels exist from the start but are transparent until their turn comes.
        EXPECT_EQ(l->getOpacity(), 0);
        EXPECT_EQ(l->getPosition(), Vec2(0, 10));
        EXPECT_EQ(l->getColor(), engine::Color3B(47, 216, 73));
    }
    // At 0.3 s the first text has been running since 0 s and the second since 0.2 s, while the
    // third waits until 0.4 s.
    pumpFor(0.3f, 0.01f);
    EXPECT_EQ(labels[0]->getOpacity(), 255);
    EXPECT_GT(labels[0]->getPositionY(), 10);
    EXPECT_EQ(labels[1]->getOpacity(), 255) << "started at 0.2 s";
    EXPECT_EQ(labels[2]->getOpacity(), 0) << "starts at 0.4 s";
    EXPECT_EQ(labels[2]->getPositionY(), 10);
    // Just short of 1.0 s, so the first label must still be faintly visible. The next step goes
    // just past it.
    pumpFor(0.68f, 0.01f);  // 0.98 s
    EXPECT_GT(labels[0]->getOpacity(), 0);
    pumpFor(0.04f, 0.01f);  // 1.02 s
    EXPECT_EQ(labels[0]->getOpacity(), 0) << "faded out by 1.0 s";
    EXPECT_GT(labels[2]->getOpacity(), 0);
    // The third text starts at 0.4 s and takes 1.0 s, so the last one is transparent at 1.4 s.
    pumpFor(0.4f, 0.01f);  // 1.42 s
    for (auto* l : labels) {
        EXPECT_EQ(l->getOpacity(), 0);
        EXPECT_EQ(l->getParent(), figure) << "kept as transparent children";
    }
    // A rise of 130 from the starting height of 10, kept after the fade.
    EXPECT_FLOAT_EQ(labels[0]->getPositionY(), 140);
}

TEST_F(GeneralFigureTest, FrameAnimationsPlayTheirFramesRemoveThemselvesAndRunTheAction) {
    CGeneralAvatar* figure = show(CGeneralAvatar::create(110001));
    int done = 0;
    figure->animateRarityUP(engine::CallFunc::create([&] { ++done; }));
    // The first frame is on the figure as soon as the call returns, before a frame of time has
    // passed.
    Sprite* rarity = spriteOf(figure, "shengxing_0.png");
    ASSERT_NE(rarity, nullptr);
    EXPECT_EQ(rarity->getPosition(), Vec2(-12, -18));
    EXPECT_EQ(rarity->getAnchorPoint(), Vec2(0.5f, 0));
    // The animation lasts 14 x 0.04 = 0.56 s. It is checked at 0.5 s and at 0.6 s, so the action
    // has to run near the end and not at some earlier frame.
    pumpFor(0.5f, 0.01f);
    EXPECT_EQ(done, 0) << "14 frames of 0.04 s";
    pumpFor(0.1f, 0.01f);
    EXPECT_EQ(done, 1);
    // The sprite must remove itself and not stay behind on its last picture.
    EXPECT_EQ(spritesOf(figure, "shengxing_13.png").size(), 0u);

    figure->animateLevelUP();
    ASSERT_NE(spriteOf(figure, "shengji_0.png"), nullptr);
    // The battle figure in the portrait keeps its shadow sprite.
    const size_t shadow = spritesOf(figure, "di_ying_1.png").size();
    pumpFor(1.1f, 0.01f);
    // Sprites are counted by type because the picture changes from frame to frame. At 1.1 s the
    // animation, 14 x 0.08 = 1.12 s long, still adds one to the shadow sprite.
    EXPECT_EQ(engine::findAllOfType<Sprite>(figure).size(), shadow + 1) << "14 frames of 0.08 s";
    pumpFor(0.05f, 0.01f);
    // Past 1.12 s, with nothing but the figure's shadow left.
    EXPECT_EQ(engine::findAllOfType<Sprite>(figure).size(), shadow);
}

TEST_F(GeneralFigureTest, FrameAnimationWithFewerFramesPlaysThoseAndAMissingOneRunsTheActionAtOnce) {
    // Makes the test's own animation pictures available by name, among them the short set used
    // below.
    engine::FileUtils::getInstance()->addSearchPath(std::string(HOLLIN_TEST_DATA_DIR) + "/widgets/animation/", true);
    CGeneralAvatar* figure = show(CGeneralAvatar::create(110001));
    int done = 0;
    figure->playFrameAnimation("few", 0.1f, engine::CallFunc::create([&] { ++done; }));
    // Three frames take 0.3 s, so the action is still due at 0.25 s and has run by 0.35 s. The
    // length follows the frames found, not a fixed count of 14.
    pumpFor(0.25f, 0.01f);
    EXPECT_EQ(done, 0);
    pumpFor(0.1f, 0.01f);
    EXPECT_EQ(done, 1) << "three frames of 0.1 s";
    figure->playFrameAnimation("none_such", 0.1f, engine::CallFunc::create([&] { ++done; }));
    // No frames are pumped in between, so the action ran inside the call. A caller waiting for it
    // is not left hanging when the pictures are missing.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(log_.count("no frames of the animation none_such"), 1u);
}

TEST_F(GeneralFigureTest, GeneralWithoutASkeletonGivesAnEmptyFigure) {
    // Replaces the lookup for skeleton files with one that finds none. It has to be in place
    // before the figure is created.
    BattleSKPlayerSprite::skeletonFiles() = [](int, std::string&, std::string&) { return false; };
    CGeneralAvatar* figure = show(CGeneralAvatar::create(110001));
    EXPECT_EQ(figure->getPlayerSelf(), nullptr);
    // Must cope with the missing player figure, which the line above has shown to be null.
    figure->animateChange();
    EXPECT_EQ(log_.count("general 110001 has no figure"), 1u);
    EXPECT_TRUE(log_.contains("@@ DEBUG - CGA - Init 1"));
    EXPECT_TRUE(log_.contains("@@ DEBUG - CGA - Init 2"));
    EXPECT_FALSE(figure->isTouchEnabled()) << "the figure never takes touches";
}

// ---- tall general cards ----

class GeneralCardTest : public widgettest::SampleWidgetTest {};

TEST_F(GeneralCardTest, BigPortraitPostAndRarityFollowItsFlagsAndOwnership) {
    struct Case {
        // Passed to SCOPED_TRACE, so a failure deep in the loop names its row.
        const char* what;
        bool owned, withStars, asTop;
        // The number in the frame's name is the post: 11 for the top look, 4 for the player's own
        // and 0 otherwise.
        std::string frame;
        size_t stars;
    };
    // The sample general 110002: table rarity 2. Owned at post 4 and rarity 5.
    const Case cases[] = {
        {"on top without stars", true, false, true, "xiang_xi_kuang_11.png", 0},
        {"on top with stars", true, true, true, "xiang_xi_kuang_11.png", 5},
        {"with stars: post 0 and the table rarity", true, true, false, "xiang_xi_kuang_0.png", 2},
        {"owned: the player's post", true, false, false, "xiang_xi_kuang_4.png", 0},
        {"not owned", false, false, false, "xiang_xi_kuang_0.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous row owned. Without it the last row would still find the general
        // in the player's possession and show post 4.
        hollin::SingletonRegistry::reset({hollin::ResetOrder::Backpack, hollin::ResetOrder::GeneralLevel});
        if (c.owned) own(110002, 8, 4, 5);
        GeneralImageBig* portrait = show(GeneralImageBig::create(110002, c.withStars, c.asTop));
        EXPECT_EQ(portrait->getFrame()->getFrameName(), c.frame);
        // The column is empty unless the portrait was created with stars. On top it shows the
        // owned rarity 5, and otherwise the table rarity 2.
        EXPECT_EQ(portrait->getStarColumn()->getChildrenCount(), c.stars);
        EXPECT_NE(spriteOf(portrait, "text_guo_jia_shu_da.png"), nullptr) << "nation 2";
        // Takes the portrait off the scene so the rounds do not pile up.
        portrait->removeFromParent();
    }
}

TEST_F(GeneralCardTest, BigPortraitStarsGrowUpwardsAndAFadeRemovesItLater) {
    GeneralImageBig* portrait = show(GeneralImageBig::create(110001, false, false));
    portrait->setStar(3);
    std::vector<float> ys;
    for (Node* star : portrait->getStarColumn()->getChildren()) ys.push_back(star->getPositionY());
    // The first star sits at the bottom and the others follow 26 apart, upwards.
    EXPECT_EQ(ys, (std::vector<float>{0, 26, 52}));
    portrait->fadeOutAndRemove(0.5f);
    // Shortly before the 0.5 s are over the portrait must still be there, fully opaque. It
    // disappears at once afterwards and does not fade.
    pumpFor(0.45f, 0.01f);
    EXPECT_EQ(portrait->getParent(), scene_);
    EXPECT_EQ(portrait->getFrame()->getOpacity(), 255) << "a plain layer does not fade";
    pumpFor(0.1f, 0.01f);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(GeneralCardTest, NationGlyphsOfTheFourSuitsOnly) {
    // Nations without a picture give an empty name instead of a file that does not exist, so a
    // caller has to check before building a sprite.
    const std::pair<int, std::string> cases[] = {{1, "text_guo_jia_wei_da.png"},
                                                 {2, "text_guo_jia_shu_da.png"},
                                                 {3, "text_guo_jia_wu_da.png"},
                                                 {7, "text_guo_jia_xiong_da.png"},
                                                 {4, ""},
                                                 {0, ""}};
    for (const auto& [nation, glyph] : cases) EXPECT_EQ(bigportraits::nationGlyph(nation), glyph) << nation;
}

TEST_F(GeneralCardTest, LegionCardFrameStarsAndCornerFollowOwnershipGreyAndCollection) {
    struct Case {
        const char* what;
        // Greying and the collection view are choices of the caller, while ownership comes from
        // the player's data.
        bool owned, greyed, collection;
        std::string frame;
        size_t stars;
        std::string corner;  // the picture at (-25, -87) drawn last
        bool grey;
    };
    // The sample general 110002: table rarity 2, nation 2, troop type 12. Owned at post 4, rarity 5.
    const Case cases[] = {
        {"not owned", false, false, false, "jun_tuan_kuang_0.png", 2, "troop_type_12.png", false},
        {"owned", true, false, false, "jun_tuan_kuang_4.png", 5, "troop_type_12.png", false},
        {"owned in the collection", true, false, true, "jun_tuan_kuang_0.png", 2, "text_guo_jia_shu_da.png", false},
        {"greyed", true, true, false, "jun_tuan_kuang_0.png", 5, "troop_type_12.png", true},
    };
    // The rows show that post and rarity do not follow the same rule. The collection view falls
    // back to frame 0 and the table's two stars even for an owned general, whereas a greyed card
    // loses its post but keeps the five stars.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The general information is reset along with the possessions, so that each row starts
        // without data left by the previous one.
        hollin::SingletonRegistry::reset(
            {hollin::ResetOrder::Backpack, hollin::ResetOrder::GeneralLevel, hollin::ResetOrder::GeneralInfoManager});
        if (c.owned) own(110002, 8, 4, 5);
        LegionCard* card = show(LegionCard::create(110002, 0, nullptr, c.greyed, c.collection));
        EXPECT_EQ(card->getFrame()->getFrameName(), c.frame);
        // The frame stays in colour on a greyed card too. There the picture and the stars turn
        // grey.
        EXPECT_FALSE(card->getFrame()->isGreyed());
        std::vector<Sprite*> stars = spritesOf(card, LegionCard::kStar);
        EXPECT_EQ(stars.size(), c.stars);
        for (Sprite* s : stars) EXPECT_EQ(s->isGreyed(), c.grey);
        Sprite* corner = spriteOf(card, c.corner);
        // Stops here when the picture is missing, since the next lines use the pointer.
        ASSERT_NE(corner, nullptr);
        // The troop type and the nation glyph share this corner. The collection shows the nation,
        // the other views the troop type.
        EXPECT_EQ(corner->getPosition(), Vec2(-25, -87));
        EXPECT_EQ(corner->getZOrder(), 10);
        EXPECT_EQ(spriteOf(card, "110002_choose.png")->isGreyed(), c.grey);
        card->removeFromParent();
    }
}

}  // namespace
