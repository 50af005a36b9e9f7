// The script of the tutorial battle: the "text" attribute of every child
// element of "battleTutorial.xml", in document order, handed out one line per
// request the tutorial battle makes. `reset` deletes it (the game reset), so
// the next `Self` reads the file again and starts at the first line.
#pragma once

#include <string>
#include <vector>

#include "base/Singleton.h"

class CBattleTutorial {
public:
    static CBattleTutorial* Self();
    static void reset();

    // The line at the cursor, then the cursor moves on; "" past the last line.
    std::string getBattleLog();
    void next() { ++cursor_; }
    size_t getLineCount() const { return lines_.size(); }

private:
    friend class hollin::Singleton<CBattleTutorial>;
    CBattleTutorial();

    std::vector<std::string> lines_;
    size_t cursor_ = 0;
};
