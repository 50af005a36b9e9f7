// Groupings of battles: campaign chapters ("t_battlefieldInfo.xml") with their
// normal and elite stage lists, weekly pursuit events ("t_eventbattlefield.xml")
// with their periods, rewards and weaknesses, and the weekday battle sets of
// the pillage feature ("t_dailybattlefield.xml", a list in file order).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/Singleton.h"
#include "data/TableLoader.h"

class CScreenplay {
public:
    static CScreenplay* create(const tables::Row& e);

    int getID() const { return id_; }
    std::string getName() const { return name_; }
    const std::vector<int>& getBattleList() const { return battleList_; }
    const std::vector<int>& getEliteBattleList() const { return eliteBattleList_; }
    int getnextBattle() const { return next_; }
    int getLastBattleId() const { return lastBattle_; }
    int getStarLevel() const { return starLevel_; }
    std::string getEnemyPicID() const { return enemyPic_; }
    std::string getEnemyTitle() const { return title_; }

private:
    int id_ = 0;
    std::string name_;
    std::vector<int> battleList_;
    std::vector<int> eliteBattleList_;
    int next_ = 0;
    int lastBattle_ = 0;
    int starLevel_ = 0;
    std::string enemyPic_;
    std::string title_;
};

class CEventScreenplay {
public:
    static CEventScreenplay* create(const tables::Row& e);

    int getID() const { return id_; }
    std::string getName() const { return name_; }
    const std::vector<int>& getBattleList() const { return battleList_; }
    int getEnemyPicID() const { return enemyPic_; }
    std::string getAchieveListInfo() const { return creditLoot_; }
    std::string getRankRewardListInfo() const { return numberLoot_; }
    std::string getIntroductionText() const { return introduction_; }
    std::string getTitlePicName() const { return titlePic_; }
    std::string getEventBossPicName() const { return bossPic_; }
    // Year, month, day, hour and minute of Time_Open / Time_End; fields the
    // text lacks are 0.
    void getOpenTime(int& year, int& month, int& day, int& hour, int& minute) const;
    void getEndTime(int& year, int& month, int& day, int& hour, int& minute) const;
    // Empties both vectors and fills them with the weakness keys and values,
    // in ascending key order.
    void getWeaknessList(std::vector<int>& keys, std::vector<int>& values) const;
    // Score threshold -> (item id, count); rank bound -> (item id, count).
    const std::map<int, std::pair<int, int>>& getScoreRewards() const { return scoreRewards_; }
    const std::map<int, std::pair<int, int>>& getRankRewards() const { return rankRewards_; }

private:
    int id_ = 0;
    std::string name_;
    std::vector<int> battleList_;
    int enemyPic_ = 0;
    std::string creditLoot_;
    std::string numberLoot_;
    std::string weaknessText_;
    std::string openTime_;
    std::string endTime_;
    std::string titlePic_;
    std::string bossPic_;
    std::map<int, std::pair<int, int>> scoreRewards_;
    std::map<int, std::pair<int, int>> rankRewards_;
    std::map<int, int> weaknesses_;
    std::string introduction_;
};

struct WeekScreenplay {
    int id = 0;
    std::vector<int> battleList;
};

class CScreenplayData : public tables::KeyedRows<CScreenplay> {
public:
    CScreenplayData() { readXmlData(); }
    void readXmlData();
    // Appends every chapter id, ascending.
    void getAllScreenplay(std::vector<int>& out) const { appendKeys(out); }
};

class CEventScreenplayData : public tables::KeyedRows<CEventScreenplay> {
public:
    CEventScreenplayData() { readXmlData(); }
    void readXmlData();
    // The table's own map, not a copy.
    const Map& getAllElement() const { return rows_; }
    void getAllScreenplay(std::vector<int>& out) const { appendKeys(out); }
};

class CWeekScreenplayData {
public:
    static CWeekScreenplayData* Self();
    static void reset();

    const std::vector<WeekScreenplay>& getElementByAll() const { return sets_; }
    // The first set with that id, or null.
    const WeekScreenplay* getElementByID(const int& id) const;
    // The set at that position, or null outside the list.
    const WeekScreenplay* getElementByIndex(const int& index) const;
    void readXmlData();

private:
    friend class hollin::Singleton<CWeekScreenplayData>;
    CWeekScreenplayData() = default;
    std::vector<WeekScreenplay> sets_;
};
