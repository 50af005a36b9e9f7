// hollin-desktop's input script: whatever the text, the parser either
// refuses it with a reason and no commands, or gives commands that a player
// can carry out (a name path without spaces for a tap or a wait, a finite
// time that is not negative, the line each was written on).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/InputScript.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::processFolder();
    const std::string text = fuzzsupport::text(data, size);
    std::vector<host::InputCommand> commands{host::InputCommand{}};
    std::string error;
    if (!host::parseInputScript(text, commands, &error)) {
        if (!commands.empty() || error.empty()) {
            std::fprintf(stderr, "input_script: a refused script left commands or no reason\n");
            std::abort();
        }
        return 0;
    }
    int lines = 1;
    for (char c : text) lines += c == '\n';
    int last = 0;
    for (const host::InputCommand& c : commands) {
        const bool named = c.kind == host::InputCommand::Tap || c.kind == host::InputCommand::WaitFor;
        const bool bad = c.line < last || c.line < 1 || c.line > lines || !std::isfinite(c.seconds) || c.seconds < 0 ||
                         (named && (c.path.empty() || c.path.find_first_of(" \t\n;#") != std::string::npos));
        if (bad) {
            std::fprintf(stderr, "input_script: command on line %d cannot be carried out\n", c.line);
            std::abort();
        }
        last = c.line;
    }
    return 0;
}
