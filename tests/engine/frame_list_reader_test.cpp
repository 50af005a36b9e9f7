// The frame-list reader: which documents it refuses, and what it keeps of the
// ones it reads (the entries of the frames dict with their values, the
// metadata's texture names), text by text.
#include <gtest/gtest.h>

#include <string>

#include "engine/display/FrameListReader.h"
#include "support/CaseNames.h"

using engine::FrameList;

namespace {

// Listed in the order of FrameList's key constants: describe() uses one index k both here and in
// Entry::value, so a name out of place would label another key's value. A name missing at the end
// would leave a null pointer, which must not be appended to a std::string.
const char* const kKeyNames[FrameList::kKeys] = {"frame",  "textureRect",  "rotated",    "textureRotated",
                                                 "offset", "spriteOffset", "sourceSize", "spriteSourceSize"};

// What the reader kept, in one line: whether there are frames, the texture
// names, then each entry with its values ("-" for a key without text).
std::string describe(const FrameList& list) {
    // An empty frames dict still gives "frames", just with no entries after it. "no frames" means
    // that the first frames key is missing or is not followed by a dict.
    std::string s = list.hasFrames ? "frames" : "no frames";
    if (*list.realTextureFileName || *list.textureFileName)
        s += std::string(" texture ") + list.realTextureFileName + "|" + list.textureFileName;
    for (const FrameList::Entry& e : list.entries) {
        s += " [";
        // The name is null when a key's first content is not text, as in <key></key> or
        // <key><b/>d</key>. It is tested first because a std::string must not be built from a null
        // pointer.
        s += e.name ? "\"" + std::string(e.name) + "\"" : std::string("-");
        // Set apart from an empty dict: <key>c.png</key> with nothing after it prints ["c.png" no
        // dict], while one followed by <dict/> prints ["c.png"].
        if (!e.isDict) s += " no dict";
        // Values come out in key order, not in document order. The first case below has offset
        // before rotated in its text, yet rotated (index 2) is printed before offset (index 4).
        for (int k = 0; k < FrameList::kKeys; ++k) {
            const FrameList::Value& v = e.value[k];
            // None covers a key that is absent and also one with no element after it, such as the
            // last textureRect in the repeated-key case.
            if (v.kind == FrameList::Value::None) continue;
            s += std::string(" ") + kKeyNames[k] + "=";
            // An empty string prints as "" and so differs from an absent key. "other" stands for a
            // value that is neither a string nor true, such as the <key> element that follows
            // frame in one case.
            s += v.kind == FrameList::Value::String ? "\"" + std::string(v.text) + "\""
                 : v.kind == FrameList::Value::True ? "true"
                                                    : "other";
        }
        s += "]";
    }
    return s;
}

// `depth` elements, each inside the one before, around an empty one.
std::string nested(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close += "</a>";
    }
    // The empty <b/> adds a level of its own: nested(2) is <a><a><b/></a></a>, three elements
    // deep. The cases nested(98), which is read, and nested(99), which is refused, therefore put
    // the limit at 99 open levels, counting <b/>.
    return open + "<b/>" + close;
}

std::string inFrames(const std::string& body) {
    return "<plist><dict><key>frames</key><dict>" + body + "</dict></dict></plist>";
}

struct ReadCase {
    const char* what;
    // A std::string and not a pointer, since one case carries a NUL byte followed by more text,
    // which a C string would cut off.
    std::string text;
    // Compared whole with describe()'s line, so a change to that format changes the expected text
    // of the cases here.
    const char* kept;
};

class FrameListReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FrameListReadTest, KeepsWhatTheCacheReads) {
    const ReadCase& c = GetParam();
    // The parameter is const and the reader needs text it can write to, hence the copy. It must
    // also outlive the list, whose names point into it, so it stays untouched until describe() has
    // run.
    std::string text = c.text;
    FrameList list;
    std::string error;
    ASSERT_TRUE(engine::readFrameList(text, list, &error)) << error;
    EXPECT_EQ(describe(list), c.kept);
}

// A plain pointer, so a case that joins it directly to a literal wraps it in std::string first.
const char* const kEntry = "<key>a.png</key><dict><key>frame</key><string>{{1,2},{3,4}}</string></dict>";

