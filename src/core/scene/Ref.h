#pragma once
// Handles to scene objects and components that read as empty once the target is destroyed, so
// "does it still exist?" is a cheap, safe question.

#include <cassert>
#include <memory>

namespace cs {

/// Base of everything a Ref can point at: owns a liveness token that dies with the object.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) : token_(std::make_shared<char>(0)) {}
    Trackable& operator=(const Trackable&) { return *this; }
    virtual ~Trackable() = default;

    [[nodiscard]] std::weak_ptr<const char> watch() const { return token_; }

private:
    std::shared_ptr<const char> token_ = std::make_shared<char>(0);
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target) {
        if (target) alive_ = static_cast<const Trackable*>(target)->watch();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

    /// The target, or nullptr once it has been destroyed (or was never set).
    [[nodiscard]] T* get() const { return alive_.expired() ? nullptr : ptr_; }
    [[nodiscard]] explicit operator bool() const { return get() != nullptr; }
    /// Dereferencing asserts in debug builds (the failure names T); test the Ref or use get() first.
    T* operator->() const {
        T* target = get();
        assert(target && "Ref: the target was destroyed or never set; test the Ref (or use get()) before using it");
        return target;
    }
    T& operator*() const {
        T* target = get();
        assert(target && "Ref: the target was destroyed or never set; test the Ref (or use get()) before using it");
        return *target;
    }
    void reset() { *this = Ref{}; }

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const char> alive_;
};

}  // namespace cs
