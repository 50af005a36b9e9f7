// The event's list popups built from the texts their openers hand over: the
// merit rewards unreached first with the reached ones stamped, the ranking
// tiers' pictures by bound, the hero board's medals and numbers, and the
// factories that refuse an argument of the wrong kind.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "campaign/EventPopups.h"
#include "engine/inspect/Inspect.h"

namespace {

class EventPopupsTest : public ScreensTest {
protected:
    // The base set-up has to come first; the shell then provides the running scene that keep()
    // adds its popups to.
    void SetUp() override {
        ScreensTest::SetUp();
        startShell();
    }
    // Gives the new layer a parent, which holds it for the rest of the test, and returns it as its
    // real type. A factory that refused, or a layer of another type, comes back as null for the
    // caller to assert on.
    template <class T>
    T* keep(engine::Layer* layer) {
        if (layer) runScene()->addChild(layer);
        return dynamic_cast<T*>(layer);
    }
};

TEST_F(EventPopupsTest, MeritRewardsListTheUnreachedFirstAndStampTheReached) {
    // The arguments are the reward text and the player's merit.
    auto* popup = keep<AchievementReward>(AchievementReward::create(
        engine::Array::createWithObjects(
            {engine::String::create("100,80,1#200,80,2#300,80,3#400,80,4"), engine::Integer::create(250)}),
        -200));
    ASSERT_NE(popup, nullptr);
    // With merit 250 the unreached 300 and 400 come first, then 100 and 200, each group in the
    // order of the text.
    const int thresholds[] = {300, 400, 100, 200};
    for (int i = 0; i < 4; ++i) {
        auto* row = dynamic_cast<ItemCell*>(popup->rowAt(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->getReward().threshold, thresholds[i]);
        const bool reached = thresholds[i] <= 250;
        EXPECT_EQ(row->isReached(), reached);
        EXPECT_EQ(row->getBackground(), reached ? "bac_pai_hang_4.png" : "ren_wu_fang_kuang.png");
        // The stamp node exists on reached rows and is missing on the others, not merely hidden.
        EXPECT_EQ(engine::findByName(row, "stamp") != nullptr, reached) << thresholds[i];
    }
}

TEST_F(EventPopupsTest, RankingTiersTakeTheirPicturesByBound) {
    // Takes the plain text and no list, unlike the other two popups.
    auto* popup = keep<AchievementRanking>(
        AchievementRanking::create(engine::String::create("1^80,500#3^80,300$220001,2#10^80,200#"), -200));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->numberOfCellsInTableView(popup->getTable()), 3) << "a trailing '#' adds no tier";
    struct Shown {
        const char* background;
        const char* font;
        size_t rewards;
    };
    // The second tier holds two rewards because '$' splits "80,300" from "220001,2". Bounds 1 and
    // 3 share a number font, while 10 falls to the general one.
    const Shown shown[] = {{"bac_pai_hang_1.png", "num_huo_dong_pai_hang_01.fnt", 1},
                           {"bac_pai_hang_3.png", "num_huo_dong_pai_hang_01.fnt", 2},
                           {"bac_pai_hang_4.png", "num_zhan_gong.fnt", 1}};
    for (int i = 0; i < 3; ++i) {
        auto* row = dynamic_cast<RankingItemCell*>(popup->rowAt(i));
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->getBackground(), shown[i].background);
        auto* bound = dynamic_cast<engine::LabelBMFont*>(engine::findByName(row, "bound"));
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->getFntFile(), shown[i].font);
        EXPECT_EQ(row->getTier().rewards.size(), shown[i].rewards);
    }
}

TEST_F(EventPopupsTest, TheHeroBoardShowsMedalsForTheFirstThree) {
    // Four rows of id, name, merit, avatar, rank and level, followed by two numbers, both 0 here.
    // The separator at the end of the text must not add a fifth row.
    auto* popup = keep<HeroAchievement>(HeroAchievement::create(
        engine::Array::createWithObjects({engine::String::create("1,A,90,110001,1,9#2,B,80,110001,2,9#3,C,70,110001,3,"
                                                                 "9#4,D,60,110001,4,9#"),
                                          engine::Integer::create(0), engine::Integer::create(0)}),
        -200));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->getRows().size(), 4u);
    const char* medals[] = {"icon_first_1.png", "icon_second_2.png", "icon_third_3.png"};
    for (int i = 0; i < 2; ++i) {
        auto* row = dynamic_cast<HeroItemCell*>(popup->rowAt(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getMedal(), medals[i]);
    }
    // Rows beyond the table's height are built when scrolled to; built directly here.
    engine::RefPtr<HeroItemCell> fourth(HeroItemCell::create(popup->getRows()[3], 3));
    // Past the third rank the medal name is empty and the rank appears as a number label instead.
    EXPECT_EQ(fourth->getMedal(), "");
    auto* number = dynamic_cast<engine::LabelBMFont*>(engine::findByName(fourth.get(), "rank"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getString(), "4");
    auto* myRank = dynamic_cast<engine::LabelBMFont*>(engine::findByName(popup, "myRank"));
    ASSERT_NE(myRank, nullptr);
    EXPECT_EQ(myRank->getString(), "0") << "rank 0 is shown as 0";
}

TEST_F(EventPopupsTest, FactoriesRefuseAnArgumentThatIsNoList) {
    // The same text is fine inside a list; on its own it is the wrong kind of argument and gives
    // null.
    EXPECT_EQ(AchievementReward::create(engine::String::create("100,80,1"), -200), nullptr);
    EXPECT_EQ(HeroAchievement::create(nullptr, -200), nullptr);
    auto* empty = keep<HeroAchievement>(HeroAchievement::create(engine::Array::create(), -200));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getRows().empty()) << "an empty list gives an empty table";
    // Without an entry there is no cell, but an entry with an item that cannot be found still
    // gives one, so a single unknown item does not cost the player the row.
    EXPECT_EQ(ItemCell::create("", 0), nullptr);
    // This cell gets no parent, so the reference is what keeps it alive while its label is read.
    engine::RefPtr<ItemCell> unknown(ItemCell::create("100,999999,1", 0));
    ASSERT_NE(unknown.get(), nullptr);
    auto* name = dynamic_cast<engine::LabelTTF*>(engine::findByName(unknown.get(), "name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "") << "an unknown item shows an empty name";
}

}  // namespace