// Some expectations need a closer look. In "&amp;&x;" the resolved ampersand is not read again
// together with what follows, which leaves "&&x;". In "a\r\nb\rc\n\rd" each of the pairs \r\n and
// \n\r becomes one LF, as does the lone \r. A key taken as another key's value still counts as a
// key itself: b.png is the value of a.png, which makes a.png "no dict", and then has its own dict.
INSTANTIATE_TEST_SUITE_P(
    Lists, FrameListReadTest,
    ::testing::Values(
        ReadCase{
            "a whole list with its prologue",
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//x//EN\" \"x.dtd\">\n"
            "<!-- made by hand --><plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n"
            "    <key>a.png</key>\n    <dict>\n      <key>frame</key> <string>{{1,2},{3,4}}</string>\n"
            "      <key>offset</key><string>{0,0}</string>\n      <key>rotated</key><true/>\n"
            "      <key>sourceSize</key><string>{3,4}</string>\n    </dict>\n  </dict>\n"
            "  <key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>pic.png</string></dict>\n</dict>\n</plist>\n",
            "frames texture |pic.png [\"a.png\" frame=\"{{1,2},{3,4}}\" rotated=true offset=\"{0,0}\" "
            "sourceSize=\"{3,4}\"]"},
        ReadCase{"the real texture name beside the other",
                 "<plist><dict><key>metadata</key><dict><key>realTextureFileName</key><string>r.png</string>"
                 "<key>textureFileName</key><string>t.png</string></dict><key>frames</key><dict/></dict></plist>",
                 "frames texture r.png|t.png"},
        ReadCase{"a texture name that is no string",
                 "<plist><dict><key>metadata</key><dict><key>textureFileName</key><integer>1</integer></dict>"
                 "<key>frames</key><dict/></dict></plist>",
                 "frames"},
        ReadCase{"entities and character references",
                 inFrames("<key>a&amp;b&lt;&gt;&quot;&apos;&#65;&#x4e2d;.png</key><dict/>"),
                 "frames [\"a&b<>\"'A\xE4\xB8\xAD.png\"]"},
        ReadCase{"an unknown entity and a broken reference stay", inFrames("<key>&nbsp;&#x4g;&#12</key><dict/>"),
                 "frames [\"&nbsp;&#x4g;&#12\"]"},
        ReadCase{"an unknown entity after a resolved one stays", inFrames("<key>&amp;&x;</key><dict/>"),
                 "frames [\"&&x;\"]"},
        ReadCase{"line breaks become LF", inFrames("<key>a\r\nb\rc\n\rd</key><dict/>"), "frames [\"a\nb\nc\nd\"]"},
        ReadCase{"a CDATA section as it stands", inFrames("<key><![CDATA[a&amp;<b>.png]]></key><dict/>"),
                 "frames [\"a&amp;<b>.png\"]"},
        ReadCase{"white space before text is kept, before markup dropped",
                 inFrames("<key>  a.png </key><dict/><key>  <![CDATA[b.png]]></key><dict/>"),
                 "frames [\"  a.png \"] [\"b.png\"]"},
        ReadCase{"only the first content counts",
                 inFrames("<key><!-- x -->a.png</key><dict/><key>b<!-- x -->c</key><dict/>"
                          "<key></key><dict/><key><b/>d</key><dict/>"),
                 "frames [-] [\"b\"] [-] [-]"},
        ReadCase{"a key's value is the next element, whatever it is",
                 inFrames("<key>a.png</key><key>b.png</key><dict><key>frame</key><key>rotated</key><true/></dict>"
                          "<key>c.png</key>"),
                 "frames [\"a.png\" no dict] [\"b.png\" frame=other rotated=true] [\"c.png\" no dict]"},
        ReadCase{"the first key of a name counts, even with nothing after it",
                 inFrames("<key>a.png</key><dict><key>frame</key><string>{{1,2},{3,4}}</string><key>frame</key>"
                          "<string>x</string><key>textureRect</key></dict>"),
                 "frames [\"a.png\" frame=\"{{1,2},{3,4}}\"]"},
        ReadCase{"a string without text", inFrames("<key>a.png</key><dict><key>frame</key><string/></dict>"),
                 "frames [\"a.png\" frame=\"\"]"},
        ReadCase{"the first frames key counts",
                 "<plist><dict><key>frames</key><array/><key>frames</key><dict>" + std::string(kEntry) +
                     "</dict></dict></plist>",
                 "no frames"},
        ReadCase{"frames as the last key", "<plist><dict><key>frames</key></dict></plist>", "no frames"},
        ReadCase{"only the first top-level plist and its first dict",
                 "<other>" + inFrames(kEntry) + "</other><plist><array/><dict><key>frames</key><dict>" + kEntry +
                     "</dict></dict><dict><key>frames</key><dict><key>b.png</key><dict/></dict></dict></plist>" +
                     inFrames("<key>c.png</key><dict/>"),
                 "frames [\"a.png\" frame=\"{{1,2},{3,4}}\"]"},
        ReadCase{"nothing is read after a NUL byte", inFrames(kEntry) + std::string(1, '\0') + "<broken",
                 "frames [\"a.png\" frame=\"{{1,2},{3,4}}\"]"},
        ReadCase{"an end tag at the document's level ends it", inFrames(kEntry) + "</dict><broken",
                 "frames [\"a.png\" frame=\"{{1,2},{3,4}}\"]"},
        ReadCase{"elements nested 98 deep", nested(98), "no frames"},
        ReadCase{"a document without a plist", "<!-- nothing --> <other/>", "no frames"}),
    testsupport::caseNames(&ReadCase::what));

