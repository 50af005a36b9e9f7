// Progress and reward tables: account level experience ("t_accountLevel.xml"),
// feature unlock levels ("system_open.xml"), arena rewards by points and rank
// ("pvpPointReward.xml", "pvpRankReward.xml"), exchange recipes
// ("t_exchange.xml") and the assist generals ("t_generalpve.xml").
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/TableLoader.h"

class CAccountLevelUpExp {
public:
    static CAccountLevelUpExp* create(const tables::Row& e);
    int getLevel() const { return level_; }
    int getLevelUpExp() const { return exp_; }

private:
    int level_ = 0;
    int exp_ = 0;
};

class CAccountLevelUpExpData : public tables::KeyedRows<CAccountLevelUpExp> {
public:
    CAccountLevelUpExpData() { readXmlData(); }
    void readXmlData();
    // Appends every level, ascending.
    void getAllUnlockData(std::vector<int>& out) const { appendKeys(out); }
};

class CSystemUnlock {
public:
    static CSystemUnlock* create(const tables::Row& e);
    int getID() const { return id_; }
    int getOpenLevel() const { return openLevel_; }
    std::string getOpenFuncName() const { return name_; }

private:
    int id_ = 0;
    int openLevel_ = 0;
    std::string name_;
};

class CSystemUnlockData : public tables::KeyedRows<CSystemUnlock> {
public:
    CSystemUnlockData() { readXmlData(); }
    void readXmlData();
    // Appends every feature id, ascending.
    void getAllUnlockData(std::vector<int>& out) const { appendKeys(out); }
};

// What both arena reward rows share: the reward text and its item list.
class CPVPRewardRow {
public:
    virtual ~CPVPRewardRow() = default;
    std::string getRewardInfo() const { return reward_; }
    // Empties `items` and fills it from the reward text: '#'-separated
    // entries of an item id and a count joined by ','. Entries without both
    // numbers are skipped.
    void getRewardItemList(std::vector<_ItemInfo>& items) const;

protected:
    int key_ = 0;
    std::string reward_;
    std::vector<_ItemInfo> unusedItems_;
};

class CPVPPointReward : public CPVPRewardRow {
public:
    static CPVPPointReward* create(const tables::Row& e);
    int getPoint() const { return key_; }
};

class CPVPRankReward : public CPVPRewardRow {
public:
    static CPVPRankReward* create(const tables::Row& e);
    int getRank() const { return key_; }
};

class CPVPPointRewardData : public tables::KeyedRows<CPVPPointReward> {
public:
    CPVPPointRewardData() { readXmlData(); }
    void readXmlData();
    void getAllIDData(std::vector<int>& out) const { appendKeys(out); }
};

class CPVPRankRewardData : public tables::KeyedRows<CPVPRankReward> {
public:
    CPVPRankRewardData() { readXmlData(); }
    void readXmlData();
    void getAllIDData(std::vector<int>& out) const { appendKeys(out); }
};

// One exchange recipe.
struct ExchangeData {
    static constexpr int kItemCount = 5;
    // Recipe groups: 1 to 5 item exchanges, 10 troop exchanges.
    static constexpr int kTroopTeam = 10;

    std::vector<_CReward> materials;  // the non-empty items, in order
    int exchange_id = 0;
    _CReward items[kItemCount];  // item1 to item5; an empty one is all zero
    int team = 0;
    int get_item = 0;

    static ExchangeData* CreateExchange(const tables::Row& e);
};

class CExchangeData {
public:
    CExchangeData();
    CExchangeData(const CExchangeData&) = delete;
    CExchangeData& operator=(const CExchangeData&) = delete;

    void readXmlData();
    // The first recipe with that id in teams 1 to 5 (in that order), or null.
    ExchangeData* getElementByID(const int& exchangeId) const;
    // The first team-10 recipe whose item1 is that troop, or null.
    ExchangeData* getElementByTroopID(const int& troopId) const;
    // A copy of a team's recipes; a team without recipes is entered empty.
    std::vector<ExchangeData*> getElementByTeam(const int& team);

private:
    std::map<int, std::vector<ExchangeData*>> teams_;
    std::vector<std::unique_ptr<ExchangeData>> owned_;
};

class CFriendGeneral {
public:
    static CFriendGeneral* create(const tables::Row& e);
    int getID() const { return id_; }
    std::string getName() const { return name_; }
    int getHeadimageID() const { return headImage_; }
    int getNation() const { return nation_; }
    int getTroopType() const { return troopType_; }
    std::string getSkillString() const { return skill_; }

private:
    int id_ = 0;
    std::string name_;
    int atk_ = 0;
    int def_ = 0;
    int nation_ = 0;
    int troopType_ = 0;
    int hp_ = 0;
    int headImage_ = 0;
    std::string skill_;
    std::string skillSeq_[3];
    int headImage2_ = 0;
    int animType_ = 0;
};

class CFriendGeneralData : public tables::KeyedRows<CFriendGeneral> {
public:
    static CFriendGeneralData* Self();
    static void reset();
    void readXmlData();

private:
    friend class hollin::Singleton<CFriendGeneralData>;
    CFriendGeneralData() { readXmlData(); }
};
