// The one style of test seam: a named function with its production default
// wired in. Code calls the seam like a function; a test assigns a replacement;
// the game's reset (SingletonRegistry::resetAll) puts every replaced seam back
// to its default. A seam exists only where a test needs one.
//
//     // Foo.h
//     struct FooSeams { hollin::Seam<int()> vipLevel{"Foo vipLevel", [] { return DB_User::GetData()->getVipLevel(); }}; };
//     // a test
//     seams.vipLevel = [] { return 3; };
//
// An empty replacement is allowed (a sender that sends nothing): calling it
// does nothing and yields a default value.
//
// A seam is also how a lower layer acts on a higher one (the request layer
// opens the busy indicator, a reply asks the window manager to go back): the
// lower layer declares the seam with a default that does not reach upwards
// (often nothing), and the app installs the real function at start-up
// (app/Links.cpp). Classes/layers.txt lists these seams by name.
#pragma once

#include <functional>
#include <utility>

#include "base/Singleton.h"

namespace hollin {

template <class Signature>
class Seam;

template <class R, class... Args>
class Seam<R(Args...)> final : public Resettable {
public:
    using Function = std::function<R(Args...)>;

    Seam(const char* name, Function production)
        : Resettable(name, ResetOrder::Seams), production_(production), current_(std::move(production)) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    R operator()(Args... args) const {
        if (!current_) return R();
        return current_(std::forward<Args>(args)...);
    }
    // Replaces the function until the next reset (or `restore`).
    Seam& operator=(Function replacement) {
        enlist();
        current_ = std::move(replacement);
        replaced_ = true;
        return *this;
    }
    // False while an empty replacement is in place.
    explicit operator bool() const { return static_cast<bool>(current_); }
    const Function& function() const { return current_; }

    // Makes `production` the default: what the seam calls until a test
    // replaces it, and what every reset restores. Only the app does this, once
    // at start-up.
    void install(Function production) {
        production_ = std::move(production);
        if (!replaced_) current_ = production_;
    }

    void restore() {
        current_ = production_;
        replaced_ = false;
    }
    bool exists() const override { return replaced_; }
    void drop() override { restore(); }

private:
    Function production_;
    Function current_;
    bool replaced_ = false;
};

}  // namespace hollin
