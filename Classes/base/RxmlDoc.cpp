/*
 * Reads an XML file into a buffer owned by the document, builds a rapidxml tree over it and offers
 * lookups on that tree. Loading, copying and assigning all fill source_ first and then call
 * parseText, which rebuilds the buffer and the tree from it. The outcome of a load goes into one
 * flag shared by all documents; copying and assigning leave that flag alone. The lookups accept a
 * null element and return null, so calls can be chained without checks between them.
 */
#include "base/RxmlDoc.h"

#include <cstdint>
#include <cstring>

#include "base/Singleton.h"
#include "engine/engine.h"

namespace {
// Outcome of the most recent load by any document: true after a read or parse
// failure.
bool g_lastLoadFailed = false;
hollin::ResetHook gLoadOutcomeReset{"XML reader outcome", hollin::ResetOrder::XmlLoadOutcome,
                                    [] { g_lastLoadFailed = false; }, [] { return g_lastLoadFailed; }};

// The sizes are compared first, so a prefix does not match: "id" against "idx" fails on 2 and 3.
bool sameName(const unsigned char* have, size_t haveSize, const char* want) {
    if (!want) want = "";
    size_t wantSize = std::strlen(want);
    return haveSize == wantSize && std::memcmp(have, want, wantSize) == 0;
}
}  // namespace

RxmlDoc::RxmlDoc(const std::string& fileName) {
    auto* files = engine::FileUtils::getInstance();
    std::string fullPath = files->fullPathForFilename(fileName);
    engine::log("@@ LANGD: XML Loader - Loading %s", fullPath.c_str());
    // Enlisted before the flag can turn true, so a reset finds it even after the early return
    // below.
    gLoadOutcomeReset.touch();
    // Tables are read again (the text table at every language choice): the
    // file is opened once and kept while it stays the same.
    std::shared_ptr<const std::string> data = files->getKeptFileData(fullPath);
    if (!data) {
        g_lastLoadFailed = true;
        return;
    }
    source_ = *data;
    g_lastLoadFailed = false;
    parseText();
    if (!document_) g_lastLoadFailed = true;
}

RxmlDoc::RxmlDoc(const RxmlDoc& other) : source_(other.source_) {
    if (!other.text_.empty()) parseText();
}

RxmlDoc& RxmlDoc::operator=(const RxmlDoc& other) {
    // Without this check the clearing below would also empty the source of the copy.
    if (this == &other) return *this;
    // The tree goes before the text, because its nodes point into it.
    document_.reset();
    text_.clear();
    length_ = 0;
    source_ = other.source_;
    if (!other.text_.empty()) parseText();
    return *this;
}

RxmlDoc::~RxmlDoc() = default;

void RxmlDoc::parseText() {
    text_.assign(source_.begin(), source_.end());
    // rapidxml stops at a zero byte. length_ leaves it out: 10 bytes read give 11 in text_ and a
    // length_ of 10.
    text_.push_back(0);
    length_ = static_cast<unsigned>(source_.size());
    document_ = std::make_unique<rapidxml::xml_document<unsigned char>>();
    try {
        document_->parse<rapidxml::parse_default | rapidxml::parse_no_data_nodes>(text_.data());
    } catch (const rapidxml::parse_error& e) {
        engine::log("@@ LANGD: XML Loader - parse error: %s", e.what());
        // A half-built tree is of no use to anyone; drop it.
        document_.reset();
    }
}

bool RxmlDoc::isParseSuccess() { return !g_lastLoadFailed; }

RxmlNode* RxmlDoc::getRootNode() const {
    if (text_.empty() || !document_) return nullptr;
    // Text without any element parses without error, so the root can be null after a successful
    // load.
    return document_->first_node();
}

RxmlNode* RxmlDoc::findNode(RxmlNode* element, const char* name) {
    if (!element) return nullptr;
    for (RxmlNode* child = element->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element && sameName(child->name(), child->name_size(), name)) return child;
    return nullptr;
}

RxmlAttr* RxmlDoc::findAttr(RxmlNode* element, const char* name) {
    if (!element) return nullptr;
    for (RxmlAttr* attr = element->first_attribute(); attr; attr = attr->next_attribute())
        if (sameName(attr->name(), attr->name_size(), name)) return attr;
    return nullptr;
}

RxmlNode* RxmlDoc::nodeForIndex(RxmlNode* element, unsigned index) {
    if (!element) return nullptr;
    RxmlNode* child = element->first_node();
    // index + 1 steps, counted wide so that the largest index does not wrap to 0.
    for (uint64_t step = 0; child && step <= index; ++step) child = child->next_sibling();
    return child;
}

RxmlAttr* RxmlDoc::attrForIndex(RxmlNode* element, unsigned index) {
    if (!element) return nullptr;
    RxmlAttr* attr = element->first_attribute();
    // With attributes a, b and c, index 1 takes two steps and gives c; index 2 runs out and gives
    // null.
    for (uint64_t step = 0; attr && step <= index; ++step) attr = attr->next_attribute();
    return attr;
}

const char* RxmlDoc::valueOf(const RxmlAttr* attr) { return attr ? reinterpret_cast<const char*>(attr->value()) : ""; }

const char* RxmlDoc::nameOf(const RxmlNode* node) { return node ? reinterpret_cast<const char*>(node->name()) : ""; }
