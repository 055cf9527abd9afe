#pragma once
// Component type tests for the interface's per-frame walks. dynamic_cast compares type names with
// strcmp on this toolchain, and the walks ask "is this a RectTransform / a Graphic?" of every
// component every frame, so the answer is remembered per concrete type: whether it is a T, and
// where the T part sits inside it. That offset is fixed for a concrete type because components
// never inherit virtually.

#include <cstddef>
#include <typeinfo>
#include <vector>

#include "core/scene/Component.h"

namespace cs {

namespace uicast {
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;

// The offset of T inside a component of the given concrete type, or kNotA. Main thread only, as
// the interface. A handful of component types ever appear in an interface, so a flat list is
// quicker than a hash map.
template <class T>
std::ptrdiff_t offsetOf(Component* c) {
    struct Known {
        const std::type_info* type;
        std::ptrdiff_t offset;
    };
    static std::vector<Known> known;
    const std::type_info* t = &typeid(*c);
    for (const Known& k : known)
        if (k.type == t) return k.offset;
    T* as = dynamic_cast<T*>(c);
    const std::ptrdiff_t offset = as ? reinterpret_cast<char*>(as) - reinterpret_cast<char*>(c) : kNotA;
    known.push_back({t, offset});
    return offset;
}
}  // namespace uicast

template <class T>
[[nodiscard]] bool uiIsA(const Component* c) {
    return c && uicast::offsetOf<T>(const_cast<Component*>(c)) != uicast::kNotA;
}

/// The component as T (a Component type or an interface it implements), or nullptr.
template <class T>
[[nodiscard]] T* uiCast(Component* c) {
    if (!c) return nullptr;
    const std::ptrdiff_t offset = uicast::offsetOf<T>(c);
    return offset == uicast::kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

/// The first component of type T on an object, or nullptr.
template <class T>
[[nodiscard]] T* uiFind(const SceneObject& o) {
    for (const auto& c : o.components())
        if (T* t = uiCast<T>(c.get())) return t;
    return nullptr;
}

}  // namespace cs
