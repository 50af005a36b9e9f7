// One XML asset read through the engine's file utilities and parsed in place
// with rapidxml. Tables build a document on the stack, copy the attribute
// values they keep into their own rows, and let the document go: names and
// values point into the document's text and die with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

using RxmlNode = rapidxml::xml_node<unsigned char>;
using RxmlAttr = rapidxml::xml_attribute<unsigned char>;

class RxmlDoc {
public:
    // Loads and parses the file, found through the search paths. The outcome
    // is known only through isParseSuccess().
    explicit RxmlDoc(const std::string& fileName);
    // The copy takes its own copy of the other document's text and parses it
    // afresh; a copy of a document that holds nothing is empty.
    RxmlDoc(const RxmlDoc& other);
    RxmlDoc& operator=(const RxmlDoc& other);
    virtual ~RxmlDoc();

    // True when the most recent load by any document read its file and parsed
    // it without error. Read it right after constructing the document.
    static bool isParseSuccess();

    // The root element (first child of the document); null when nothing was
    // loaded or parsed.
    RxmlNode* getRootNode() const;

    // First child element / attribute whose name equals `name` byte for byte
    // (a null name compares as ""); null when element is null or none matches.
    static RxmlNode* findNode(RxmlNode* element, const char* name);
    static RxmlAttr* findAttr(RxmlNode* element, const char* name);

    // Walks from the first child forward by index + 1 siblings: index 0 gives
    // the SECOND child, index n the child at zero-based position n + 1. Null
    // when element is null or the children run out (an index that wrapped
    // below zero therefore gives null).
    static RxmlNode* nodeForIndex(RxmlNode* element, unsigned index);
    static RxmlAttr* attrForIndex(RxmlNode* element, unsigned index);

    // The value of an attribute as text ("" for a null attribute).
    static const char* valueOf(const RxmlAttr* attr);
    static const char* nameOf(const RxmlNode* node);

private:
    void parseText();

    std::unique_ptr<rapidxml::xml_document<unsigned char>> document_;
    // The bytes being parsed in place, with a terminating zero.
    std::vector<unsigned char> text_;
    unsigned length_ = 0;
    // The file's bytes as read: the in-place parse rewrites text_, so a copy
    // parses these instead.
    std::string source_;
};
