// The XML document reader: loading, the load flag shared by all documents,
// lookups, the index walk that starts at the second child, and copies.
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "base/RxmlDoc.h"
#include "support/EngineFixture.h"

namespace {

// A document is loaded and parsed in its constructor, and the tests then walk its tree with static
// helpers that take plain node pointers. Success is reported through one flag common to all
// documents, so it has to be read before another one is loaded. A root can be missing even after a
// successful load, and the helpers answer null for a null node. Copies are checked after the
// original is gone, since nodes belong to the document that parsed them.
class XmlDocTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Bare names such as "rows.xml" are looked up under this folder.
        engine::FileUtils::getInstance()->setResourceRoot(std::string(HOLLIN_TEST_DATA_DIR) + "/shell/xml");
    }
    static std::string attr(RxmlNode* node, const char* name) {
        RxmlAttr* a = RxmlDoc::findAttr(node, name);
        // A missing attribute gets its own text, so it is not mistaken for one that is present but
        // empty.
        return a ? RxmlDoc::valueOf(a) : "<none>";
    }
};

TEST_F(XmlDocTest, ReadsRowsAndTheirAttributes) {
    // The constructor writes the log line, so capturing has to begin before the document is
    // created.
    engine::LogCapture log;
    RxmlDoc doc("rows.xml");
    ASSERT_TRUE(RxmlDoc::isParseSuccess());
    EXPECT_TRUE(
        log.contains("@@ LANGD: XML Loader - Loading " + std::string(HOLLIN_TEST_DATA_DIR) + "/shell/xml/rows.xml"));

    RxmlNode* root = doc.getRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(RxmlDoc::nameOf(root), "table") << "declaration and comments make no nodes";

    RxmlNode* first = root->first_node();
    EXPECT_EQ(attr(first, "name"), "first") << "the first of two attributes with one name";
    EXPECT_EQ(attr(first, "Name"), "<none>") << "names compare case-sensitively";
    EXPECT_EQ(attr(first, nullptr), "<none>");
    RxmlNode* second = first->next_sibling();
    EXPECT_EQ(attr(second, "name"), "Tom & Jerry") << "entity references are expanded";
    EXPECT_EQ(attr(second, "empty"), "");

    RxmlNode* note = RxmlDoc::findNode(root, "note");
    ASSERT_NE(note, nullptr);
    // The cast is needed because the parser's character type is not plain char.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(note->value())), "  kept as it is  ")
        << "element text is the element's value, untrimmed";
    EXPECT_EQ(note->first_node(), nullptr) << "no separate data nodes";
    EXPECT_EQ(RxmlDoc::findNode(root, "Row"), nullptr);
    EXPECT_EQ(RxmlDoc::findNode(root, "row"), first);
}

TEST_F(XmlDocTest, IndexWalkStartsAtTheSecondChild) {
    RxmlDoc doc("rows.xml");
    RxmlNode* root = doc.getRootNode();
    ASSERT_NE(root, nullptr);
    RxmlNode* first = root->first_node();
    struct Case {
        unsigned index;
        const char* nodeName;  // nullptr = no node
        const char* attrName;  // attribute of the first row reached by the same index
    };
    // Index i means item i + 1, for children and attributes alike. With UINT_MAX that sum would
    // wrap to 0 and give the first item, so it must be caught and answered with null.
    const Case cases[] = {
        {0, "row", "name"},            // second child, second attribute
        {1, "note", "name"},           // the duplicate name is the third attribute
        {2, nullptr, nullptr},         // children run out
        {UINT_MAX, nullptr, nullptr},  // an index that wrapped below zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        RxmlNode* node = RxmlDoc::nodeForIndex(root, c.index);
        RxmlAttr* a = RxmlDoc::attrForIndex(first, c.index);
        if (c.nodeName) {
            ASSERT_NE(node, nullptr);
            EXPECT_STREQ(RxmlDoc::nameOf(node), c.nodeName);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(a->name())), c.attrName);
        } else {
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(a, nullptr);
        }
    }
    // Walking by index reaches the duplicate attribute that findAttr() hides, as it stops at the
    // first match.
    EXPECT_EQ(std::string(RxmlDoc::valueOf(RxmlDoc::attrForIndex(first, 1))), "shadowed");
    EXPECT_EQ(RxmlDoc::nodeForIndex(root, 0), first->next_sibling());
    // Null goes in and null comes out, so lookups can be chained and checked once at the end.
    EXPECT_EQ(RxmlDoc::nodeForIndex(nullptr, 0), nullptr);
    EXPECT_EQ(RxmlDoc::attrForIndex(nullptr, 0), nullptr);
    EXPECT_EQ(RxmlDoc::findNode(nullptr, "row"), nullptr);
    EXPECT_EQ(RxmlDoc::findAttr(nullptr, "id"), nullptr);
}

