// The troops page of the general detail window (tab 3): the general's three
// following troops side by side, each with its name, icon, troop type and
// attack, defence and hit points at the general's level. Built from the
// display record when the tab is pressed; it does not change while shown.
#pragma once

#include <string>

#include "engine/engine.h"

class TroopInformationPage : public engine::Node {
public:
    static TroopInformationPage* create(int generalId, bool preview);
    const char* getDescriptionClass() const override { return "TroopInformationPage"; }

    // The shown name of a troop type (11 to 14); "" for any other type.
    static std::string troopTypeName(int troopType);

private:
    bool initWith(int generalId, bool preview);
    void addColumn(int column, int troopId, int attack, int defence, int hp);
};
