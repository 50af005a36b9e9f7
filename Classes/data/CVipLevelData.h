// The paid side of the game: VIP levels ("t_vipinfo.xml") with the points each
// needs and the limits and permissions it grants, and the pay items of the
// recharge page ("t_payInfo.xml"). Both live until the game reset.
#pragma once

#include <string>

#include "data/TableLoader.h"

// The class has no setters, so a row keeps what create() gave it until a later row with the same
// level replaces it or the table is dropped.
class CVipLevel {
public:
    virtual ~CVipLevel() = default;
    static CVipLevel* create(const tables::Row& e);

    // The level doubles as the id, so getElementByID(3) finds the row of VIP level 3, or null if
    // the file has none.
    virtual int getID() const { return level_; }
    virtual int getNeedPoint() const { return needPoint_; }
    // The name is wider than the value: this getter and the next two report the sweep flags, read
    // from "N_MopUp", "E_MopUp" and "A_MopUp".
    virtual bool getOpenBattlePermission() const { return sweepNormal_; }
    virtual bool getOpenElitePermission() const { return sweepElite_; }
    virtual bool getOpenDailyPermission() const { return sweepDaily_; }
    virtual int getBuyEnergyTimes() const { return buyEnergy_; }
    virtual int getBuyCashTimes() const { return buyCash_; }
    virtual int getChallengeTimes() const { return challenge_; }
    virtual int getBuyEventBattleTimes() const { return weekBattle_; }
    virtual std::string getIntro() const { return intro_; }
    virtual bool getisOpenExplore() const { return explore_; }
    // A number of resets for callers, though it is read from the attribute "BuyElite".
    virtual int getMaxResetEliteTimes() const { return buyElite_; }
    virtual int getMaxBuyArenaTimes() const { return buyArena_; }
    virtual int getEnergyInterval() const { return energyInterval_; }
    virtual int getExpeditionMaxGenCount() const { return expeditionGenerals_; }
    virtual int getExpeditionResetCount() const { return expeditionResets_; }

private:
    int level_ = 0;
    int needPoint_ = 0;
    bool sweepNormal_ = false;
    bool sweepElite_ = false;
    bool sweepDaily_ = false;
    int buyEnergy_ = 0;
    int buyCash_ = 0;
    int challenge_ = 0;
    int weekBattle_ = 0;
    std::string intro_;
    bool explore_ = false;
    int buyElite_ = 0;
    int buyArena_ = 0;
    int energyInterval_ = 0;
    int expeditionGenerals_ = 0;
    int expeditionResets_ = 0;
};

class CVipLevelData : public tables::KeyedRows<CVipLevel> {
public:
    static CVipLevelData* Self();
    static void reset();
    // Does not clear the table first. A second call on a filled table replaces the rows whose
    // levels occur again, which invalidates pointers to them, and keeps levels that are no longer
    // in the file.
    void readXmlData();

    // The lowest VIP level whose row opens VIP recruiting; 99 when none does.
    int getOpenQuestVIPLevel() const;
    // The same search over the three sweep permissions.
    int getOpenBattlePermissionLevel() const;
    int getOpenElitePermissionLevel() const;
    int getOpenDailyPermissionLevel() const;

private:
    friend class hollin::Singleton<CVipLevelData>;
    // Private, with Singleton as a friend, so outside code has to go through Self() and shares one
    // set of rows.
    CVipLevelData() { readXmlData(); }
    // Takes a pointer to a const getter, so the public searches differ only in the permission they
    // pass. A new permission needs a getter of this signature, not another loop.
    int firstLevelWith(bool (CVipLevel::*flag)() const) const;
};

class CPayInfo {
public:
    virtual ~CPayInfo() = default;
    static CPayInfo* create(const tables::Row& e);

    virtual int getID() const { return id_; }
    virtual std::string getNameText() const { return name_; }
    // Display text: it is stored unparsed, so it is no basis for calculating or comparing prices.
    virtual std::string getPriceText() const { return price_; }
    virtual std::string getIntro() const { return intro_; }
    virtual std::string getIntroSpecial() const { return introSpecial_; }
    virtual std::string getIconName() const { return icon_; }
    virtual bool getMonthlyCardOrNot() const { return monthlyCard_; }

private:
    int id_ = 0;
    std::string name_;
    std::string price_;
    std::string intro_;
    std::string introSpecial_;
    std::string icon_;
    bool monthlyCard_ = false;
};

// Keyed by "bundleID", so getAllElement() gives the items in ascending id order, whatever their
// order in the file.
class CPayInfoData : public tables::KeyedRows<CPayInfo> {
public:
    static CPayInfoData* Self();
    static void reset();
    void readXmlData();

private:
    friend class hollin::Singleton<CPayInfoData>;
    CPayInfoData() { readXmlData(); }
};

// "t_notice.xml"; notices come from the server, so nothing in the game reads it.
class CNotice {
public:
    virtual ~CNotice() = default;
    static CNotice* create(const tables::Row& e);
    virtual int getID() const { return id_; }
    virtual std::string gettext() const { return text_; }

private:
    int id_ = 0;
    std::string text_;
};

// The file is read when Self() first builds the table, so as long as nothing asks for it, it costs
// no load.
class CNoticeData : public tables::KeyedRows<CNotice> {
public:
    static CNoticeData* Self();
    static void reset();
    void readXmlData();

private:
    friend class hollin::Singleton<CNoticeData>;
    CNoticeData() { readXmlData(); }
};
