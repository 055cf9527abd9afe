/*
 * Keeps handlers in subscription order and calls them in that order. An owned entry holds the
 * owner's address, for removal by owner, and a weak pointer that shows whether the owner is still
 * alive. Dead entries stay in the list until the next invoke() sweeps them out.
 */
#include "Event.h"

#include <algorithm>

namespace cs {

Event::Handle Event::subscribe(std::function<void()> handler) {
    // Handles count up and are not reused after removal, so invoke() can't mistake a new entry for
    // an old one.
    entries_.push_back({next_, false, nullptr, {}, std::move(handler)});
    return next_++;
}

Event::Handle Event::subscribe(const Trackable& owner, std::function<void()> handler) {
    entries_.push_back({next_, true, &owner, owner.watch(), std::move(handler)});
    return next_++;
}

void Event::unsubscribe(Handle handle) {
    std::erase_if(entries_, [handle](const Entry& e) { return e.handle == handle; });
}

void Event::unsubscribeAll(const Trackable& owner) {
    std::erase_if(entries_, [&owner](const Entry& e) { return e.owned && e.ownerAddress == &owner; });
}

void Event::invoke() {
    std::erase_if(entries_, [](const Entry& e) { return e.owned && e.owner.expired(); });
    // Handlers may change the list: walk a snapshot of handles and look each one up again.
    std::vector<Handle> handles;
    handles.reserve(entries_.size());
    // A handler subscribed during the dispatch is not in this snapshot and first runs at the next
    // invoke().
    for (const Entry& e : entries_) handles.push_back(e.handle);
    for (Handle h : handles) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [h](const Entry& e) { return e.handle == h; });
        if (it == entries_.end()) continue;
        // An earlier handler in this same dispatch may have destroyed the owner.
        if (it->owned && it->owner.expired()) continue;
        std::function<void()> handler = it->handler;  // the entry may go away while it runs
        handler();
    }
}

int Event::subscriberCount() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& e) { return !e.owned || !e.owner.expired(); }));
}

}  // namespace cs
