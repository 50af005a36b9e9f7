// Legions: groups of five positions, each a general with three troops. The
// player keeps five legion configurations as texts and focuses one of them as
// a live room that the legion editor changes, fills automatically and saves.
//
// Legion text: positions joined by '$', each "general,troop1,troop2,troop3";
// 0 marks an empty slot.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "base/Singleton.h"
#include "engine/base/Ref.h"

// One slot: the filter a candidate must accept and the unit in it (0 = empty).
class CRequirement {
public:
    CRequirement() = default;
    explicit CRequirement(std::string require) : require_(std::move(require)) {}

    void setPeopleID(int id) { peopleId_ = id; }
    int getPeopleID() const { return peopleId_; }
    const CRequirement& getRequire() const { return *this; }
    const std::string& getRequireText() const { return require_; }

private:
    std::string require_;
    int peopleId_ = 0;
};

// One position: the general slot ("0" accepts every general), then troop
// slots 1 to 3 (troops of property 21, 22 and 23).
struct posInfo {
    posInfo();
    CRequirement general;
    CRequirement troops[3];
};

class CFormationRoom {
public:
    static constexpr int kPositions = 5;
    static constexpr int kTroopsPerPosition = 3;

    CFormationRoom() = default;
    explicit CFormationRoom(const std::string& text) { setFormationRoom(text); }

    // Builds the room from a legion text, padded to five positions.
    void setFormationRoom(const std::string& text);
    std::string getFormationRoomInfo() const;
    int getCurPosNum() const { return kPositions; }
    void updateOpenPosStatus();

    void generalChange(int position, int id);
    // Slot 0 to 14: position slot / 3, troop slot % 3.
    void troopChange(int slot, int id);
    void troopChange(int position, int troop, int id);
    void clearFocusLegion();
    bool isChange() const { return changed_; }
    void unSave() { changed_ = false; }

    int idleGeneral() const;
    int idleTroop() const;
    bool isIdleGeneral(int id) const;
    int getPlyaerCount(int troopId) const;
    bool isIdleTroop(int troopId) const;
    int getFirstGeneralID() const;
    void getGeneralList(std::vector<int>& list) const;
    void getLegionList(std::vector<posInfo>& list) const { list = positions_; }
    std::string getGeneralAvatar() const;
    int getGeneralCount() const { return static_cast<int>(generals_.size()); }
    int getTroopCount() const { return static_cast<int>(troops_.size()); }

    // Strength: the generals' values plus those of the troops of their
    // display records; power = attack + defence + hp / 4.
    int getAttack() const;
    int getDefense() const;
    int getTroop() const;
    int getPower() const;
    int getMaxTroops() const;

    bool fillGeneral();
    bool fillTroopUseGeneralInfo();
    bool autofill();

    float getPowerUpRatio(int position, int troop) const;
    float getPowerUpRatio(int position) const;
    int getGeneralPower(int position) const;
    int getGeneralAttack(int position) const;
    int getGeneralDefense(int position) const;
    int getGeneralTroop(int position) const;

    const std::vector<posInfo>& getPositions() const { return positions_; }

private:
    int generalAt(int position) const;
    int boosted(int position, int value) const;

    std::vector<CRequirement> generals_;
    std::vector<CRequirement> troops_;
    int openPosCount_ = 0;
    std::vector<posInfo> positions_;
    bool changed_ = false;
};

class CFormationConfig : public engine::Ref {
public:
    static constexpr int kConfigCount = 5;
    // The legion screens use the first three configurations.
    static constexpr int kShownConfigs = 3;

    static CFormationConfig* Self();
    static void reset();

    // The login field of legion texts joined by '#'.
    void initWithConfigInfo(const std::string& text);
    void setConfig(int index, const std::string& text);
    void save();
    void save(int index, const std::string& text) { setConfig(index, text); }
    std::string getConfig(int index) const;

    void setFocusFormationRoom(int index);
    CFormationRoom& getFocusFormationRoom() { return room_; }
    int getFocusFormationIndex() const { return focus_; }

    bool isChange() const { return room_.isChange(); }
    void unSave() { room_.unSave(); }
    bool autoFill() { return room_.autofill(); }
    int getLeaderID() const { return room_.getFirstGeneralID(); }

    bool getFormationGeneralList(int index, std::vector<int>& list) const;
    int getFormationFighting(int index) const;

    double getLegionTableOffSet() const { return legionTableOffset_; }
    void setLegionTableOffSet(double offset) { legionTableOffset_ = offset; }

    int getItemMaxCount(int troopId) const;
    int getCurLegionUseCount(int troopId) const;
    int getRaiseTroopsMoney() const;
    int formationChange(int i) { return i; }

private:
    friend class hollin::Singleton<CFormationConfig>;
    CFormationConfig();

    std::string configs_[kConfigCount];
    CFormationRoom room_;
    int focus_ = 0;
    std::map<int, int> troopUse_[kConfigCount];
    double legionTableOffset_ = 0;
};
