// The frame-list reader alone, over any bytes: a refused text says why; a
// read one hands out only texts that lie in the text or in the list's own
// store, no entries without frames, no values outside a dict, and the same list
// when the same bytes are read again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "engine/display/FrameListReader.h"
#include "support/FuzzSupport.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A text the list hands out: empty, or in `text`, or in one of the list's
// own texts.
void heldBy(const char* t, const std::string& text, const engine::FrameList& list) {
    require(t != nullptr);
    if (*t == '\0' || (t >= text.data() && t < text.data() + text.size())) return;
    for (const std::string& s : list.decoded)
        if (t >= s.data() && t <= s.data() + s.size()) return;
    require(false);
}

std::string describe(const engine::FrameList& list) {
    std::string s = list.hasFrames ? "F" : "-";
    s += std::string(list.realTextureFileName) + '\1' + list.textureFileName;
    for (const engine::FrameList::Entry& e : list.entries) {
        s += '\2';
        s += e.name ? e.name : "\3";
        s += e.isDict ? 'd' : 'n';
        for (const engine::FrameList::Value& v : e.value) {
            s += static_cast<char>('0' + v.kind);
            s += v.text;
        }
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::processFolder();
    const std::string input = fuzzsupport::text(data, size);
    std::string text = input;
    engine::FrameList list;
    std::string error;
    if (!engine::readFrameList(text, list, &error)) {
        require(!error.empty());
        return 0;
    }
    require(list.hasFrames || list.entries.empty());
    heldBy(list.realTextureFileName, text, list);
    heldBy(list.textureFileName, text, list);
    for (const engine::FrameList::Entry& e : list.entries) {
        if (e.name) heldBy(e.name, text, list);
        require(e.isDict || std::all_of(std::begin(e.value), std::end(e.value),
                                        [](const engine::FrameList::Value& v) { return v.kind == v.None; }));
        for (const engine::FrameList::Value& v : e.value) {
            if (v.kind == v.String)
                heldBy(v.text, text, list);
            else
                require(*v.text == '\0');
        }
    }
    std::string again = input;
    engine::FrameList second;
    require(engine::readFrameList(again, second));
    require(describe(second) == describe(list));
    return 0;
}
