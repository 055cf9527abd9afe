#pragma once
// Authored fields: public members described once by member pointer, with the JSON key equal to the
// member name. The loader reads them from scene files and instantiation copies them.
//
//     void CarSetup::describe(Fields<CarSetup>& f) {
//         f.add("carName", &CarSetup::carName);
//         f.add("price", &CarSetup::price);
//     }
//
// A field type without a codec does not compile. Supported: bool, int, float, double, std::string,
// Vec2, Vec3, Quat (Euler degrees), Color, AnimationCurve, enumerations (as integers), Ref<SceneObject>,
// Ref<Component type>, std::vector of any of these, and plain records that have a describe() of their own.

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/foundation/Curve.h"
#include "core/foundation/Quat.h"
#include "core/foundation/Vec.h"
#include "core/scene/Ref.h"

namespace cs {

class Component;
class SceneObject;
struct ComponentType;
struct JsonNode;      // a value of the file being loaded; only the loader knows what it is
class LoadContext;    // where in which file, and the errors so far

/// Maps objects and components of an instantiated original onto their copies.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    [[nodiscard]] virtual SceneObject* map(SceneObject* original) const = 0;
    [[nodiscard]] virtual Component* map(Component* original) const = 0;
};

struct Codec {
    virtual ~Codec() = default;
    /// What the file must hold, for messages: "an integer", "3 numbers".
    [[nodiscard]] virtual std::string expected() const = 0;
    virtual bool read(void* value, const JsonNode& node, LoadContext& ctx) const = 0;
    virtual void copy(const void* from, void* to, const CloneContext& ctx) const = 0;
};

struct FieldEntry {
    std::string name;
    const Codec* codec;
    std::function<void*(void*)> address;  // owner → member
};

class FieldList {
public:
    [[nodiscard]] const std::vector<FieldEntry>& entries() const { return entries_; }
    [[nodiscard]] const FieldEntry* find(std::string_view name) const;
    void push(FieldEntry e) { entries_.push_back(std::move(e)); }

private:
    std::vector<FieldEntry> entries_;
};

template <class M, class Enable = void>
struct CodecFor;  // no definition: the member type has no codec

template <class Owner>
class Fields {
public:
    explicit Fields(FieldList& list) : list_(list) {}
    template <class M, class C>
        requires std::is_base_of_v<C, Owner>
    void add(const char* name, M C::*member) {
        list_.push(FieldEntry{name, &CodecFor<M>::get(),
                              [member](void* owner) -> void* { return &(static_cast<Owner*>(owner)->*member); }});
    }

private:
    FieldList& list_;
};

template <class T>
concept DescribedRecord = requires(Fields<T>& f) { T::describe(f); };

// The loader's side of the codecs (defined with the JSON reader).
namespace fieldio {
bool readInteger(const JsonNode& node, LoadContext& ctx, long long& out);
/// Calls `element` for each item; `count` is set first so the caller can size its storage.
bool readArray(const JsonNode& node, LoadContext& ctx, const std::function<void(size_t)>& count,
               const std::function<bool(size_t, const JsonNode&)>& element);
bool readRecord(const JsonNode& node, LoadContext& ctx, const FieldList& fields, void* record);
/// Resolves an object reference once every object of the file exists; `assign` returns an error text or "".
bool readObjectRef(const JsonNode& node, LoadContext& ctx, std::function<std::string(SceneObject*)> assign);
std::string typeNameOf(const ComponentType& type);
Component* findComponentOfType(SceneObject& object, const ComponentType& type);
/// For codecs of other layers: reports a problem at the field being read; and the value's kind.
void fail(LoadContext& ctx, const std::string& problem);
[[nodiscard]] bool isString(const JsonNode& node);
[[nodiscard]] bool isObject(const JsonNode& node);
}  // namespace fieldio

template <class V>
struct ValueCodecBase : Codec {
    void copy(const void* from, void* to, const CloneContext&) const override {
        *static_cast<V*>(to) = *static_cast<const V*>(from);
    }
};

#define CS_DECLARE_CODEC(T)                \
    template <>                            \
    struct CodecFor<T> {                   \
        static const Codec& get();         \
    };
CS_DECLARE_CODEC(bool)
CS_DECLARE_CODEC(int)
CS_DECLARE_CODEC(float)
CS_DECLARE_CODEC(double)
CS_DECLARE_CODEC(std::string)
CS_DECLARE_CODEC(Vec2)
CS_DECLARE_CODEC(Vec3)
CS_DECLARE_CODEC(Quat)
CS_DECLARE_CODEC(Color)
CS_DECLARE_CODEC(AnimationCurve)
CS_DECLARE_CODEC(Ref<SceneObject>)
#undef CS_DECLARE_CODEC

template <class E>
struct EnumCodec final : ValueCodecBase<E> {
    std::string expected() const override { return "an integer"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        long long v = 0;
        if (!fieldio::readInteger(node, ctx, v)) return false;
        *static_cast<E*>(value) = static_cast<E>(v);
        return true;
    }
};

template <class E>
    requires std::is_enum_v<E>
struct CodecFor<E> {
    static const Codec& get() {
        static const EnumCodec<E> codec;
        return codec;
    }
};

template <class T>
struct VectorCodec final : Codec {
    std::string expected() const override { return "an array"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        auto& vec = *static_cast<std::vector<T>*>(value);
        const Codec& inner = CodecFor<T>::get();
        return fieldio::readArray(
            node, ctx, [&](size_t n) { vec.assign(n, T{}); },
            [&](size_t i, const JsonNode& item) { return inner.read(&vec[i], item, ctx); });
    }
    void copy(const void* from, void* to, const CloneContext& ctx) const override {
        const auto& src = *static_cast<const std::vector<T>*>(from);
        auto& dst = *static_cast<std::vector<T>*>(to);
        dst.assign(src.size(), T{});
        const Codec& inner = CodecFor<T>::get();
        for (size_t i = 0; i < src.size(); ++i) inner.copy(&src[i], &dst[i], ctx);
    }
};

template <class T>
struct CodecFor<std::vector<T>> {
    static const Codec& get() {
        static const VectorCodec<T> codec;
        return codec;
    }
};

template <class T>
struct ComponentRefCodec final : Codec {
    std::string expected() const override { return "a reference (\"@/path\")"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override;
    void copy(const void* from, void* to, const CloneContext& ctx) const override {
        T* original = static_cast<const Ref<T>*>(from)->get();
        *static_cast<Ref<T>*>(to) = Ref<T>(original ? static_cast<T*>(ctx.map(static_cast<Component*>(original))) : nullptr);
    }
};

template <class T>
    requires std::is_base_of_v<Component, T>
struct CodecFor<Ref<T>> {
    static const Codec& get() {
        static const ComponentRefCodec<T> codec;
        return codec;
    }
};

template <class R>
struct RecordCodec final : Codec {
    RecordCodec() {
        Fields<R> f(fields);
        R::describe(f);
    }
    std::string expected() const override { return "an object"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        return fieldio::readRecord(node, ctx, fields, value);
    }
    void copy(const void* from, void* to, const CloneContext& ctx) const override {
        for (const FieldEntry& e : fields.entries())
            e.codec->copy(e.address(const_cast<void*>(from)), e.address(to), ctx);
    }
    FieldList fields;
};

template <class R>
    requires(DescribedRecord<R> && !std::is_base_of_v<Component, R>)
struct CodecFor<R> {
    static const Codec& get() {
        static const RecordCodec<R> codec;
        return codec;
    }
};

}  // namespace cs

// ComponentRefCodec<T>::read needs the complete ComponentType: it is defined there.
#include "core/scene/ComponentType.h"
