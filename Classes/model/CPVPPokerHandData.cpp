/*
 * Turns the rows of an XML table into heap objects keyed by their index and hands them out by
 * lookup. The first Self call builds the singleton, whose constructor reads the whole table; later
 * lookups only search the map. The map owns its rows, so a pointer from getElementByID must not be
 * kept across a reset.
 */
#include "model/CPVPPokerHandData.h"

#include "base/Singleton.h"
#include "base/TableRows.h"
#include "model/ServiceCalls.h"

namespace {
hollin::Singleton<CPVPPokerHandData> gHands{"CPVPPokerHandData", hollin::ResetOrder::CPVPPokerHandData};
}  // namespace

CPVPPokerHand* CPVPPokerHand::create(const tables::Row& row) {
    auto* hand = new CPVPPokerHand();
    hand->id_ = tables::readInt(row, "index");
    hand->name_ = tables::readLocalised(row, "name");
    hand->example_ = tables::readText(row, "exampleNum");
    hand->flush_ = tables::readBool(row, "flushOrNot");
    hand->sizeType_ = tables::readInt(row, "sizeType");
    hand->intro_ = tables::readLocalised(row, "introText");
    return hand;
}

CPVPPokerHandData* CPVPPokerHandData::Self() { return gHands.get(); }

void CPVPPokerHandData::reset() {
    ServiceCalls::record("CPVPPokerHandData::reset");
    gHands.drop();
}

CPVPPokerHandData::CPVPPokerHandData() {
    tables::forEachRow(kFile, [this](const tables::Row& row) {
        CPVPPokerHand* hand = CPVPPokerHand::create(row);
        // A later row replaces an earlier one of the same index.
        CPVPPokerHand*& slot = rows_[hand->getID()];
        // For a new index, operator[] has just made a null slot and this delete does nothing; for
        // a repeated one it frees the old row before its only owning pointer is overwritten.
        delete slot;
        slot = hand;
    });
}

CPVPPokerHandData::~CPVPPokerHandData() {
    for (auto& entry : rows_) delete entry.second;
}

const CPVPPokerHand* CPVPPokerHandData::getElementByID(int id) const {
    auto found = rows_.find(id);
    return found == rows_.end() ? nullptr : found->second;
}
