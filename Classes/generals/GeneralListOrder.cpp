/*
 * Turns a window's option index into a Choice and applies the chosen values to a list of general
 * ids in place. The filter and sort functions take a Choice's value, not its index: the troop
 * option at index 1 has the value 11. Filtering looks each id up in the general table, while
 * sorting picks a comparator by key.
 */
#include "generals/GeneralListOrder.h"

#include <algorithm>

#include "data/GameData.h"
#include "model/Backpack.h"

namespace generallist {

const Choice kTroopChoices[kChoiceCount] = {{0, "jun_tuan_quan_bing_zhong_zi.png"},
                                            {11, "jun_tuan_qiang_bing_zi.png"},
                                            {12, "jun_tuan_xi_bu_bing_zi.png"},
                                            {13, "jun_tuan_xi_qi_bing_zi.png"},
                                            {14, "jun_tuan_te_shu_zi.png"}};

const Choice kColourChoices[kChoiceCount] = {{0, "jun_tuan_xi_quan_hua_se_zi.png"},
                                             {21, "jun_tuan_xi_hong_tao_zi.png"},
                                             {22, "jun_tuan_xi_fang_pian_zi.png"},
                                             {23, "jun_tuan_xi_mei_hua_zi.png"},
                                             {24, "jun_tuan_xi_hei_tao_zi.png"}};

const Choice kSortChoices[kSortChoiceCount] = {{kSortByTime, "jun_tuan_huo_de_zi.png"},
                                               {kSortByRarity, "jun_tuan_xi_you_du_zi.png"},
                                               {kSortByLevel, "jun_tuan_xi_deng_ji_zi.png"},
                                               {kSortByFighting, "jun_tuan_xi_zhan_li_zi.png"}};

namespace {

// N comes from the array type, so each table brings its own bound: index 4 is the last troop
// choice, but for the four sort choices it falls back to the first.
template <size_t N>
const Choice& pick(const Choice (&choices)[N], int index) {
    return index >= 0 && static_cast<size_t>(index) < N ? choices[index] : choices[0];
}

}  // namespace

const Choice& troopChoice(int index) { return pick(kTroopChoices, index); }
const Choice& colourChoice(int index) { return pick(kColourChoices, index); }
const Choice& sortChoice(int index) { return pick(kSortChoices, index); }

bool passesFilter(int generalId, int troopFilter, int colourFilter) {
    const CGeneral* row = GameData::GeneralData()->getElementByID(generalId);
    // An id without a row fails even when both filters are 0, so keepPassing also drops unknown
    // generals.
    if (!row) return false;
    return (troopFilter == 0 || row->getTroopType() == troopFilter) &&
           (colourFilter == 0 || row->getPorkerColor() == colourFilter);
}

void keepPassing(std::vector<int>& ids, int troopFilter, int colourFilter) {
    // remove_if only shifts the kept ids forward; erase then cuts the leftover tail.
    ids.erase(
        std::remove_if(ids.begin(), ids.end(), [&](int id) { return !passesFilter(id, troopFilter, colourFilter); }),
        ids.end());
}

void sortByKey(std::vector<int>& ids, int sortKey) {
    bool (*comparator)(int, int) = sort_time;
    switch (sortKey) {
        case kSortByRarity: comparator = sort_General_Rarity; break;
        case kSortByLevel: comparator = sort_General_Level; break;
        case kSortByFighting: comparator = sort_General_Fighting; break;
        default: break;
    }
    // Ids that tie on the key keep their incoming order.
    std::stable_sort(ids.begin(), ids.end(), comparator);
}

}  // namespace generallist
