// Small battle and roster tables: skill texts ("t_skillInfo.xml"), battle
// strategies ("t_strategy.xml"), buff definitions ("buff_config.xml") and the
// placement and motion of each battle figure ("animation.xml").
#pragma once

#include <string>
#include <utility>

#include "data/TableLoader.h"

// Rows are deleted through a CSkillInfo pointer and this class has no virtual destructor, so
// create() must not return a derived object. The string getters return copies, which stay valid
// after the table is dropped; a pointer to the row does not.
class CSkillInfo {
public:
    // The result must come from new, since KeyedRows takes ownership and deletes it. A null result
    // is skipped by load().
    static CSkillInfo* create(const tables::Row& e);

    int getID() const { return id_; }
    std::string getName() const { return name_; }
    std::string getInfo() const { return info_; }
    std::string getShortInfo() const { return shortInfo_; }
    std::string getIcon() const { return icon_; }
    std::string getUpInfo() const { return upInfo_; }

private:
    int id_ = 0;
    std::string name_;
    std::string info_;
    std::string shortInfo_;
    std::string icon_;
    std::string upInfo_;
};

// Has no Self() or reset() of its own: the shared instance sits behind GameData::SkillData(). The
// public constructor lets the singleton holder build it without a friend declaration, and any
// further instance would hold its own rows.
class CSkillData : public tables::KeyedRows<CSkillInfo> {
public:
    CSkillData() { readXmlData(); }
    void readXmlData();
};

class CStrategy {
public:
    virtual ~CStrategy() = default;
    static CStrategy* create(const tables::Row& e);

    virtual int getID() const { return id_; }
    virtual int getPanelType() const { return panelType_; }
    virtual int getEffectType() const { return effectType_; }
    virtual int getSelectedCountMax() const { return selectedCountMax_; }
    // An int rather than a bool, so a value other than 0 or 1 reaches the caller unchanged.
    virtual int getBanPlayerSelected() const { return banPlayerSelected_; }
    virtual std::string getValue() const { return value_; }
    virtual std::string getName() const { return name_; }
    virtual std::string getTitle() const { return title_; }
    virtual std::string getTip() const { return tip_; }
    virtual float getMultiplyFix() const { return multiplyFix_; }

private:
    int id_ = 0;
    int panelType_ = 0;
    int effectType_ = 0;
    int selectedCountMax_ = 0;
    int banPlayerSelected_ = 0;
    std::string value_;
    std::string name_;
    std::string title_;
    std::string tip_;
    float multiplyFix_ = 0.f;
};

class CStrategyData : public tables::KeyedRows<CStrategy> {
public:
    static CStrategyData* Self();
    static void reset();
    // Called by the constructor, so a table obtained from Self() has already been through its
    // load.
    void readXmlData();

private:
    friend class hollin::Singleton<CStrategyData>;
    CStrategyData() { readXmlData(); }
};

// One buff; the battle reads the fields directly.
struct BufferData {
    int buff_id = 0;
    int bufftype = 0;
    int team = 0;
    int turn = 0;
    int turntype = 0;
    // Text, unlike the int fields around it, so a reader has to convert it before calculating with
    // it.
    std::string buffvalue;
    int buffTipsType = 0;

    static BufferData* create(const tables::Row& e);
};

// getElementByID() returns non-const rows and the fields are public, so a write through such a
// pointer would change the shared buff for later readers until reset().
class BufferConfig : public tables::KeyedRows<BufferData> {
public:
    static BufferConfig* Self();
    // Frees every row and the table; the next Self() reads the file again.
    static void reset();
    void readXmlData();

private:
    friend class hollin::Singleton<BufferConfig>;
    BufferConfig() { readXmlData(); }
};

class AnimationFrameData {
public:
    static AnimationFrameData* create(const tables::Row& e);

    int getID() const { return id_; }
    std::string getAvatarName() const { return avatarName_; }
    float getMoveSpeed() const { return moveSpeed_; }
    float getAtkSpeed_1() const { return atkSpeed1_; }
    float getAtkSpeed_2() const { return atkSpeed2_; }
    // (0, 0) unless the file gave exactly two numbers.
    std::pair<int, int> getPositionFix() const { return positionFix_; }
    // (1, 1) unless the file gave exactly two numbers.
    std::pair<float, float> getScaleFix() const { return scaleFix_; }

private:
    int id_ = 0;
    float moveSpeed_ = 0.f;
    float atkSpeed1_ = 0.f;
    float atkSpeed2_ = 0.f;
    std::string avatarName_;
    // Both corrections start neutral: an offset of (0, 0) moves nothing and a factor of (1, 1)
    // keeps the size.
    std::pair<int, int> positionFix_{0, 0};
    std::pair<float, float> scaleFix_{1.f, 1.f};
};

class CCharacterAnimationData : public tables::KeyedRows<AnimationFrameData> {
public:
    static CCharacterAnimationData* Self();
    static void reset();
    void readXmlData();

private:
    friend class hollin::Singleton<CCharacterAnimationData>;
    CCharacterAnimationData() { readXmlData(); }
};
