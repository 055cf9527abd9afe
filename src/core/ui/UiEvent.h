#pragma once
// Interface events (a button's click, a toggle's or slider's value change): calls bound in scene
// files plus listeners added by code.
//
// A bound call names a registered method and a target object, with at most one fixed argument:
//
//     "onClick": [ { "target": "@/SettingsManager", "method": "SettingsManager.setQuality", "intArg": 2 } ]
//
// Methods are registered once at start-up (next to the component types):
//
//     UiMethods::instance().add("SettingsManager.setQuality", &SettingsManager::setQuality);
//
// removeAllListeners() drops the listeners added by code and keeps the bound calls, so a dialog can
// rewire its buttons without losing the click sound a designer bound to them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/scene/Fields.h"
#include "core/scene/Ref.h"
#include "core/scene/SceneObject.h"

namespace cs {

class Component;

/// One call bound in a scene file.
struct UiCall {
    Ref<SceneObject> target;
    std::string method;  // "Type.method", as registered with UiMethods
    int intArg = 0;
    float floatArg = 0;
    bool boolArg = false;
    std::string stringArg;
    Ref<SceneObject> objectArg;  // for methods taking a component: its first one of that type here

    static void describe(Fields<UiCall>& f);
};

/// Methods that scene files may bind to interface events, by name.
class UiMethods {
public:
    struct Entry {
        /// The component of the target object the method runs on, or nullptr.
        std::function<Component*(SceneObject&)> find;
        std::function<void(Component&, const UiCall&)> call;
        std::string targetType;  // for messages
    };

    [[nodiscard]] static UiMethods& instance();

    template <class T>
    void add(std::string name, void (T::*m)()) {
        put<T>(std::move(name), [m](T& t, const UiCall&) { (t.*m)(); });
    }
    template <class T>
    void add(std::string name, void (T::*m)(int)) {
        put<T>(std::move(name), [m](T& t, const UiCall& c) { (t.*m)(c.intArg); });
    }
    template <class T>
    void add(std::string name, void (T::*m)(float)) {
        put<T>(std::move(name), [m](T& t, const UiCall& c) { (t.*m)(c.floatArg); });
    }
    template <class T>
    void add(std::string name, void (T::*m)(bool)) {
        put<T>(std::move(name), [m](T& t, const UiCall& c) { (t.*m)(c.boolArg); });
    }
    template <class T>
    void add(std::string name, void (T::*m)(std::string)) {
        put<T>(std::move(name), [m](T& t, const UiCall& c) { (t.*m)(c.stringArg); });
    }
    template <class T>
    void add(std::string name, void (T::*m)(const std::string&)) {
        put<T>(std::move(name), [m](T& t, const UiCall& c) { (t.*m)(c.stringArg); });
    }
    /// A method taking a component: the first component of type A on `objectArg` (nullptr if none).
    template <class T, class A>
        requires std::is_base_of_v<Component, A>
    void add(std::string name, void (T::*m)(A*)) {
        put<T>(std::move(name), [m](T& t, const UiCall& c) {
            SceneObject* o = c.objectArg.get();
            (t.*m)(o ? o->getComponent<A>() : nullptr);
        });
    }
    /// Any other signature: the caller unpacks the call itself.
    template <class T>
    void addCustom(std::string name, std::function<void(T&, const UiCall&)> call) {
        put<T>(std::move(name), std::move(call));
    }

    [[nodiscard]] const Entry* find(std::string_view name) const;
    /// For tests.
    void clear() { entries_.clear(); }

private:
    template <class T>
    void put(std::string name, std::function<void(T&, const UiCall&)> call) {
        Entry e;
        e.find = [](SceneObject& o) -> Component* { return o.getComponent<T>(); };
        e.call = [call = std::move(call)](Component& c, const UiCall& u) { call(static_cast<T&>(c), u); };
        e.targetType = demangledName(typeid(T));
        entries_[std::move(name)] = std::move(e);
    }
    std::map<std::string, Entry, std::less<>> entries_;
};

/// Checks bound calls when their owner is created, logging each problem with the owner's path,
/// e.g. "/Canvas/PlayButton [Button].onClick[0]: no method "Game.play" is registered".
void validateUiCalls(const std::vector<UiCall>& calls, const Component& owner, std::string_view field);
/// Runs bound calls in order; calls whose target is gone or wrong are skipped (they were reported on creation).
void runUiCalls(const std::vector<UiCall>& calls);

/// Listeners added by code, safe against adding and removing during a dispatch.
template <class... Args>
class UiListeners {
public:
    using Handle = std::uint64_t;

    Handle addListener(std::function<void(Args...)> fn) { return push(nullptr, std::move(fn)); }
    /// A listener dropped once `owner` is destroyed.
    Handle addListener(const Trackable& owner, std::function<void(Args...)> fn) { return push(&owner, std::move(fn)); }
    void removeListener(Handle h) {
        for (Entry& e : entries_)
            if (e.handle == h) e.removed = true;
        compact();
    }
    void removeAllListeners() {
        for (Entry& e : entries_) e.removed = true;
        compact();
    }
    [[nodiscard]] int listenerCount() const {
        int n = 0;
        for (const Entry& e : entries_)
            if (!e.removed && (!e.owned || !e.owner.expired())) ++n;
        return n;
    }
    /// Calls every listener; listeners added during the call wait for the next one.
    void notify(Args... args) {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n && i < entries_.size(); ++i) {
            if (entries_[i].removed || (entries_[i].owned && entries_[i].owner.expired())) continue;
            std::function<void(Args...)> fn = entries_[i].fn;  // the entry may move while it runs
            fn(args...);
        }
        --depth_;
        compact();
    }

private:
    struct Entry {
        Handle handle;
        bool owned;
        std::weak_ptr<const char> owner;
        std::function<void(Args...)> fn;
        bool removed = false;
    };
    Handle push(const Trackable* owner, std::function<void(Args...)> fn) {
        Entry e{next_++, owner != nullptr, owner ? owner->watch() : std::weak_ptr<const char>{}, std::move(fn)};
        entries_.push_back(std::move(e));
        return entries_.back().handle;
    }
    void compact() {
        if (depth_ > 0) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed || (e.owned && e.owner.expired()); });
    }
    std::vector<Entry> entries_;
    Handle next_ = 1;
    int depth_ = 0;
};

/// An interface event: calls bound in the scene (run first, with their fixed arguments) and
/// listeners added by code (given the event's own arguments).
template <class... Args>
class UiEvent : public UiListeners<Args...> {
public:
    void invoke(Args... args) {
        runUiCalls(calls);
        this->notify(args...);
    }

    std::vector<UiCall> calls;  // authored; copied when an object is instantiated (listeners are not)
};

template <class... Args>
struct UiEventCodec final : Codec {
    [[nodiscard]] const Codec& inner() const { return CodecFor<std::vector<UiCall>>::get(); }
    [[nodiscard]] std::string expected() const override { return "an array of calls"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        return inner().read(&static_cast<UiEvent<Args...>*>(value)->calls, node, ctx);
    }
    void copy(const void* from, void* to, const CloneContext& ctx) const override {
        inner().copy(&static_cast<const UiEvent<Args...>*>(from)->calls, &static_cast<UiEvent<Args...>*>(to)->calls, ctx);
    }
};

template <class... Args>
struct CodecFor<UiEvent<Args...>> {
    static const Codec& get() {
        static const UiEventCodec<Args...> codec;
        return codec;
    }
};

}  // namespace cs
