// A model singleton that the full reset deletes and the next use recreates
// empty: `Self()` creates it on first use, `reset()` deletes it. Each instance
// carries a generation number (growing with every creation), so callers can
// tell a recreated model from the old one; resets are counted.
#pragma once

template <class T>
class ResettableSingleton {
public:
    static T* Self() {
        if (!instance()) instance() = new T();
        return instance();
    }
    static void reset() {
        ++resets();
        delete instance();
        instance() = nullptr;
    }
    static int resetCount() { return resets(); }
    int getGeneration() const { return generation_; }

protected:
    ResettableSingleton() : generation_(++generations()) {}
    virtual ~ResettableSingleton() = default;
    ResettableSingleton(const ResettableSingleton&) = delete;
    ResettableSingleton& operator=(const ResettableSingleton&) = delete;

private:
    static T*& instance() {
        static T* p = nullptr;
        return p;
    }
    static int& generations() {
        static int n = 0;
        return n;
    }
    static int& resets() {
        static int n = 0;
        return n;
    }

    int generation_;
};
