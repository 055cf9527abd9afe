#pragma once
// Class-wide events without arguments: subscribers read the new values from the publisher.
// A handler may unsubscribe itself or others during a dispatch; a subscriber that has been
// destroyed is never called.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/scene/Ref.h"

namespace cs {

class Event {
public:
    using Handle = std::uint64_t;

    /// A handler with no owner; it stays until unsubscribed.
    Handle subscribe(std::function<void()> handler);
    /// A handler that is dropped once `owner` is destroyed.
    Handle subscribe(const Trackable& owner, std::function<void()> handler);
    template <class T>
    Handle subscribe(T* owner, void (T::*member)()) {
        return subscribe(*owner, [owner, member] { (owner->*member)(); });
    }
    void unsubscribe(Handle handle);
    /// Removes every handler of `owner`.
    void unsubscribeAll(const Trackable& owner);
    void clear() { entries_.clear(); }
    void invoke();
    [[nodiscard]] int subscriberCount() const;

private:
    struct Entry {
        Handle handle;
        bool owned;
        const Trackable* ownerAddress;
        std::weak_ptr<const char> owner;
        std::function<void()> handler;
    };
    std::vector<Entry> entries_;
    Handle next_ = 1;
};

}  // namespace cs
