// The troop-type and card-colour filters and the four sort keys of the
// general lists (the handbook and the general selector): the choices the
// filter and sort windows offer with their caption pictures, the filter
// predicate, and the stable descending sorts by key.
#pragma once

#include <vector>

namespace generallist {

// One option of a filter or sort window: its value and its caption picture.
struct Choice {
    int value;
    const char* caption;
};

constexpr int kChoiceCount = 5;
constexpr int kSortChoiceCount = 4;
// Troop filter 0 all, 11 spearmen, 12 infantry, 13 cavalry, 14 special.
extern const Choice kTroopChoices[kChoiceCount];
// Card-colour filter 0 all, 21 hearts, 22 diamonds, 23 clubs, 24 spades.
extern const Choice kColourChoices[kChoiceCount];
// Sort keys 2 time obtained, 20 rarity, 13 level, 7 fighting strength.
extern const Choice kSortChoices[kSortChoiceCount];

constexpr int kSortByTime = 2;
constexpr int kSortByRarity = 20;
constexpr int kSortByLevel = 13;
constexpr int kSortByFighting = 7;

// The choice of that index; the first choice for an index out of range.
const Choice& troopChoice(int index);
const Choice& colourChoice(int index);
const Choice& sortChoice(int index);

// True when the general table knows the general and it has the troop type
// (or the filter is 0) and the card colour (or the filter is 0).
bool passesFilter(int generalId, int troopFilter, int colourFilter);
// Keeps the generals that pass, in their order.
void keepPassing(std::vector<int>& ids, int troopFilter, int colourFilter);
// Stable descending sort by the key (any other key sorts by time obtained).
void sortByKey(std::vector<int>& ids, int sortKey);

}  // namespace generallist