// The reader writes NULs into the text; the texts it keeps read as they were.
TEST(FrameListReader, KeptTextsStayWhileTheTextLives) {
    std::string text = inFrames(kEntry);
    FrameList list;
    ASSERT_TRUE(engine::readFrameList(text, list));
    // An assertion that ends the test, because the lines below index entry 0.
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_STREQ(list.entries[0].name, "a.png");
    // The entry has a frame key and no textureRect, so asking for either of the two must give the
    // text of frame.
    EXPECT_STREQ(list.entries[0].either(FrameList::Frame, FrameList::TextureRect).text, "{{1,2},{3,4}}");
    // The name has to lie inside the buffer of text and not in a copy. Changing, moving or
    // destroying the text while the list is in use would leave such pointers dangling.
    EXPECT_GE(list.entries[0].name, text.data());
    EXPECT_LT(list.entries[0].name, text.data() + text.size());
}

struct RefusedCase {
    const char* what;
    std::string text;
};

class FrameListRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(FrameListRefusedTest, SaysWhatIsWrong) {
    const RefusedCase& c = GetParam();
    std::string text = c.text;
    FrameList list;
    std::string error;
    EXPECT_FALSE(engine::readFrameList(text, list, &error));
    // Only the presence of a message is checked, so its wording may change freely. What the list
    // holds after a refusal is not checked.
    EXPECT_FALSE(error.empty());
}

// The NUL case passes its length, 7 + 1 + 8 = 16, because the constructor without one would stop
// after "<plist>". The NUL ends the reading while plist is still open, hence the refusal; in the
// accepted case above it comes after a complete document. Likewise, white space alone is refused,
// while a document that holds some element but no plist is read.
INSTANTIATE_TEST_SUITE_P(
    Lists, FrameListRefusedTest,
    ::testing::Values(RefusedCase{"an element not closed", "<plist><dict>"},
                      RefusedCase{"a tag not closed", "<plist><dict"},
                      RefusedCase{"end tags crossed", "<plist><dict></plist></dict>"},
                      RefusedCase{"a tag without a name", "<plist>< ></plist>"},
                      RefusedCase{"a name starting with a digit", "<plist><1a/></plist>"},
                      RefusedCase{"an unquoted attribute", "<plist version=1.0></plist>"},
                      RefusedCase{"an attribute without a value", "<plist version></plist>"},
                      RefusedCase{"an attribute's value not closed", "<plist version=\"1.0></plist>"},
                      RefusedCase{"a repeated attribute", "<plist a=\"1\" a=\"2\"></plist>"},
                      RefusedCase{"a comment not closed", "<plist><!-- x </plist>"},
                      RefusedCase{"a CDATA section not closed", "<plist><key><![CDATA[x</key></plist>"},
                      RefusedCase{"a declaration after the root", "<plist/><?xml version=\"1.0\"?>"},
                      RefusedCase{"a declaration inside an element", "<plist><?pi x?></plist>"},
                      RefusedCase{"text running to the end", "<plist/>trailing"},
                      RefusedCase{"white space alone", " \n\t "}, RefusedCase{"elements nested 99 deep", nested(99)},
                      RefusedCase{"an element cut by a NUL byte", std::string("<plist>\0</plist>", 16)}),
    testsupport::caseNames(&RefusedCase::what));

}  // namespace
