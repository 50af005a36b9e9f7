// Skill, strategy, buff, figure, progress, arena reward, exchange, VIP and
// pay item tables.
#include <vector>

#include "TablesFixture.h"
#include "base/Singleton.h"

namespace {

// Each test here begins after the base SetUp has run and the "skills" fixture set is chosen. A
// test that needs another language picks it in its own body, before it looks up a row.
class SkillTablesTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFixtures("skills");
    }
};

TEST_F(SkillTablesTest, SkillAndStrategyRows) {
    const CSkillInfo* skill = GameData::SkillData()->getElementByID(3001);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->getName(), "破军");
    EXPECT_EQ(skill->getIcon(), "skill_3001");
    EXPECT_EQ(skill->getUpInfo(), "伤害 5%");

    const CStrategy* fire = CStrategyData::Self()->getElementByID(151001);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getPanelType(), 2);
    EXPECT_EQ(fire->getEffectType(), 5);
    EXPECT_EQ(fire->getSelectedCountMax(), 3);
    EXPECT_EQ(fire->getBanPlayerSelected(), 1);
    EXPECT_EQ(fire->getValue(), "300");
    EXPECT_EQ(fire->getTitle(), "火攻\n伤害");
    EXPECT_EQ(fire->getTip(), "第一行\n第二行\n第三行");
    EXPECT_FLOAT_EQ(fire->getMultiplyFix(), 1.5f);
    const CStrategy* odd = CStrategyData::Self()->getElementByID(151002);
    // The literal stands for three characters: one backslash, then two line breaks. The backslash
    // has to come through as plain text.
    EXPECT_EQ(odd->getTip(), "\\\n\n") << "each sequence replaced once, scanning on after it";
    EXPECT_FLOAT_EQ(odd->getMultiplyFix(), 0.f);
    EXPECT_EQ(CStrategyData::Self()->getElementByID(1), nullptr);
}

TEST_F(SkillTablesTest, SkillNamesFollowTheLanguage) {
    useLanguage("en", "skills");
    EXPECT_EQ(GameData::SkillData()->getElementByID(3001)->getName(), "Breaker");
    // The fallback works per field, not per row: the same row gives its English name and still its
    // base-language info.
    EXPECT_EQ(GameData::SkillData()->getElementByID(3001)->getInfo(), "说明") << "no English info";
}

TEST_F(SkillTablesTest, FigureOffsetsNeedExactlyTwoNumbers) {
    struct Case {
        int id;
        std::pair<int, int> position;
        std::pair<float, float> scale;
    };
    // A field that does not hold two numbers falls back to offset 0,0 or scale 1,1. Row 4 shows
    // that the two are judged apart: it keeps its offset 7,9 while its scale is the default.
    const Case cases[] = {
        {1, {12, -30}, {1.2f, 0.8f}}, {2, {0, 0}, {1.f, 1.f}}, {3, {0, 0}, {1.f, 1.f}},
        {4, {7, 9}, {1.f, 1.f}},      {5, {0, 0}, {1.f, 1.f}},  // no such row: checked below
    };
    CCharacterAnimationData* figures = CCharacterAnimationData::Self();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const AnimationFrameData* row = figures->getElementByID(c.id);
        // Id 5 has to leave the loop body here, because the ASSERT_NE below would end the whole
        // test on a null row.
        if (c.id == 5) {
            EXPECT_EQ(row, nullptr);
            continue;
        }
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->getPositionFix(), c.position);
        EXPECT_FLOAT_EQ(row->getScaleFix().first, c.scale.first);
        EXPECT_FLOAT_EQ(row->getScaleFix().second, c.scale.second);
        EXPECT_FLOAT_EQ(row->getAtkSpeed_1(), 0.f);
    }
    EXPECT_EQ(figures->getElementByID(1)->getAvatarName(), "wujiang");
    EXPECT_FLOAT_EQ(figures->getElementByID(1)->getMoveSpeed(), 1.25f);
}

// Uses the plain base fixture and writes its own file, since the content has to change between two
// loads.
TEST_F(TablesTest, BuffTableIsReadAgainAfterItsReset) {
    writeFixture("buff_config.xml",
                 "<root><row buff_id=\"30008\" bufftype=\"30008\" team=\"1\" turn=\"2\" turntype=\"1\" "
                 "buffTipsType=\"3\" buffvalue=\"12\"/></root>");
    const BufferData* first = BufferConfig::Self()->getElementByID(30008);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->bufftype, 30008);
    EXPECT_EQ(first->team, 1);
    EXPECT_EQ(first->turn, 2);
    EXPECT_EQ(first->turntype, 1);
    EXPECT_EQ(first->buffTipsType, 3);
    EXPECT_EQ(first->buffvalue, "12");
    // This row leaves out team, which the first one set to 1. The 0 expected at the end therefore
    // shows that nothing of the first load is carried over.
    writeFixture("buff_config.xml", "<root><row buff_id=\"30008\" buffvalue=\"7\"/></root>");
    engine::FileUtils::getInstance()->purgeCachedEntries();
    // The order matters: write the new file, purge the file cache, reset the singleton, and only
    // then call Self(), which reads the table anew. The old row pointer is not used past this
    // point; the row is looked up again.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::BufferConfig});
    const BufferData* second = BufferConfig::Self()->getElementByID(30008);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->buffvalue, "7");
    EXPECT_EQ(second->team, 0);
}

class ProgressTablesTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFixtures("progress");
    }
};

TEST_F(ProgressTablesTest, AccountLevelsAscending) {
    CAccountLevelUpExpData* levels = GameData::LevelUpExpData();
    EXPECT_EQ(levels->getElementByID(3)->getLevelUpExp(), 400);
    EXPECT_EQ(levels->getElementByID(4), nullptr);
    std::vector<int> ids;
    // The ids come out in ascending order, which the comparison with 2, 3 depends on.
    levels->getAllUnlockData(ids);
    EXPECT_EQ(ids, (std::vector<int>{2, 3}));
}

TEST_F(ProgressTablesTest, ArenaRewardListsReplaceTheCallersItems) {
    const CPVPRankReward* ten = GameData::PVPRankRewardData()->getElementByID(10);
    ASSERT_NE(ten, nullptr);
    EXPECT_EQ(ten->getRank(), 10);
    EXPECT_EQ(ten->getRewardInfo(), "81,20#10,5000");
    // Three default items go in on purpose. The text "81,20#10,5000" splits at # into two entries
    // and at the comma into id and count, so a result of two shows that the old three were dropped
    // rather than added to.
    std::vector<_ItemInfo> items(3);
    ten->getRewardItemList(items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].itemId, 81);
    EXPECT_EQ(items[0].count, 20);
    EXPECT_EQ(items[1].itemId, 10);
    EXPECT_EQ(items[1].count, 5000);
    // The text carries only id and count, so time and isNew have to be at their neutral values.
    EXPECT_EQ(items[1].time, 0);
    EXPECT_FALSE(items[1].isNew);
    // The vector still holds the two items from above, so this call tests replacement a second
    // time.
    GameData::PVPRankRewardData()->getElementByID(1)->getRewardItemList(items);
    ASSERT_EQ(items.size(), 1u) << "entries without both numbers are skipped";
    EXPECT_EQ(items[0].itemId, 5);

    // One item is left over from the previous call. Even a text without rewards has to clear it,
    // or a caller would show the reward of another row.
    GameData::PVPPointRewardData()->getElementByID(10)->getRewardItemList(items);
    EXPECT_TRUE(items.empty()) << "\"0\" is no reward";
    // The vector goes in already holding 1, and the result must still list each id once, in
    // ascending order.
    std::vector<int> points = {1};
    GameData::PVPPointRewardData()->getAllIDData(points);
    EXPECT_EQ(points, (std::vector<int>{1, 10, 50}));
    EXPECT_EQ(GameData::PVPPointRewardData()->getElementByID(50)->getPoint(), 50);
}

TEST_F(ProgressTablesTest, ExchangeRecipesByIdTeamAndTroop) {
    CExchangeData* recipes = GameData::ExchangeData();
    const ExchangeData* one = recipes->getElementByID(1);
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->materials.size(), 2u);
    EXPECT_EQ(one->materials[0].itemId, 501);
    EXPECT_EQ(one->materials[0].count, 3);
    EXPECT_EQ(one->materials[1].itemId, 502);
    EXPECT_EQ(one->materials[1].count, 1);
    // The two lists are indexed differently. items keeps its fixed slots, with 0,0 for an unused
    // one, while materials holds just the used slots. Here slot 0 is empty, so items[1] and
    // materials[0] are both item 501.
    EXPECT_EQ(one->items[0].itemId, 0);
    EXPECT_EQ(one->items[0].count, 0);
    EXPECT_EQ(one->items[1].itemId, 501);
    EXPECT_EQ(one->get_item, 130002);

    ASSERT_NE(recipes->getElementByID(7), nullptr);
    EXPECT_EQ(recipes->getElementByID(7)->team, 1) << "team 1 is searched before team 3";
    EXPECT_EQ(recipes->getElementByID(9), nullptr) << "team 10 is not searched by id";

    // The troop lookup matches on the first item slot of team 10 recipes alone. That makes recipe
    // 10 reachable here, although the id search passes over its team.
    ASSERT_NE(recipes->getElementByTroopID(120001), nullptr);
    EXPECT_EQ(recipes->getElementByTroopID(120001)->exchange_id, 10);
    EXPECT_EQ(recipes->getElementByTroopID(120002), nullptr) << "only item1 counts";
    EXPECT_EQ(recipes->getElementByTroopID(120003), nullptr) << "only team 10 counts";

    // A single number, an empty text and extra numbers.
    const ExchangeData* odd = recipes->getElementByID(11);
    ASSERT_NE(odd, nullptr);
    // Slots that do not give an id and a count are left out of materials, so one usable entry
    // remains of this row.
    ASSERT_EQ(odd->materials.size(), 1u);
    EXPECT_EQ(odd->materials[0].itemId, 506);
    EXPECT_EQ(odd->materials[0].count, 2);
    EXPECT_EQ(odd->items[0].itemId, 0);

    EXPECT_EQ(recipes->getElementByTeam(10).size(), 2u);
    // A team without recipes gives an empty list, so callers can loop over the result without a
    // check.
    EXPECT_TRUE(recipes->getElementByTeam(6).empty());
    EXPECT_EQ(recipes->getElementByTeam(3).size(), 1u);
}

class VipTablesTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        useFixtures("vip");
    }
};

TEST_F(VipTablesTest, LevelRowsAndTheFirstLevelOfEachPermission) {
    CVipLevelData* vip = CVipLevelData::Self();
    const CVipLevel* one = vip->getElementByID(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getNeedPoint(), 10);
    EXPECT_EQ(one->getBuyEnergyTimes(), 2);
    EXPECT_EQ(one->getBuyCashTimes(), 5);
    EXPECT_EQ(one->getChallengeTimes(), 3);
    EXPECT_EQ(one->getBuyEventBattleTimes(), 1);
    EXPECT_EQ(one->getMaxResetEliteTimes(), 1);
    EXPECT_EQ(one->getMaxBuyArenaTimes(), 2);
    EXPECT_EQ(one->getEnergyInterval(), 4);
    EXPECT_EQ(one->getExpeditionMaxGenCount(), 1);
    EXPECT_EQ(one->getExpeditionResetCount(), 2);
    EXPECT_EQ(vip->getOpenQuestVIPLevel(), 2);
    // Level 0 is a real level, so 0 means open from the start. The value for "no level grants
    // this" is 99, as the daily permission shows below.
    EXPECT_EQ(vip->getOpenBattlePermissionLevel(), 0);
    EXPECT_EQ(vip->getOpenElitePermissionLevel(), 2);
    EXPECT_EQ(vip->getOpenDailyPermissionLevel(), 99);
    EXPECT_EQ(vip->getElementByID(16), nullptr);
    // The size is compared after the failed lookup for 16. A lookup through a map's operator[]
    // would have inserted an empty level and made it 5, and the permission scan repeated below
    // would then meet that level too.
    EXPECT_EQ(vip->size(), 4u) << "a lookup of an unknown level adds nothing";
    EXPECT_EQ(vip->getOpenQuestVIPLevel(), 2);
}

TEST_F(VipTablesTest, PayItemsByBundleAndLanguage) {
    useLanguage("en", "vip");
    CPayInfoData* pay = CPayInfoData::Self();
    // A missing bundleID reads as 0, so the row is kept and found under id 0.
    ASSERT_NE(pay->getElementByID(0), nullptr) << "a row without bundleID";
    EXPECT_EQ(pay->getElementByID(0)->getNameText(), "无编号");
    const CPayInfo* card = pay->getElementByID(1);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getNameText(), "Monthly Card");
    EXPECT_EQ(card->getPriceText(), "$4.99");
    // Name and price have English texts, the intro has none and stays in the base language. Row 2
    // below shows the same fallback for a name.
    EXPECT_EQ(card->getIntro(), "说明");
    EXPECT_EQ(card->getIntroSpecial(), "特别");
    EXPECT_EQ(card->getIconName(), "card");
    EXPECT_TRUE(card->getMonthlyCardOrNot());
    EXPECT_EQ(pay->getElementByID(2)->getNameText(), "宝石");
    EXPECT_FALSE(pay->getElementByID(2)->getMonthlyCardOrNot());
    // Both tables are dropped before the fixture set changes, so the Self() calls below load from
    // "broken". Without the reset they would still hold the rows read above.
    hollin::SingletonRegistry::reset({hollin::ResetOrder::CPayInfoData, hollin::ResetOrder::CVipLevelData});
    useFixtures("broken");
    EXPECT_EQ(CPayInfoData::Self()->size(), 0u);
    // With no levels loaded, the permission query gives the same 99 as when no level grants it.
    EXPECT_EQ(CVipLevelData::Self()->getOpenQuestVIPLevel(), 99);
}

}  // namespace
