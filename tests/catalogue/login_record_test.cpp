// The login record writer: 55 fields joined by '%', each value in its field,
// and the profile keys that name the fields.
#include <gtest/gtest.h>

#include <set>

#include "core/LoginRecord.h"
#include "base/StringHelpers.h"

namespace {

using devserver::LoginField;
using devserver::LoginRecordBuilder;

// Builds login records, splits them again at '%' and checks that each value comes back at the
// index of its LoginField. A record can be made by calls to LoginRecordBuilder::set() or by
// writeLoginRecord() from a map of profile keys, and the two ways must agree. The enum value, the
// position in the record and the profile key are therefore tied together, and a change to one has
// to be matched in the others.
std::vector<std::string> fieldsOf(const std::string& record) { return split(record, "%"); }

TEST(LoginRecord, EmptyRecordHasFiftyFiveFields) {
    std::string record = LoginRecordBuilder().build();
    // 55 fields need 54 separators between them. split() has to keep empty pieces, the last one
    // included, for the count to reach 55.
    EXPECT_EQ(record, std::string(54, '%'));
    EXPECT_EQ(fieldsOf(record).size(), 55u);
}

struct FieldCase {
    LoginField field;
    int index;
    const char* key;
    std::string value;
};

TEST(LoginRecord, ValuesLandInTheirFields) {
    const std::vector<FieldCase> cases = {
        {LoginField::Name, 0, "name", "赵云"},
        {LoginField::Experience, 2, "exp", "8589934592"},  // beyond 32 bits
        {LoginField::Inventory, 8, "inventory", "110013,1,1700000000#40001,3,0"},
        {LoginField::Legions, 10, "legions", "1,2,3,4$5,6,7,8#"},
        {LoginField::ServerNow, 13, "serverNow", "1700000000"},
        {LoginField::UserId, 14, "userId", "100001"},
        {LoginField::Generals, 16, "generals", "10001,1,0,0,0,0,0,0,0,0,0,0,1"},
        {LoginField::TutorialIds, 24, "tutorial", "1,3,5"},
        {LoginField::PurchaseFlags, 30, "packFlags", "1,0,0,1"},
        {LoginField::ArenaAttackTeam, 40, "arenaAttackTeam", "1,0#2,0#3,0#4,0#5,0"},
        {LoginField::PlayerSwitches, 47, "switches", "1,0"},
        {LoginField::SkillRecords, 50, "skills", "10001,1,0,1,0,1,0,1,0"},
        {LoginField::Cost, 54, "cost", "12"},
    };
    // The builder and the profile map are filled from the same cases, so the last check can
    // compare their records byte for byte.
    LoginRecordBuilder builder;
    std::map<std::string, std::string> profile;
    for (const auto& c : cases) {
        builder.set(c.field, c.value);
        profile[c.key] = c.value;
        EXPECT_EQ(static_cast<int>(c.field), c.index);
        EXPECT_STREQ(devserver::loginFieldKey(c.field), c.key);
    }
    auto fields = fieldsOf(builder.build());
    // The loop below indexes up to field 54, so a short record has to end the test here.
    ASSERT_EQ(fields.size(), 55u);
    for (const auto& c : cases) EXPECT_EQ(fields[c.index], c.value) << c.key;
    EXPECT_EQ(devserver::writeLoginRecord(profile), builder.build()) << "a profile writes the same record";
}

TEST(LoginRecord, SeparatorInsideAValueCannotShiftTheFields) {
    LoginRecordBuilder builder;
    // Left in, the '%' would make a 56th piece and push the level from index 1 to 2. It is dropped
    // from the value, so "50% off" is written as "50 off".
    builder.set(LoginField::Name, "50% off").set(LoginField::Level, int64_t{7});
    auto fields = fieldsOf(builder.build());
    ASSERT_EQ(fields.size(), 55u);
    EXPECT_EQ(fields[0], "50 off");
    EXPECT_EQ(fields[1], "7");
}

TEST(LoginRecord, EveryFieldHasItsOwnKey) {
    std::set<std::string> keys;
    for (int i = 0; i < devserver::kLoginRecordFieldCount; ++i) {
        auto field = static_cast<LoginField>(i);
        std::string key = devserver::loginFieldKey(field);
        // insert() gives false for a key already in the set, so two fields sharing a key fail
        // here.
        EXPECT_TRUE(keys.insert(key).second) << key;
        LoginField back;
        ASSERT_TRUE(devserver::loginFieldByKey(key, back)) << key;
        EXPECT_EQ(back, field);
    }
    LoginField unused;
    EXPECT_FALSE(devserver::loginFieldByKey("energyBuyLimit", unused)) << "server-only values stay out of the record";
    EXPECT_EQ(devserver::writeLoginRecord({{"energyBuyLimit", "3"}}), std::string(54, '%'));
}

}  // namespace
