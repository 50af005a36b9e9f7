/*
 * Loads the tutorial's lines once, when the shared instance is built, and hands them out through a
 * cursor that moves only forward.
 */
#include "newBattle/CBattleTutorial.h"

#include "base/TableRows.h"

namespace {
hollin::Singleton<CBattleTutorial> gTutorial{"CBattleTutorial", hollin::ResetOrder::CBattleTutorial};
}  // namespace

CBattleTutorial* CBattleTutorial::Self() { return gTutorial.get(); }
void CBattleTutorial::reset() { gTutorial.drop(); }

CBattleTutorial::CBattleTutorial() {
    tables::forEachRow(
        "battleTutorial.xml", [this](const tables::Row& row) { lines_.push_back(tables::readText(row, "text")); },
        tables::Parser::Rxml);
}

std::string CBattleTutorial::getBattleLog() {
    // The line is copied before next() moves the cursor, which advances even past the end.
    std::string line = cursor_ < lines_.size() ? lines_[cursor_] : std::string();
    next();
    return line;
}