TEST_F(XmlDocTest, LoadFlagFollowsTheMostRecentLoad) {
    struct Step {
        const char* file;
        bool success;
        bool hasRoot;
        bool rootHasChildren;
    };
    // Good and bad files alternate, so the flag has to change in both directions; a failure must
    // not stick, nor an earlier success show through.
    const Step steps[] = {
        {"rows.xml", true, true, true},        {"missing.xml", false, false, false},
        {"empty_root.xml", true, true, false}, {"malformed.xml", false, false, false},
        {"rows.xml", true, true, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.file);
        RxmlDoc doc(s.file);
        EXPECT_EQ(RxmlDoc::isParseSuccess(), s.success);
        RxmlNode* root = doc.getRootNode();
        EXPECT_EQ(root != nullptr, s.hasRoot);
        if (root) {
            EXPECT_EQ(root->first_node() != nullptr, s.rootHasChildren);
        }
    }
}

TEST_F(XmlDocTest, AnEmptyFileParsesToNoRoot) {
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(writableDir_ + "empty.xml", ""));
    RxmlDoc doc(writableDir_ + "empty.xml");
    // A successful load does not promise a root, so callers have to check both.
    EXPECT_TRUE(RxmlDoc::isParseSuccess());
    EXPECT_EQ(doc.getRootNode(), nullptr);
}

TEST_F(XmlDocTest, CopiesParseTheirOwnText) {
    // The in-place parse rewrites the text; a copy must still read the file's
    // contents, and must outlive the original.
    auto original = std::make_unique<RxmlDoc>("rows.xml");
    RxmlDoc copy(*original);
    RxmlDoc assigned("empty_root.xml");
    // The target already holds another document, whose tree must be replaced, not added to.
    assigned = *original;
    // The original is destroyed before either copy is read, so a node still pointing into its text
    // would show up here.
    original.reset();
    for (RxmlDoc* doc : {&copy, &assigned}) {
        RxmlNode* root = doc->getRootNode();
        ASSERT_NE(root, nullptr);
        RxmlNode* second = RxmlDoc::nodeForIndex(root, 0);
        // Parsing has already turned the entity into "&" in the original's text. Parsing that
        // rewritten text again would not give the same result, so the copy needs the text as it
        // was in the file.
        EXPECT_EQ(attr(second, "name"), "Tom & Jerry");
        EXPECT_NE(RxmlDoc::findNode(root, "note"), nullptr);
    }

    RxmlDoc missing("missing.xml");
    RxmlDoc emptyCopy(missing);
    EXPECT_EQ(emptyCopy.getRootNode(), nullptr);
    // Assigning a document that loaded nothing has to clear the old tree as well.
    copy = missing;
    EXPECT_EQ(copy.getRootNode(), nullptr);
    // Self-assignment, here of an empty document, must leave it as it was.
    copy = copy;
    EXPECT_EQ(copy.getRootNode(), nullptr);

    RxmlDoc broken("malformed.xml");
    // Copying a document whose parse failed gives another one without a root.
    RxmlDoc brokenCopy(broken);
    EXPECT_EQ(brokenCopy.getRootNode(), nullptr);
}

}  // namespace
