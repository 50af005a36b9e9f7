// The arena's hand guide table ("pvp_poker_introduce.xml"): for each hand
// type an example hand and its description, read on first use and dropped
// with the game reset.
#pragma once

#include <map>
#include <string>

#include "base/Singleton.h"

namespace tables {
class Row;
}

class CPVPPokerHand {
public:
    virtual ~CPVPPokerHand() = default;
    // A row of the table: "index", "name[_lang]", "exampleNum" (card tokens
    // joined by '#'), "flushOrNot", "sizeType", "introText[_lang]". A missing
    // text reads empty, a missing number keeps 0.
    static CPVPPokerHand* create(const tables::Row& row);

    virtual int getID() const { return id_; }
    virtual std::string getPokerHandName() const { return name_; }
    virtual std::string getExampleNum() const { return example_; }
    virtual bool getFlushOrNot() const { return flush_; }
    virtual int getPokerHandType() const { return sizeType_; }
    virtual std::string getIntroText() const { return intro_; }

private:
    int id_ = 0;
    std::string name_;
    std::string example_;
    bool flush_ = false;
    int sizeType_ = 0;
    std::string intro_;
};

class CPVPPokerHandData {
public:
    static constexpr const char* kFile = "pvp_poker_introduce.xml";
    static CPVPPokerHandData* Self();
    // Deletes the rows and the table; it is read again on next use.
    static void reset();
    // The row of that index, or none.
    const CPVPPokerHand* getElementByID(int id) const;
    size_t size() const { return rows_.size(); }

private:
    friend class hollin::Singleton<CPVPPokerHandData>;
    CPVPPokerHandData();
    ~CPVPPokerHandData();
    CPVPPokerHandData(const CPVPPokerHandData&) = delete;
    CPVPPokerHandData& operator=(const CPVPPokerHandData&) = delete;
    std::map<int, CPVPPokerHand*> rows_;
};
