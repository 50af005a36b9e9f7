// Value objects: counted boxes for numbers, texts, arrays and dictionaries, used
// as window arguments, notification objects and action arguments. Type tests
// are dynamic_cast or the helpers `isA` / `as` below.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// The one number box here with a setter: a change made through setValue is seen by every holder of
// the same object.
class Integer : public Ref {
public:
    static Integer* create(int v) { return make<Integer>(constructWith(v)); }
    explicit Integer(int v) : value_(v) {}
    int getValue() const { return value_; }
    void setValue(int v) { value_ = v; }

private:
    int value_;
};

// Float, Double and Integer are unrelated types to a dynamic_cast: as<Double> on a Float gives
// null, so a reader must ask for the type that was stored.
class Float : public Ref {
public:
    static Float* create(float v) { return make<Float>(constructWith(v)); }
    explicit Float(float v) : value_(v) {}
    float getValue() const { return value_; }

private:
    float value_;
};

class Double : public Ref {
public:
    static Double* create(double v) { return make<Double>(constructWith(v)); }
    explicit Double(double v) : value_(v) {}
    double getValue() const { return value_; }

private:
    double value_;
};

class Bool : public Ref {
public:
    static Bool* create(bool v) { return make<Bool>(constructWith(v)); }
    explicit Bool(bool v) : value_(v) {}
    bool getValue() const { return value_; }

private:
    bool value_;
};

class String : public Ref {
public:
    static String* create(const std::string& s) { return make<String>(constructWith(s)); }
    explicit String(std::string s) : value_(std::move(s)) {}
    const std::string& getString() const { return value_; }
    // The pointer belongs to this object's string and is valid only as long as the String lives; a
    // caller that may outlast it must copy the text.
    const char* getCString() const { return value_.c_str(); }
    // Counts bytes, so a UTF-8 text with accented letters is longer here than its number of
    // characters.
    size_t length() const { return value_.size(); }
    int intValue() const;
    bool isEqual(const std::string& s) const { return value_ == s; }

private:
    std::string value_;
};

// An ordered list of retained objects.
class Array : public Ref {
public:
    static Array* create() { return make<Array>(); }
    static Array* createWithObjects(std::initializer_list<Ref*> objects);
    Array() = default;
    ~Array() override;

    // Null is ignored, so stored entries are never null and a null from objectAtIndex means out of
    // range.
    void addObject(Ref* object);
    void insertObject(Ref* object, size_t index);
    void removeObject(Ref* object);  // first occurrence
    void removeObjectAtIndex(size_t index);
    void removeLastObject();
    void removeAllObjects();
    void replaceObjectAtIndex(size_t index, Ref* object);
    Ref* objectAtIndex(size_t index) const;  // none when out of range
    Ref* lastObject() const;
    size_t count() const { return items_.size(); }
    bool containsObject(const Ref* object) const;
    // Compares addresses, not contents: two String objects with equal text are different entries.
    long indexOfObject(const Ref* object) const;  // -1 when absent
    // A live view, not a copy. Adding or removing entries while looping over it invalidates the
    // iterators, and the pointers come without an extra reference.
    const std::vector<Ref*>& data() const { return items_; }

private:
    std::vector<Ref*> items_;
};

// Text keys to retained objects.
class Dictionary : public Ref {
public:
    static Dictionary* create() { return make<Dictionary>(); }
    Dictionary() = default;
    ~Dictionary() override;
    // Replaces and releases what the key held before.
    void setObject(Ref* object, const std::string& key);
    // Returns null for an unknown key; the dictionary keeps its reference, so a caller that holds
    // the object beyond its removal must retain it.
    Ref* objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    void removeAllObjects();
    size_t count() const { return items_.size(); }
    std::vector<std::string> allKeys() const;
    const std::map<std::string, Ref*>& data() const { return items_; }

private:
    std::map<std::string, Ref*> items_;
};

// Gives null both for a null object and for one of another type, so a single check covers both.
// The reference count is not touched.
template <class T>
T* as(Ref* object) {
    return dynamic_cast<T*>(object);
}
template <class T>
const T* as(const Ref* object) {
    return dynamic_cast<const T*>(object);
}
// Also true for classes derived from the one asked for, and false for null.
template <class T>
bool isA(const Ref* object) {
    return dynamic_cast<const T*>(object) != nullptr;
}

}  // namespace engine
