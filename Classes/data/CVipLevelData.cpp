/*
 * Turns the attributes of VIP, pay and notice rows into objects and finds the VIP level at which a
 * permission first appears. Self() builds a table on first use; its constructor calls
 * readXmlData(), where load() runs create() for each row and files the result under getID().
 * reset() drops the table, so row pointers taken earlier must not be used afterwards.
 */
#include "data/CVipLevelData.h"

using tables::readBool;
using tables::readInt;
using tables::readLocalised;
using tables::readText;

CVipLevel* CVipLevel::create(const tables::Row& e) {
    auto* row = new CVipLevel();
    // This becomes the map key. When two rows give the same level, the later one stays and the
    // earlier is deleted.
    row->level_ = readInt(e, "viplv");
    row->needPoint_ = readInt(e, "needpoint");
    // readBool() takes exactly "true" or "false", or else a whole number where nonzero means true:
    // "2" grants the sweep, while "True" gives the fallback.
    row->sweepNormal_ = readBool(e, "N_MopUp");
    row->sweepElite_ = readBool(e, "E_MopUp");
    row->sweepDaily_ = readBool(e, "A_MopUp");
    row->buyEnergy_ = readInt(e, "BuyEn");
    row->buyCash_ = readInt(e, "BuyCash");
    row->challenge_ = readInt(e, "challenge");
    row->weekBattle_ = readInt(e, "weekbattle");
    // With the language "en", "intro_en" is tried first and "intro" only if that attribute is
    // absent; a present but empty "intro_en" wins.
    row->intro_ = readLocalised(e, "intro");
    row->explore_ = readBool(e, "explore");
    row->buyElite_ = readInt(e, "BuyElite");
    row->buyArena_ = readInt(e, "buyArena");
    row->energyInterval_ = readInt(e, "getEnTime");
    row->expeditionGenerals_ = readInt(e, "crusadeHeroCount");
    row->expeditionResets_ = readInt(e, "crusadeRefreshCount");
    return row;
}

namespace {
hollin::Singleton<CVipLevelData> gCVipLevelData{"CVipLevelData", hollin::ResetOrder::CVipLevelData};
}  // namespace

CVipLevelData* CVipLevelData::Self() { return gCVipLevelData.get(); }
void CVipLevelData::reset() { gCVipLevelData.drop(); }
void CVipLevelData::readXmlData() {
    load("t_vipinfo.xml", CVipLevel::create, [](const CVipLevel& r) { return r.getID(); });
}

int CVipLevelData::firstLevelWith(bool (CVipLevel::*flag)() const) const {
    // The map ascends by level, so the first hit is the lowest. With the flag set at 2 and 5 the
    // loop returns 2 and never looks at 3 to 5.
    for (const auto& entry : rows_)
        if ((entry.second->*flag)()) return entry.first;
    // Also the answer for an empty table, as after a file that failed to load.
    return 99;
}

int CVipLevelData::getOpenQuestVIPLevel() const { return firstLevelWith(&CVipLevel::getisOpenExplore); }
int CVipLevelData::getOpenBattlePermissionLevel() const { return firstLevelWith(&CVipLevel::getOpenBattlePermission); }
int CVipLevelData::getOpenElitePermissionLevel() const { return firstLevelWith(&CVipLevel::getOpenElitePermission); }
int CVipLevelData::getOpenDailyPermissionLevel() const { return firstLevelWith(&CVipLevel::getOpenDailyPermission); }

CPayInfo* CPayInfo::create(const tables::Row& e) {
    auto* row = new CPayInfo();
    row->id_ = readInt(e, "bundleID");
    row->name_ = readLocalised(e, "nameText");
    // Taken as written: no language variant is tried, unlike the name and the two intros.
    row->price_ = readText(e, "priceText");
    row->intro_ = readLocalised(e, "intro");
    row->introSpecial_ = readLocalised(e, "introSpecial");
    row->icon_ = readText(e, "icon");
    row->monthlyCard_ = readBool(e, "isMonthCard");
    return row;
}

namespace {
hollin::Singleton<CPayInfoData> gCPayInfoData{"CPayInfoData", hollin::ResetOrder::CPayInfoData};
}  // namespace

CPayInfoData* CPayInfoData::Self() { return gCPayInfoData.get(); }
void CPayInfoData::reset() { gCPayInfoData.drop(); }
void CPayInfoData::readXmlData() {
    load("t_payInfo.xml", CPayInfo::create, [](const CPayInfo& r) { return r.getID(); });
}

CNotice* CNotice::create(const tables::Row& e) {
    auto* row = new CNotice();
    row->id_ = readInt(e, "ID");
    row->text_ = readText(e, "text");
    return row;
}

namespace {
hollin::Singleton<CNoticeData> gCNoticeData{"CNoticeData", hollin::ResetOrder::CNoticeData};
}  // namespace

CNoticeData* CNoticeData::Self() { return gCNoticeData.get(); }
void CNoticeData::reset() { gCNoticeData.drop(); }
void CNoticeData::readXmlData() {
    load("t_notice.xml", CNotice::create, [](const CNotice& r) { return r.getID(); });
}
