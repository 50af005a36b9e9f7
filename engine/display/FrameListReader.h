// The reader of frame lists (property-list XML, see SpriteFrameCache.h): one
// pass over the text that keeps only what the frame cache asks of a list, with
// no document tree. Every frame list is read by it.
//
// The text must be well-formed XML (an optional byte-order mark and
// declaration, comments, CDATA sections, <!...> declarations such as the
// DOCTYPE, elements with quoted, unrepeated attributes, matched end tags, at
// most 98 open at once); nothing after a NUL byte, or after an end tag at the
// document's level, is read. Of the document it keeps:
//   - the first top-level "plist" element, its first "dict" child (the top
//     dict), and in a dict the value of a key: the element right after the
//     key element, whatever it is (a key with no element after it has none);
//   - the value of the top dict's first "frames" key, when it is a dict: each
//     of its keys, in order, with whether a dict follows it and, for a dict,
//     the value of the first key of each name an entry reads;
//   - the string values of the first "realTextureFileName" and
//     "textureFileName" keys of the value of the top dict's first "metadata"
//     key (whatever element that is).
// A key's or a string's text is its first content when that is text (leading
// white space kept, a CDATA section's text as it stands); white space alone
// before other markup is no content. Character references and the five named
// entities are resolved, CR LF, LF CR and a lone CR become LF.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace engine {

struct FrameList {
    // The names a frame entry's values go by (the older ones second).
    enum Key { Frame, TextureRect, Rotated, TextureRotated, Offset, SpriteOffset, SourceSize, SpriteSourceSize, kKeys };

    // The element after a key.
    struct Value {
        enum Kind : unsigned char { None, String, True, Other };
        Kind kind = None;       // None: no key of that name, or nothing after it
        const char* text = "";  // a string's text, "" when it has none
    };

    struct Entry {
        const char* name = nullptr;  // the key's text; null when the key holds none
        bool isDict = false;         // a dict follows the key
        Value value[kKeys];          // a dict's values by the name of their first key
        // The first name's value, else the second's.
        const Value& either(Key a, Key b) const { return value[a].kind != Value::None ? value[a] : value[b]; }
    };

    bool hasFrames = false;                // the top dict's "frames" names a dict
    const char* realTextureFileName = "";  // the metadata's texts ("" when it has none)
    const char* textureFileName = "";
    std::vector<Entry> entries;  // the frames dict's keys, in document order

    // Texts that differ from the list's bytes (an entity resolved, a line
    // break changed).
    std::deque<std::string> decoded;
};

// Reads the list in `text`, in place: the texts handed out point into it (or
// into `out.decoded`), and each is ended by a NUL written over the markup that
// followed it. False, with `out` of no use, when the text is not well-formed;
// `error` then says what was wrong.
bool readFrameList(std::string& text, FrameList& out, std::string* error = nullptr);

}  // namespace engine
