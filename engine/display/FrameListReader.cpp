#include "engine/display/FrameListReader.h"

#include <cstring>
#include <string_view>

namespace engine {

namespace {

constexpr std::string_view kKeyNames[FrameList::kKeys] = {"frame",  "textureRect",  "rotated",    "textureRotated",
                                                          "offset", "spriteOffset", "sourceSize", "spriteSourceSize"};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// XML name characters as the lists use them: ASCII letters, ':', '_' and any
// byte of a multi-byte UTF-8 character start a name; digits, '.' and '-' may
// follow.
bool isNameStart(unsigned char c) {
    return c >= 0x80 || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == ':' || c == '_';
}
bool isNameChar(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Elements open at once at most (the document's own level aside), as lists
// were always read.
constexpr size_t kMaxOpen = 98;

// What an open element is to the frame list.
enum class Scan : unsigned char {
    None,
    Plist,   // the first top-level plist: its first dict is the top dict
    Top,     // the top dict: "frames" and "metadata"
    Frames,  // the frames dict: every key an entry
    Meta,    // the metadata's value: the texture's names
    Entry,   // a frame entry's dict: its values
};

// Where an element's first text goes.
enum class Capture : unsigned char { None, OwnKey, RealTexture, Texture, EntryValue };

// The names the top dict's and the metadata's keys are read by, by slot.
constexpr std::string_view kTopNames[] = {"frames", "metadata"};
constexpr std::string_view kMetaNames[] = {"realTextureFileName", "textureFileName"};
constexpr int kFramesSlot = 0, kMetaSlot = 1, kRealSlot = 0;

struct Open {
    std::string_view name;
    Scan scan = Scan::None;
    Capture capture = Capture::None;
    bool isKey = false;      // a key of a dict being read: its text is wanted
    bool firstSeen = false;  // its first content has been met
    bool keyNamed = false;   // a key: it holds a text
    bool sawDict = false;    // the plist: its first dict was met
    int pending = -1;        // the slot the next child element fills
    int entry = -1;          // an entry's dict or a value of one: the entry
    int slot = -1;           // a value of an entry: its name
    unsigned seen = 0;       // a dict being read: the names met (one bit each)
    std::string_view keyText;
};

class Reader {
public:
    Reader(std::string& text, FrameList& out) : text_(text), out_(out) {}

    bool read(std::string* error) {
        begin_ = text_.data();
        // The document ends at the first NUL, as a C string does.
        end_ = begin_ + std::strlen(begin_);
        p_ = begin_;
        // White space, then a byte-order mark, may come before anything else.
        const char* first = p_;
        skipSpace(first);
        p_ = first;
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        if (p_ == end_) {
            if (error) *error = "the document is empty";
            return false;
        }
        stack_.reserve(16);
        const bool ok = document();
        if (!ok) {
            if (error) *error = error_;
            return false;
        }
        // Each kept text ends where markup began; the markup is read.
        for (size_t at : ends_) text_[at] = '\0';
        return true;
    }

private:
    bool fail(const char* why) {
        error_ = why;
        return false;
    }

    // Text up to the next markup, then the markup, to the end.
    bool document() {
        while (true) {
            const char* lt = static_cast<const char*>(std::memchr(p_, '<', static_cast<size_t>(end_ - p_)));
            const char* stop = lt ? lt : end_;
            const char* q = p_;
            while (q < stop && isSpace(*q)) ++q;
            if (q < stop) {
                if (!lt) return fail("text runs to the end of the document");
                text(p_, stop, true);
            }
            if (!lt) break;
            p_ = lt;
            if (!markup()) return false;
            if (p_ == end_) break;
        }
        if (!stack_.empty()) return fail("an element is not closed");
        return true;
    }

    bool startsWith(const char* s, size_t n) const {
        return static_cast<size_t>(end_ - p_) >= n && std::memcmp(p_, s, n) == 0;
    }

    // Moves past `close`, which must come after `from`.
    bool skipPast(const char* from, std::string_view close, const char* what) {
        std::string_view rest(from, static_cast<size_t>(end_ - from));
        size_t at = rest.find(close);
        if (at == std::string_view::npos) return fail(what);
        p_ = from + at + close.size();
        return true;
    }

    bool markup() {
        if (startsWith("<?", 2)) {
            // Declarations come first, at the document's level.
            if (!stack_.empty() || !onlyDeclarations_) return fail("a declaration stands after other content");
            return skipPast(p_ + 2, "?>", "a declaration is not closed");
        }
        if (startsWith("<!--", 4)) {
            content();
            return skipPast(p_ + 4, "-->", "a comment is not closed");
        }
        if (startsWith("<![CDATA[", 9)) {
            const char* from = p_ + 9;
            if (!skipPast(from, "]]>", "a CDATA section is not closed")) return false;
            text(from, p_ - 3, false);
            return true;
        }
        if (startsWith("<!", 2)) {
            content();
            return skipPast(p_ + 2, ">", "a declaration is not closed");
        }
        return element();
    }

    // A node that is not text: the open element's first content, if first.
    void content() {
        onlyDeclarations_ = false;
        if (!stack_.empty()) stack_.back().firstSeen = true;
    }

    // A text node (or CDATA section) from `from` to `to`.
    void text(const char* from, const char* to, bool entities) {
        onlyDeclarations_ = false;
        if (stack_.empty()) return;
        Open& open = stack_.back();
        if (open.firstSeen) return;
        open.firstSeen = true;
        if (open.capture == Capture::None) return;
        const std::string_view t = keep(from, to, entities);
        switch (open.capture) {
            case Capture::OwnKey:
                open.keyNamed = true;
                open.keyText = t;
                break;
            case Capture::RealTexture: out_.realTextureFileName = t.data(); break;
            case Capture::Texture: out_.textureFileName = t.data(); break;
            case Capture::EntryValue:
                out_.entries[static_cast<size_t>(open.entry)].value[open.slot].text = t.data();
                break;
            case Capture::None: break;
        }
    }

    // The text as the list means it, ended by a NUL once the list is read: in
    // place when nothing in it changes.
    std::string_view keep(const char* from, const char* to, bool entities) {
        bool plain = true;
        for (const char* c = from; c < to && plain; ++c) plain = *c != '\r' && *c != '\n' && !(entities && *c == '&');
        if (plain) {
            ends_.push_back(static_cast<size_t>(to - begin_));
            return {from, static_cast<size_t>(to - from)};
        }
        std::string& s = out_.decoded.emplace_back();
        s.reserve(static_cast<size_t>(to - from));
        for (const char* c = from; c < to;) {
            if (*c == '\r' || *c == '\n') {
                // CR LF, LF CR and a lone CR or LF: one line break.
                const char other = *c == '\r' ? '\n' : '\r';
                c += c + 1 < to && c[1] == other ? 2 : 1;
                s.push_back('\n');
            } else if (entities && *c == '&') {
                c = entity(c, to, s);
            } else {
                s.push_back(*c++);
            }
        }
        // A reference to character 0 ends the text.
        s.resize(std::strlen(s.c_str()));
        return s;
    }

    static void appendUtf8(unsigned long code, std::string& s) {
        if (code < 0x80) {
            s.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (code >> 6)));
            s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            s.push_back(static_cast<char>(0xE0 | (code >> 12)));
            s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x200000) {
            s.push_back(static_cast<char>(0xF0 | (code >> 18)));
            s.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        // Beyond what four bytes hold: nothing.
    }

    // The entity or character reference at `c` ("&..."), appended; where the
    // text goes on. One that is not known stays as it stands.
    static const char* entity(const char* c, const char* to, std::string& s) {
        static constexpr struct {
            std::string_view name;
            char value;
        } kNamed[] = {{"quot;", '"'}, {"amp;", '&'}, {"apos;", '\''}, {"lt;", '<'}, {"gt;", '>'}};
        std::string_view rest(c + 1, static_cast<size_t>(to - c - 1));
        if (!rest.empty() && rest[0] == '#') {
            if (rest.size() == 1) return c + 1;  // "&#" ends the text: the '&' goes
            const bool hex = rest[1] == 'x';
            size_t semicolon = rest.find(';', hex ? 2 : 1);
            if (semicolon == std::string_view::npos || (hex && rest.size() == 2)) {
                s.push_back('&');
                return c + 1;
            }
            unsigned long code = 0;
            for (size_t i = hex ? 2 : 1; i < semicolon; ++i) {
                const char d = rest[i];
                int digit = -1;
                if (d >= '0' && d <= '9')
                    digit = d - '0';
                else if (hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f')
                    digit = (d | 0x20) - 'a' + 10;
                if (digit < 0) {
                    s.push_back('&');
                    return c + 1;
                }
                // Held above the largest character, so that it stays beyond it.
                code = code > 0x200000 ? code : code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            }
            appendUtf8(code, s);
            return c + 1 + semicolon + 1;
        }
        for (const auto& e : kNamed) {
            if (rest.substr(0, e.name.size()) == e.name) {
                s.push_back(e.value);
                return c + 1 + e.name.size();
            }
        }
        s.push_back('&');
        return c + 1;
    }

    void skipSpace(const char*& q) const {
        while (q < end_ && isSpace(*q)) ++q;
    }

    std::string_view name(const char*& q) const {
        const char* from = q;
        if (q >= end_ || !isNameStart(static_cast<unsigned char>(*q))) return {};
        while (q < end_ && isNameChar(static_cast<unsigned char>(*q))) ++q;
        return {from, static_cast<size_t>(q - from)};
    }

    bool element() {
        const char* q = p_ + 1;
        skipSpace(q);
        const bool closing = q < end_ && *q == '/';
        if (closing) ++q;
        std::string_view tag = name(q);
        if (tag.empty()) return fail("a tag has no name");
        if (closing) {
            skipSpace(q);
            if (q >= end_ || *q != '>') return fail("an end tag is not closed");
            if (stack_.empty()) {
                // An end tag at the document's level ends the document: what
                // follows is not read (as lists were always read).
                p_ = end_;
                return true;
            }
            if (stack_.back().name != tag) return fail("an end tag does not match its element");
            p_ = q + 1;
            close();
            return true;
        }
        attributes_.clear();
        while (true) {
            skipSpace(q);
            if (q >= end_) return fail("a tag is not closed");
            if (isNameStart(static_cast<unsigned char>(*q))) {
                std::string_view attribute = name(q);
                skipSpace(q);
                if (q >= end_ || *q != '=') return fail("an attribute has no value");
                ++q;
                skipSpace(q);
                if (q >= end_ || (*q != '"' && *q != '\'')) return fail("an attribute's value is not quoted");
                const char* valueEnd =
                    static_cast<const char*>(std::memchr(q + 1, *q, static_cast<size_t>(end_ - q - 1)));
                if (!valueEnd) return fail("an attribute's value is not closed");
                for (std::string_view seen : attributes_)
                    if (seen == attribute) return fail("an element repeats an attribute");
                attributes_.push_back(attribute);
                q = valueEnd + 1;
            } else if (*q == '>') {
                if (stack_.size() >= kMaxOpen) return fail("elements are nested too deep");
                p_ = q + 1;
                open(tag);
                return true;
            } else if (*q == '/' && q + 1 < end_ && q[1] == '>') {
                p_ = q + 2;
                open(tag);
                close();
                return true;
            } else {
                return fail("a tag holds something other than attributes");
            }
        }
    }

    // An element starts: what it is to its parent.
    void open(std::string_view tag) {
        content();
        Open child;
        child.name = tag;
        if (stack_.empty()) {
            if (!sawPlist_ && tag == "plist") {
                sawPlist_ = true;
                child.scan = Scan::Plist;
            }
        } else {
            Open& parent = stack_.back();
            if (parent.pending >= 0) {
                fill(parent, child);
                parent.pending = -1;
            }
            if (parent.scan == Scan::Plist && !parent.sawDict && tag == "dict") {
                parent.sawDict = true;
                child.scan = Scan::Top;
            } else if (parent.scan != Scan::None && parent.scan != Scan::Plist && tag == "key") {
                child.isKey = true;
                child.capture = Capture::OwnKey;
            }
        }
        stack_.push_back(child);
    }

    // The element after a key of `parent`: the key's value.
    void fill(const Open& parent, Open& child) {
        switch (parent.scan) {
            case Scan::Top:
                if (parent.pending == kFramesSlot && child.name == "dict") {
                    out_.hasFrames = true;
                    child.scan = Scan::Frames;
                } else if (parent.pending == kMetaSlot) {
                    child.scan = Scan::Meta;
                }
                break;
            case Scan::Frames: {
                FrameList::Entry& entry = out_.entries[static_cast<size_t>(parent.pending)];
                entry.isDict = child.name == "dict";
                if (entry.isDict) {
                    child.scan = Scan::Entry;
                    child.entry = parent.pending;
                }
                break;
            }
            case Scan::Meta:
                if (child.name == "string")
                    child.capture = parent.pending == kRealSlot ? Capture::RealTexture : Capture::Texture;
                break;
            case Scan::Entry: {
                FrameList::Value& value = out_.entries[static_cast<size_t>(parent.entry)].value[parent.pending];
                if (child.name == "string") {
                    value.kind = FrameList::Value::String;
                    child.capture = Capture::EntryValue;
                    child.entry = parent.entry;
                    child.slot = parent.pending;
                } else {
                    value.kind = child.name == "true" ? FrameList::Value::True : FrameList::Value::Other;
                }
                break;
            }
            case Scan::None:
            case Scan::Plist: break;
        }
    }

    // The open element ends; a key tells its dict what comes next.
    void close() {
        const Open done = stack_.back();
        stack_.pop_back();
        if (!done.isKey || stack_.empty()) return;
        Open& parent = stack_.back();
        if (parent.scan == Scan::Frames) {
            FrameList::Entry& entry = out_.entries.emplace_back();
            entry.name = done.keyNamed ? done.keyText.data() : nullptr;
            parent.pending = static_cast<int>(out_.entries.size() - 1);
        } else if (done.keyNamed && parent.scan == Scan::Top) {
            parent.pending = firstKey(parent, done.keyText, kTopNames);
        } else if (done.keyNamed && parent.scan == Scan::Meta) {
            parent.pending = firstKey(parent, done.keyText, kMetaNames);
        } else if (done.keyNamed && parent.scan == Scan::Entry) {
            parent.pending = firstKey(parent, done.keyText, kKeyNames);
        }
    }

    // The place of the key among `names` when it is the first key of that
    // name in the dict; -1 for another key or a name met before.
    template <size_t N>
    static int firstKey(Open& dict, std::string_view key, const std::string_view (&names)[N]) {
        for (size_t i = 0; i < N; ++i) {
            if (key != names[i]) continue;
            if (dict.seen & (1u << i)) return -1;
            dict.seen |= 1u << i;
            return static_cast<int>(i);
        }
        return -1;
    }

    std::string& text_;
    FrameList& out_;
    char* begin_ = nullptr;
    const char* p_ = nullptr;
    const char* end_ = nullptr;
    std::vector<Open> stack_;
    std::vector<std::string_view> attributes_;
    std::vector<size_t> ends_;  // where the kept texts end
    bool onlyDeclarations_ = true;
    bool sawPlist_ = false;
    const char* error_ = "";
};

}  // namespace

bool readFrameList(std::string& text, FrameList& out, std::string* error) {
    out = FrameList();
    return Reader(text, out).read(error);
}

}  // namespace engine
