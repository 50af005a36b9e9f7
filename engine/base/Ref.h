// Reference counting for every engine object.
//
// An object starts with one reference owned by its creator. `autorelease`
// hands that reference to the autorelease pool, which drops it when the frame
// ends (Director::tick drains the pool). Containers, parents and RefPtr take
// their own references with `retain` and give them back with `release`.
//
// Engine objects are allocated from the engine's block pool
// (engine/base/BlockPool.h), which keeps objects of one size together,
// except under AddressSanitizer, where every object comes from the global
// allocator so that the sanitizer checks each one for use after free and
// for leaks.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOLED_REFS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOLED_REFS 0
#endif
#endif
#ifndef ENGINE_POOLED_REFS
#define ENGINE_POOLED_REFS 1
#endif

namespace engine {

class Ref {
public:
    Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

#if ENGINE_POOLED_REFS
    // The aligned forms serve over-aligned objects such as nodes.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t align);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept;
#endif

    // Inline: containers, parents and RefPtr retain and release all the time.
    void retain() {
        if (refCount_ == 0) return retainedAfterDestruction();
        ++refCount_;
    }
    void release() {
        if (refCount_ == 0) return releasedAfterDestruction();
        if (--refCount_ == 0) delete this;
    }
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Number of live engine objects; tests use it to find leaks of counted objects.
    static long liveObjectCount();

private:
    // Logged as bugs; the object is left alone.
    static void retainedAfterDestruction();
    static void releasedAfterDestruction();

    unsigned refCount_ = 1;
};

// The pool of autoreleased objects. One pool, drained at the end of each frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* object);
    // Releases every object added before this call. Objects autoreleased while
    // draining stay for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
};

// Retaining holder: retains on construction, copy and assignment, releases on
// destruction or reset.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : p_(o.p_) {
        if (p_) p_->retain();
    }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) {
        if (p_) p_->retain();
    }
    ~RefPtr() {
        if (p_) p_->release();
    }

    RefPtr& operator=(const RefPtr& o) {
        reset(o.p_);
        return *this;
    }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = p_;
            p_ = o.p_;
            o.p_ = nullptr;
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) {
        reset(p);
        return *this;
    }
    RefPtr& operator=(std::nullptr_t) {
        reset(nullptr);
        return *this;
    }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = p_;
        p_ = p;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

private:
    T* p_ = nullptr;
};

// The arguments for the constructor of the object `make` makes (see below).
template <class... Args>
struct ConstructWith {
    std::tuple<Args&&...> args;
};

template <class... Args>
ConstructWith<Args...> constructWith(Args&&... args) {
    return {std::forward_as_tuple(std::forward<Args>(args)...)};
}

// Allocates the objects `make` makes. A class whose constructors are private
// names it a friend (`friend struct engine::MakeAccess;`).
struct MakeAccess {
    template <class T, class... Args>
    static T* allocate(Args&&... args) {
        return new T(std::forward<Args>(args)...);
    }
};

namespace detail {
template <class... Args>
struct StartsWithConstruct : std::false_type {};
template <class... C, class... Rest>
struct StartsWithConstruct<ConstructWith<C...>, Rest...> : std::true_type {};

// Runs the init, if there is one; false when it failed.
template <class T>
bool initialised(T*) {
    return true;
}

template <class T, class Init, class... Args>
bool initialised(T* object, Init&& init, Args&&... args) {
    using Result = std::invoke_result_t<Init, T*, Args...>;
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool>,
                  "an init returns bool (false: it failed) or void (it cannot fail)");
    if constexpr (std::is_void_v<Result>) {
        std::invoke(std::forward<Init>(init), object, std::forward<Args>(args)...);
        return true;
    } else {
        return std::invoke(std::forward<Init>(init), object, std::forward<Args>(args)...);
    }
}

template <class T, class... C, class... Init>
T* makeFrom(ConstructWith<C...> construct, Init&&... init) {
    T* object = std::apply([](auto&&... a) { return MakeAccess::allocate<T>(std::forward<decltype(a)>(a)...); },
                           std::move(construct.args));
    if (!initialised(object, std::forward<Init>(init)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}
}  // namespace detail

// The one way to make a counted object, and so the body of every `create`:
//
//     make<T>()                                  a T, nothing more
//     make<T>(&T::initWith, a, b)                a T whose initWith(a, b) ran
//     make<T>([&](T* t) { ...; return ok; })     a T set up by the function
//     make<T>(constructWith(x, y), init, ...)    the same, from T(x, y)
//
// The init is a member function or anything callable with the new T* and the
// arguments that follow it. One that returns false has failed: the object is
// deleted and the result is null. One that returns void, or none at all,
// cannot fail. Otherwise the object is handed out autoreleased (the pool
// drops the creator's reference when the frame ends). A building step that
// must follow the class's own init goes into the function, after the init:
//
//     return make<T>([&](T* t) { return t->init() && t->build(rows); });
//
// The object comes from T's own operator new (the block pool for engine
// objects in release builds).
template <class T, class... Args>
T* make(Args&&... args) {
    if constexpr (detail::StartsWithConstruct<std::decay_t<Args>...>::value)
        return detail::makeFrom<T>(std::forward<Args>(args)...);
    else
        return detail::makeFrom<T>(ConstructWith<>{}, std::forward<Args>(args)...);
}

}  // namespace engine
