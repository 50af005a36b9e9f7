// The keypad: back and menu keys. The most recently added delegate receives
// the key and swallows it.
#pragma once

#include <vector>

namespace engine {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}
};

class KeypadDispatcher {
public:
    void addDelegate(KeypadDelegate* d);
    void removeDelegate(KeypadDelegate* d);
    bool isRegistered(const KeypadDelegate* d) const;
    // Injection: delivers to the most recently added delegate.
    void dispatchBackClicked();
    void dispatchMenuClicked();
    static void forget(KeypadDelegate* d);

private:
    std::vector<KeypadDelegate*> delegates_;
};

}  // namespace engine
