/*
 * Turns JSON text into scenes, templates and curves. Text passes size, depth and value checks in
 * parseChecked, then buildObject walks the document recursively, creating objects in the Scene
 * while codecs write values straight into component fields. One LoadContext travels through a load
 * and carries the current position for messages, the error list and the "@" references, which wait
 * until the tree exists and are then settled by resolveRefs. Templates go through the same steps
 * into the scene that asks for them and stay there under their file name, with a per-thread chain
 * to stop cycles. Reading goes on after a bad field so that one load can report several problems,
 * but a failed load yields null.
 */
#include "SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/scene/ComponentType.h"
#include "core/scene/Scene.h"
#include "core/scene/TemplateRef.h"
#include "core/foundation/Log.h"

namespace cs {

using json = nlohmann::json;

// Wraps a value of the parsed document for the codec interface. It holds a reference, so a node
// must not be kept beyond the document it came from; what is needed later has to be copied out, as
// readObjectRef does with the path text.
struct JsonNode {
    const json& value;
};

// Where the reader is (file, object, component, field) and what went wrong so far.
class LoadContext {
public:
    // An "@" reference met while building. Its target may come later in the file, so the path
    // waits here until resolveRefs runs. The message position is stored as text because the
    // context has moved on to other objects by then.
    struct PendingRef {
        std::string path;
        // Start of the relative forms "@./" and "@../"; null if no object was being built, in
        // which case such a path finds nothing.
        SceneObject* from;
        std::string where;
        // Stores the target and returns an empty string, or returns the problem as text. The
        // codecs here capture the address of the field, so the component or element holding it
        // must not move before resolveRefs has run.
        std::function<std::string(SceneObject*)> assign;
    };

    LoadContext(const SceneLoader& by, Scene& into, std::string fromFile, std::vector<std::string>& errorsOut)
        : loader(by), scene(into), file(std::move(fromFile)), errors(errorsOut) {}

    // Builds the position from file, object path, component type and field path. With objectPath
    // "/Car", componentType "Lamp" and fieldPath {"points", "[2]", "x"} in car.json the result is
    // "car.json: /Car [Lamp].points[2].x": a part starting with a bracket gets no dot before it.
    std::string where() const {
        std::string w = file + ": " + (objectPath.empty() ? "/" : objectPath);
        if (!componentType.empty()) w += " [" + componentType + "]";
        for (size_t i = 0; i < fieldPath.size(); ++i) w += (fieldPath[i].front() == '[' ? "" : ".") + fieldPath[i];
        return w;
    }
    // The cap counts what the list already held when the load began. `failed` is set even when the
    // message is dropped, so success has to be judged by the flag and not by whether the list
    // grew.
    void fail(const std::string& problem) {
        if (errors.size() < kMaxErrors) errors.push_back(where() + ": " + problem);
        failed = true;
    }
    void failExpected(const std::string& expected, const json& got) { fail("expected " + expected + ", got " + describe(got)); }

    // Keeps a large value from flooding a message: text longer than 40 characters is cut to its
    // first 37 plus "...", which makes 40 again.
    static std::string describe(const json& v) {
        std::string text = v.dump();
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        return text;
    }

    static constexpr size_t kMaxErrors = 50;
    const SceneLoader& loader;
    Scene& scene;
    std::string file;
    std::vector<std::string>& errors;
    std::string objectPath;
    std::string componentType;
    std::vector<std::string> fieldPath;
    SceneObject* currentObject = nullptr;
    SceneObject* templateRoot = nullptr;  // "@/" in a template file
    std::vector<PendingRef> refs;
    bool failed = false;
};

namespace {

// The template files being loaded, outermost first: each file's nesting is capped on its own, so
// without a cap on the chain a long chain of templates each using the next would exhaust the stack.
struct TemplateChain {
    // Keys of the templates whose build is still under way. They are not in the scene's template
    // table yet, so a file that reaches itself again is recognised by this list and not by
    // findTemplate.
    std::vector<std::string> files;
    bool tooLong = false;  // the cap was hit in the current (or last) load from a scene
};
// One chain per thread, so loads on different threads do not count against each other. It is
// shared by nested loadTemplate calls, each of which has a LoadContext of its own and could not
// see the outer files otherwise.
TemplateChain& templateChain() {
    static thread_local TemplateChain chain;
    return chain;
}
// Asked after loadTemplate has returned null. The flag stays set while the nested calls unwind, so
// each level can tell this failure from others and pass the message on without adding a line of
// its own.
bool templateChainTooLong() { return templateChain().tooLong; }

// Adds one step to the field path for as long as it lives. The many early returns in the readers
// would otherwise leave stale steps behind and give later messages a wrong position.
class FieldScope {
public:
    FieldScope(LoadContext& ctx, std::string name) : ctx_(ctx) { ctx_.fieldPath.push_back(std::move(name)); }
    ~FieldScope() { ctx_.fieldPath.pop_back(); }

private:
    LoadContext& ctx_;
};

// Reads a number as double and reports both a wrong type and a value that is not finite. On a
// wrong type `out` is left as it was.
bool readNumber(const json& v, LoadContext& ctx, double& out) {
    if (!v.is_number()) {
        ctx.failExpected("a number", v);
        return false;
    }
    out = v.get<double>();
    if (!std::isfinite(out)) {
        ctx.fail("numbers must be finite");
        return false;
    }
    return true;
}

// Reads an array of minCount to maxCount numbers; `out` needs room for maxCount. Entries the array
// lacks are not touched, so a caller presets them, as readColor does with an alpha of 1. A failure
// halfway leaves the earlier entries written, which is why the callers read into a local and copy
// it over on success.
bool readFloats(const json& v, LoadContext& ctx, float* out, size_t minCount, size_t maxCount, const char* expected) {
    if (!v.is_array() || v.size() < minCount || v.size() > maxCount) {
        ctx.failExpected(expected, v);
        return false;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        double d = 0;
        // Checked here as well as in readNumber so that the message shows the whole array and the
        // expected shape instead of the one bad element.
        if (!v[i].is_number()) {
            ctx.failExpected(expected, v);
            return false;
        }
        if (!readNumber(v[i], ctx, d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Codec for a plain value, built from a reader function. `value` must point at a V: the cast has
// no way to check it, so the match rests on the field being registered with the codec of its own
// type.
template <class V>
struct SimpleCodec final : ValueCodecBase<V> {
    using ReadFn = bool (*)(const json&, LoadContext&, V&);
    SimpleCodec(const char* expected, ReadFn fn) : expected_(expected), fn_(fn) {}
    std::string expected() const override { return expected_; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        return fn_(node.value, ctx, *static_cast<V*>(value));
    }
    const char* expected_;
    ReadFn fn_;
};

bool readBool(const json& v, LoadContext& ctx, bool& out) {
    if (!v.is_boolean()) {
        ctx.failExpected("true or false", v);
        return false;
    }
    out = v.get<bool>();
    return true;
}

// Accepts an integer, or a float that has no fraction: 3.0 gives 3, 3.5 is refused. The bound lies
// below 2^53, so each whole number under it is held exactly by a double and the cast loses
// nothing.
bool readIntegerValue(const json& v, LoadContext& ctx, long long& out) {
    if (v.is_number_integer()) {
        out = v.get<long long>();
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
            out = static_cast<long long>(d);
            return true;
        }
    }
    ctx.failExpected("an integer", v);
    return false;
}

// Reads through long long first so that a value too large for int is reported as out of range
// instead of being narrowed into a different number.
bool readInt(const json& v, LoadContext& ctx, int& out) {
    long long n = 0;
    if (!readIntegerValue(v, ctx, n)) return false;
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
        ctx.fail("integer out of range: " + LoadContext::describe(v));
        return false;
    }
    out = static_cast<int>(n);
    return true;
}

// The range is tested on the double, before the cast: 1e300 is a finite double but has no float
// value. Values that merely need rounding pass.
bool readFloat(const json& v, LoadContext& ctx, float& out) {
    double d = 0;
    if (!readNumber(v, ctx, d)) return false;
    if (std::fabs(d) > std::numeric_limits<float>::max()) {
        ctx.fail("number out of range: " + LoadContext::describe(v));
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool readDouble(const json& v, LoadContext& ctx, double& out) { return readNumber(v, ctx, out); }

bool readString(const json& v, LoadContext& ctx, std::string& out) {
    if (!v.is_string()) {
        ctx.failExpected("a string", v);
        return false;
    }
    out = v.get<std::string>();
    return true;
}

bool readVec2(const json& v, LoadContext& ctx, Vec2& out) {
    float f[2];
    if (!readFloats(v, ctx, f, 2, 2, "2 numbers")) return false;
    out = {f[0], f[1]};
    return true;
}

bool readVec3(const json& v, LoadContext& ctx, Vec3& out) {
    float f[3];
    if (!readFloats(v, ctx, f, 3, 3, "3 numbers")) return false;
    out = {f[0], f[1], f[2]};
    return true;
}

// Takes Euler angles in degrees, not quaternion components. The three floats are written starting
// at e.x, which needs x, y and z to lie next to each other in Vec3.
bool readQuat(const json& v, LoadContext& ctx, Quat& out) {
    Vec3 e;
    if (!readFloats(v, ctx, &e.x, 3, 3, "3 numbers (Euler angles in degrees)")) return false;
    out = Quat::euler(e);
    return true;
}

// Value of one hex digit in either case, or -1, which readColor uses to refuse the whole string.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readColor(const json& v, LoadContext& ctx, Color& out) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float ch[4] = {0, 0, 0, 1};
            bool ok = true;
            // `i` is the offset of a digit pair counted after the '#', so i / 2 is the channel. At
            // 7 characters it takes 0, 2 and 4, at 9 also 6, and s[i + 2] is then the last
            // character.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                const int hi = hexDigit(s[i + 1]), lo = hexDigit(s[i + 2]);
                if (hi < 0 || lo < 0) ok = false;
                else ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {ch[0], ch[1], ch[2], ch[3]};
                return true;
            }
        }
        ctx.failExpected("a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)])", v);
        return false;
    }
    float f[4] = {0, 0, 0, 1};
    if (!readFloats(v, ctx, f, 3, 4, "a colour ([r, g, b] or [r, g, b, a])")) return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Keys may be arrays or objects, also mixed in one curve, and are handed on in file order. `out`
// is assigned after the last key has been read, so a bad key leaves the old curve in place.
bool readCurve(const json& v, LoadContext& ctx, AnimationCurve& out) {
    if (!v.is_array()) {
        ctx.failExpected("an array of keys", v);
        return false;
    }
    std::vector<Keyframe> keys;
    for (size_t i = 0; i < v.size(); ++i) {
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        const json& k = v[i];
        Keyframe key;
        if (k.is_array()) {
            float f[4] = {0, 0, 0, 0};
            if (!readFloats(k, ctx, f, 2, 4, "[time, value] or [time, value, inTangent, outTangent]")) return false;
            // readFloats takes a length range and lets 3 through, but one tangent without the
            // other is not a valid key. With 2 numbers both tangents stay at the preset 0.
            if (k.size() == 3) {
                ctx.failExpected("[time, value] or [time, value, inTangent, outTangent]", k);
                return false;
            }
            key = {f[0], f[1], f[2], f[3]};
        } else if (k.is_object()) {
            // The names and the slots below are matched by position, so both lists must keep the
            // same order. A key left out of the object keeps the value a default Keyframe has.
            static const char* names[] = {"time", "value", "inTangent", "outTangent"};
            float* slots[] = {&key.time, &key.value, &key.inTangent, &key.outTangent};
            for (auto it = k.begin(); it != k.end(); ++it) {
                int found = -1;
                for (int n = 0; n < 4; ++n)
                    if (it.key() == names[n]) found = n;
                if (found < 0) {
                    ctx.fail("unknown key field \"" + it.key() + "\"");
                    return false;
                }
                if (!readFloat(it.value(), ctx, *slots[found])) return false;
            }
        } else {
            ctx.failExpected("a key", k);
            return false;
        }
        keys.push_back(key);
    }
    out = AnimationCurve(std::move(keys));
    return true;
}

// "@/A/B" from the scene root (in a template file: from the template's root), "@./B" or "@../B"
// from the object that holds the field.
SceneObject* resolvePath(LoadContext& ctx, const std::string& ref, SceneObject* from) {
    std::string_view p(ref);
    p.remove_prefix(1);  // '@'
    if (p.starts_with("/")) {
        p.remove_prefix(1);
        // In a template the path starts below the root, so the root's own name is not part of it:
        // "@/Door" is a child of the template's root. In a scene the first part names a root
        // object instead.
        if (ctx.templateRoot) return p.empty() ? ctx.templateRoot : ctx.templateRoot->find(p);
        if (p.empty()) return nullptr;
        const size_t slash = p.find('/');
        const std::string_view first = p.substr(0, slash);
        // Roots may share a name. If the rest of the path is missing under one of them the search
        // goes on with the next; a path of a single part takes the first root of that name.
        for (const auto& r : ctx.scene.roots()) {
            if (r->name() != first) continue;
            if (slash == std::string_view::npos) return r.get();
            if (SceneObject* o = r->find(p.substr(slash + 1))) return o;
        }
        return nullptr;
    }
    if (!from) return nullptr;
    // The path still has its leading "./" or "../" here, so the object's own find has to take
    // those steps.
    return from->find(p);
}

// Codec for a reference to an object. For an "@" path the field is written later, by resolveRefs,
// so after a successful read it may not hold its target yet.
struct ObjectRefCodec final : Codec {
    std::string expected() const override { return "a reference (\"@/path\" or {\"template\": \"file\"})"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        auto* ref = static_cast<Ref<SceneObject>*>(value);
        return fieldio::readObjectRef(node, ctx, [ref](SceneObject* o) -> std::string {
            *ref = Ref<SceneObject>(o);
            return {};
        });
    }
    // Sends the target through the clone context's map, so that a reference within a copied tree
    // can lead to the copy. An empty reference stays empty without asking the map.
    void copy(const void* from, void* to, const CloneContext& ctx) const override {
        SceneObject* original = static_cast<const Ref<SceneObject>*>(from)->get();
        *static_cast<Ref<SceneObject>*>(to) = Ref<SceneObject>(original ? ctx.map(original) : nullptr);
    }
};

}  // namespace

// Codec for a template that is loaded on first use. Reading a {"template": ...} value checks that
// the file can be read and stores what TemplateRef::get needs later; errors in the file's content
// therefore appear at the first get(), not while the scene loads.
struct TemplateRefCodec final : Codec {
    std::string expected() const override { return "a template ({\"template\": \"file\"}), a reference (\"@/path\") or null"; }
    bool read(void* value, const JsonNode& node, LoadContext& ctx) const override {
        auto* ref = static_cast<TemplateRef*>(value);
        *ref = TemplateRef{};
        const json& v = node.value;
        if (v.is_null()) return true;
        if (v.is_string()) {
            // An object of the scene itself serves as the template: resolved as any reference is.
            ref->tried_ = true;
            // The target arrives with resolveRefs. Since tried_ is already set and file_ stays
            // empty, get() returns null until then and does not turn to the loader.
            return fieldio::readObjectRef(node, ctx, [ref](SceneObject* o) -> std::string {
                ref->loaded_ = Ref<SceneObject>(o);
                return {};
            });
        }
        if (!v.is_object() || v.size() != 1 || !v.contains("template") || !v["template"].is_string()) {
            ctx.failExpected(expected(), v);
            return false;
        }
        const std::string file = v["template"].get<std::string>();
        std::string error;
        // A template the scene already holds needs no look at the disk. Otherwise the file is read
        // and its text dropped, which reports a missing or oversized file at the field that names
        // it.
        if (!ctx.scene.findTemplate(file) && !ctx.loader.readContentFile(file, error)) {
            ctx.fail(error);
            return false;
        }
        ref->file_ = file;
        // Everything get() needs after this context is gone. The position is copied as text, but
        // scene and loader are kept as plain pointers, so both must outlive the reference and its
        // copies.
        ref->where_ = ctx.where();
        ref->scene_ = &ctx.scene;
        ref->loader_ = &ctx.loader;
        return true;
    }
    // Copies file, position and load state as a whole. A template that came from a file is shared
    // by original and copy; an empty file_ marks the other case, an object of the scene, which is
    // mapped.
    void copy(const void* from, void* to, const CloneContext& ctx) const override {
        const auto& src = *static_cast<const TemplateRef*>(from);
        auto& dst = *static_cast<TemplateRef*>(to);
        dst = src;
        // An object of the scene may have been copied along: the copy points at its copy.
        if (src.file_.empty() && src.loaded_) dst.loaded_ = Ref<SceneObject>(ctx.map(src.loaded_.get()));
    }
};

// Returns the template, loading it on the first call. Errors go to the log with the position of
// the field, since the load that read the field is over and its error list with it.
SceneObject* TemplateRef::get() const {
    if (SceneObject* t = loaded_.get()) return t;
    if (tried_ || !scene_ || !loader_) return nullptr;
    // Set before the load, so a template that fails is tried and logged once, and a call that
    // comes back here during the load gets null instead of starting another.
    tried_ = true;
    std::vector<std::string> errors;
    SceneObject* t = loader_->loadTemplate(*scene_, file_, errors);
    for (const std::string& e : errors) Log::error("SceneLoader", where_ + ": " + e);
    loaded_ = Ref<SceneObject>(t);
    return t;
}

const Codec& CodecFor<TemplateRef>::get() {
    static const TemplateRefCodec codec;
    return codec;
}

// Defines CodecFor<T>::get for a type read by one function. The codec is built on the first call
// and lives until the program ends, so callers can keep the reference.
#define CS_DEFINE_SIMPLE_CODEC(T, expected, fn)     \
    const Codec& CodecFor<T>::get() {               \
        static const SimpleCodec<T> codec(expected, fn); \
        return codec;                               \
    }
CS_DEFINE_SIMPLE_CODEC(bool, "true or false", readBool)
CS_DEFINE_SIMPLE_CODEC(int, "an integer", readInt)
CS_DEFINE_SIMPLE_CODEC(float, "a number", readFloat)
CS_DEFINE_SIMPLE_CODEC(double, "a number", readDouble)
CS_DEFINE_SIMPLE_CODEC(std::string, "a string", readString)
CS_DEFINE_SIMPLE_CODEC(Vec2, "2 numbers", readVec2)
CS_DEFINE_SIMPLE_CODEC(Vec3, "3 numbers", readVec3)
CS_DEFINE_SIMPLE_CODEC(Quat, "3 numbers", readQuat)
CS_DEFINE_SIMPLE_CODEC(Color, "a colour", readColor)
CS_DEFINE_SIMPLE_CODEC(AnimationCurve, "an array of keys", readCurve)
#undef CS_DEFINE_SIMPLE_CODEC

const Codec& CodecFor<Ref<SceneObject>>::get() {
    static const ObjectRefCodec codec;
    return codec;
}

namespace fieldio {

bool readInteger(const JsonNode& node, LoadContext& ctx, long long& out) { return readIntegerValue(node.value, ctx, out); }

// `count` gets the length before the first element is read, which is the time to size the storage.
// Elements may queue references that remember their address, so storage that grows afterwards
// would leave those pointing at freed memory.
bool readArray(const JsonNode& node, LoadContext& ctx, const std::function<void(size_t)>& count,
               const std::function<bool(size_t, const JsonNode&)>& element) {
    if (!node.value.is_array()) {
        ctx.failExpected("an array", node.value);
        return false;
    }
    count(node.value.size());
    bool ok = true;
    for (size_t i = 0; i < node.value.size(); ++i) {
        FieldScope scope(ctx, "[" + std::to_string(i) + "]");
        // The call stands before "&& ok" so that elements after a bad one are still read and their
        // errors reported too. The other readers that gather errors use the same order.
        ok = element(i, JsonNode{node.value[i]}) && ok;
    }
    return ok;
}

// Reads an object into a record described by `fields`. Keys missing from the JSON leave the
// record's values alone, so defaults survive; an unknown key is an error, which catches misspelt
// names.
bool readRecord(const JsonNode& node, LoadContext& ctx, const FieldList& fields, void* record) {
    if (!node.value.is_object()) {
        ctx.failExpected("an object", node.value);
        return false;
    }
    bool ok = true;
    for (auto it = node.value.begin(); it != node.value.end(); ++it) {
        FieldScope scope(ctx, it.key());
        const FieldEntry* f = fields.find(it.key());
        if (!f) {
            ctx.fail("unknown field");
            ok = false;
            continue;
        }
        ok = f->codec->read(f->address(record), JsonNode{it.value()}, ctx) && ok;
    }
    return ok;
}

// Null is assigned at once, a {"template": ...} object is loaded and assigned at once, and "@"
// text is queued. For the queued form true means that the text looks like a reference; whether the
// object exists comes out in resolveRefs, through ctx.failed.
bool readObjectRef(const JsonNode& node, LoadContext& ctx, std::function<std::string(SceneObject*)> assign) {
    const json& v = node.value;
    if (v.is_null()) {
        assign(nullptr);
        return true;
    }
    if (v.is_object() && v.size() == 1 && v.contains("template") && v["template"].is_string()) {
        std::vector<std::string> errors;
        SceneObject* t = ctx.loader.loadTemplate(ctx.scene, v["template"].get<std::string>(), errors);
        // The message already names the whole chain, so it is passed on as it is. Setting `failed`
        // by hand is needed because no ctx.fail call does it here.
        if (!t && templateChainTooLong()) {
            ctx.failed = true;
            for (const std::string& e : errors)
                if (ctx.errors.size() < LoadContext::kMaxErrors) ctx.errors.push_back(e);
            return false;
        }
        if (!t) {
            ctx.fail("template \"" + v["template"].get<std::string>() + "\" did not load");
            for (const std::string& e : errors)
                if (ctx.errors.size() < LoadContext::kMaxErrors) ctx.errors.push_back(e);
            return false;
        }
        const std::string problem = assign(t);
        if (!problem.empty()) ctx.fail(problem);
        return problem.empty();
    }
    if (!v.is_string() || !v.get<std::string>().starts_with("@")) {
        ctx.failExpected("a reference (\"@/path\", \"@./child\" or {\"template\": \"file\"})", v);
        return false;
    }
    ctx.refs.push_back({v.get<std::string>(), ctx.currentObject, ctx.where(), std::move(assign)});
    return true;
}

std::string typeNameOf(const ComponentType& type) { return type.name; }

void fail(LoadContext& ctx, const std::string& problem) { ctx.fail(problem); }
bool isString(const JsonNode& node) { return node.value.is_string(); }
bool isObject(const JsonNode& node) { return node.value.is_object(); }

// The first component in the object's own order that `type` accepts, or null.
Component* findComponentOfType(SceneObject& object, const ComponentType& type) {
    for (const auto& c : object.components())
        if (type.isInstance(c.get())) return c.get();
    return nullptr;
}

}  // namespace fieldio

// Searches in registration order and returns a pointer into entries_, which is good for as long as
// that list is unchanged. Null means that the name is unknown, which the readers report as an
// error.
const FieldEntry* FieldList::find(std::string_view name) const {
    for (const FieldEntry& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Depth of brackets outside strings, before the parser sees the text (the parser recurses).
int nestingDepth(std::string_view text) {
    // For [[1, {"a": "["}]] the depth climbs to 3; the bracket inside the string is skipped. An
    // escaped quote does not end a string, which `escaped` tracks for one character at a time.
    // Whether brackets match is not judged here but left to the parser.
    int depth = 0, maxDepth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') maxDepth = std::max(maxDepth, ++depth);
        else if (c == ']' || c == '}') --depth;
    }
    return maxDepth;
}

// The way from the document's root to the value being checked: a key or an index per level. The
// path text is made only for a value that fails.
struct CheckStep {
    // Points at the key stored in the document, so a step must not outlive it.
    const std::string* key;  // null for an array element
    size_t index;
};

// Joins the steps to text such as "/objects[0]/position[2]". The document itself has the empty
// path.
std::string pathText(const std::vector<CheckStep>& steps) {
    std::string path;
    for (const CheckStep& s : steps) {
        if (s.key) path += "/" + *s.key;
        else path += "[" + std::to_string(s.index) + "]";
    }
    return path;
}

// Walks the whole document and stops at the first array that is too long or number that is not
// finite. The recursion goes as deep as the document, so nestingDepth has to have passed it first.
bool checkValues(const json& v, const LoadLimits& limits, std::string& error, std::vector<CheckStep>& steps) {
    if (v.is_array()) {
        if (v.size() > limits.maxArrayLength) {
            error = pathText(steps) + ": array of " + std::to_string(v.size()) + " elements (at most " +
                    std::to_string(limits.maxArrayLength) + ")";
            return false;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            steps.push_back({nullptr, i});
            // On failure the step is not popped: the path has already been turned into text and
            // the walk is over.
            if (!checkValues(v[i], limits, error, steps)) return false;
            steps.pop_back();
        }
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
            steps.push_back({&it.key(), 0});
            if (!checkValues(it.value(), limits, error, steps)) return false;
            steps.pop_back();
        }
    } else if (v.is_number_float() && !std::isfinite(v.get<double>())) {
        error = pathText(steps) + ": numbers must be finite";
        return false;
    }
    return true;
}

bool checkValues(const json& doc, const LoadLimits& limits, std::string& error) {
    std::vector<CheckStep> steps;
    // The depth check has run before this, so the steps fit in the reserved space and the vector
    // does not have to grow during the walk.
    steps.reserve(static_cast<size_t>(limits.maxDepth) + 1);
    return checkValues(doc, limits, error, steps);
}

// Builds the document from the parser's events, so that a syntax error (or a number too large for a
// double, "1e999") comes back as the parser's message rather than a thrown exception: the browser
// build runs without exception support.
struct DocumentBuilder : nlohmann::detail::json_sax_dom_parser<json> {
    // The `false` turns off throwing in the base class. sax_parse is a template over the handler's
    // type, so it calls the parse_error below rather than the base's, and returning false there
    // ends the parse.
    DocumentBuilder(json& doc, std::string& failure) : json_sax_dom_parser(doc, false), message(failure) {}
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        message = e.what();
        return false;
    }
    std::string& message;
};

// The shared gate for scene, template and curve text. The order matters: size and depth are tested
// on the raw text before the parser builds anything, and values once there is a document to walk.
// A failure adds one line that starts with `label`.
std::optional<json> parseChecked(std::string_view text, const std::string& label, const LoadLimits& limits,
                                 std::vector<std::string>& errors) {
    if (text.size() > limits.maxFileBytes) {
        errors.push_back(label + ": file of " + std::to_string(text.size()) + " bytes (at most " +
                         std::to_string(limits.maxFileBytes) + ")");
        return std::nullopt;
    }
    if (nestingDepth(text) > limits.maxDepth) {
        errors.push_back(label + ": nested more than " + std::to_string(limits.maxDepth) + " levels deep");
        return std::nullopt;
    }
    json doc;
    std::string syntax;
    DocumentBuilder builder(doc, syntax);
    if (!json::sax_parse(text.begin(), text.end(), &builder)) {
        errors.push_back(label + ": not valid JSON: " + syntax);
        return std::nullopt;
    }
    std::string error;
    if (!checkValues(doc, limits, error)) {
        errors.push_back(label + ": " + error);
        return std::nullopt;
    }
    return doc;
}

// Applies pose, tag, layer and active flag, for plain objects and template instances alike. A
// missing key changes nothing, so an instance keeps what its template set. Each valid key is
// applied even if another is bad.
bool readTransformKeys(const json& o, LoadContext& ctx, SceneObject& object) {
    bool ok = true;
    auto vec = [&](const char* key, auto apply) {
        if (!o.contains(key)) return;
        FieldScope scope(ctx, key);
        Vec3 v;
        if (readVec3(o[key], ctx, v)) apply(v);
        else ok = false;
    };
    vec("position", [&](const Vec3& v) { object.transform().setLocalPosition(v); });
    vec("rotation", [&](const Vec3& v) { object.transform().setLocalRotation(Quat::euler(v)); });
    vec("scale", [&](const Vec3& v) { object.transform().setLocalScale(v); });
    if (o.contains("tag")) {
        FieldScope scope(ctx, "tag");
        std::string tag;
        if (readString(o["tag"], ctx, tag)) object.setTag(tag);
        else ok = false;
    }
    if (o.contains("layer")) {
        FieldScope scope(ctx, "layer");
        int layer = 0;
        // Range 0 to 31 inclusive: 31 is set, 32 is reported and the layer stays as it was.
        if (!readInt(o["layer"], ctx, layer)) ok = false;
        else if (layer < 0 || layer > 31) {
            ctx.fail("layers are 0 to 31, got " + std::to_string(layer));
            ok = false;
        } else object.setLayer(layer);
    }
    if (o.contains("active")) {
        FieldScope scope(ctx, "active");
        bool active = true;
        if (readBool(o["active"], ctx, active)) object.setActive(active);
        else ok = false;
    }
    return ok;
}

// Adds one component and fills its fields. `type` is given when the component was written under
// its own key on the object and null for an entry of "components", which must name its type;
// `index` serves the messages alone.
bool readComponent(const json& c, LoadContext& ctx, SceneObject& object, const ComponentType* type, size_t index) {
    if (!c.is_object()) {
        FieldScope scope(ctx, "components[" + std::to_string(index) + "]");
        ctx.failExpected("an object", c);
        return false;
    }
    if (!type) {
        if (!c.contains("type") || !c["type"].is_string()) {
            FieldScope scope(ctx, "components[" + std::to_string(index) + "]");
            ctx.fail("a component needs a \"type\"");
            return false;
        }
        const std::string name = c["type"].get<std::string>();
        type = ComponentRegistry::instance().find(name);
        if (!type) {
            FieldScope scope(ctx, "components[" + std::to_string(index) + "]");
            ctx.fail("unknown component type \"" + name + "\"");
            return false;
        }
    }
    // The component is on the object before its fields are read, and a bad field does not take it
    // off again. Whoever called the load has to drop the whole tree, as loadSceneText and
    // loadTemplate do.
    Component& component = object.addComponent(*type);
    // From here until the clear below, messages carry the type in brackets. Failures above are
    // placed by "components[i]" instead, as no component exists yet.
    ctx.componentType = type->name;
    bool ok = true;
    for (auto it = c.begin(); it != c.end(); ++it) {
        if (it.key() == "type") continue;
        FieldScope scope(ctx, it.key());
        if (it.key() == "enabled") {
            bool enabled = true;
            if (readBool(it.value(), ctx, enabled)) component.setEnabled(enabled);
            else ok = false;
            continue;
        }
        // Looked up by name in the type's own list. `self` turns the Component pointer into the
        // address that the field offsets are counted from, so the base pointer must not be passed
        // to `address` directly.
        const FieldEntry* f = type->fields.find(it.key());
        if (!f) {
            ctx.fail("unknown field");
            ok = false;
            continue;
        }
        ok = f->codec->read(f->address(type->self(&component)), JsonNode{it.value()}, ctx) && ok;
    }
    ctx.componentType.clear();
    return ok;
}

bool buildObject(const json& o, LoadContext& ctx, SceneObject* parent, SceneObject** built);

// Builds the objects of a list in file order, as children of `parent` or as scene roots if it is
// null. `key` is used just for the message when the value is not an array.
bool buildChildren(const json& list, LoadContext& ctx, SceneObject* parent, const char* key) {
    if (!list.is_array()) {
        FieldScope scope(ctx, key);
        ctx.failExpected("an array of objects", list);
        return false;
    }
    bool ok = true;
    for (const json& child : list) ok = buildObject(child, ctx, parent, nullptr) && ok;
    return ok;
}

// Builds one object with all below it, either from its own keys or as an instance of a template.
// objectPath is put back on each way out, since the next sibling is built with the same context.
// False means that a problem was reported, though the object may exist all the same.
bool buildObject(const json& o, LoadContext& ctx, SceneObject* parent, SceneObject** built) {
    const std::string parentPath = ctx.objectPath;
    if (!o.is_object()) {
        ctx.failExpected("an object", o);
        return false;
    }
    std::string name = "Object";
    if (o.contains("name")) {
        // A '/' in a name would make the object unreachable, because reference paths are split
        // there. The path still names the parent at this point, so the message points at the place
        // of the nameless child.
        if (!o["name"].is_string() || o["name"].get<std::string>().empty() ||
            o["name"].get<std::string>().find('/') != std::string::npos) {
            FieldScope scope(ctx, "name");
            ctx.failExpected("a non-empty name without '/'", o["name"]);
            return false;
        }
        name = o["name"].get<std::string>();
    }

    SceneObject* object = nullptr;
    if (o.contains("template")) {
        // An instance of a template file, with its own name, pose and active flag.
        if (!o["template"].is_string()) {
            ctx.objectPath = parentPath + "/" + name;
            FieldScope scope(ctx, "template");
            ctx.failExpected("a template file", o["template"]);
            ctx.objectPath = parentPath;
            return false;
        }
        std::vector<std::string> errors;
        // Loads the file or finds it among the scene's templates. Its errors go to a list of their
        // own, so that the line about this object can come first and the template's lines after
        // it.
        SceneObject* t = ctx.loader.loadTemplate(ctx.scene, o["template"].get<std::string>(), errors);
        ctx.objectPath = parentPath + "/" + name;
        if (!t && templateChainTooLong()) {
            // The one line naming the whole chain says it all; every file on it would repeat it.
            ctx.failed = true;
            for (const std::string& e : errors)
                if (ctx.errors.size() < LoadContext::kMaxErrors) ctx.errors.push_back(e);
            ctx.objectPath = parentPath;
            return false;
        }
        if (!t) {
            FieldScope scope(ctx, "template");
            ctx.fail("template \"" + o["template"].get<std::string>() + "\" did not load");
            for (const std::string& e : errors)
                if (ctx.errors.size() < LoadContext::kMaxErrors) ctx.errors.push_back(e);
            ctx.objectPath = parentPath;
            return false;
        }
        object = &ctx.scene.instantiate(*t, parent);
        // Without a "name" the instance keeps the name of the template's root; the fallback
        // "Object" then appears in messages alone.
        if (o.contains("name")) object->setName(name);
        for (auto it = o.begin(); it != o.end(); ++it) {
            static const std::set<std::string> allowed{"template", "name", "tag", "layer", "active", "position", "rotation", "scale"};
            if (!allowed.count(it.key())) {
                FieldScope scope(ctx, it.key());
                ctx.fail("unknown field (a template instance takes name, tag, layer, active, position, rotation, scale)");
            }
        }
    } else {
        object = &ctx.scene.createObject(name, parent);
        ctx.objectPath = parentPath + "/" + name;
    }
    // Handed out before the rest is read, so that loadTemplate can discard a half-built tree if
    // something below fails.
    if (built) *built = object;
    // Relative references read from here on start at this object.
    ctx.currentObject = object;

    bool ok = readTransformKeys(o, ctx, *object);
    if (!o.contains("template")) {
        static const std::set<std::string> known{"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (known.count(it.key())) continue;
            // A component type can claim a key on the object itself, so its fields stand directly
            // under that key. The JSON object iterates in key order, so such components are added
            // alphabetically, and before those of the "components" list.
            if (const ComponentType* t = ComponentRegistry::instance().objectKey(it.key())) {
                ok = readComponent(it.value(), ctx, *object, t, 0) && ok;
                continue;
            }
            FieldScope scope(ctx, it.key());
            ctx.fail("unknown field");
            ok = false;
        }
        if (o.contains("components")) {
            const json& list = o["components"];
            if (!list.is_array()) {
                FieldScope scope(ctx, "components");
                ctx.failExpected("an array of components", list);
                ok = false;
            } else {
                for (size_t i = 0; i < list.size(); ++i) {
                    ctx.currentObject = object;
                    ok = readComponent(list[i], ctx, *object, nullptr, i) && ok;
                }
            }
        }
        // Children come last because building one clears currentObject; components read after them
        // would queue references with no starting object.
        if (o.contains("children")) ok = buildChildren(o["children"], ctx, object, "children") && ok;
    }
    ctx.objectPath = parentPath;
    ctx.currentObject = nullptr;
    return ok;
}

// Settles the queued references once the tree is complete, so a path can lead to an object written
// later in the file. Errors are added by hand with the stored position, because ctx.fail would use
// where the context stands now. All references are tried, even after one fails.
void resolveRefs(LoadContext& ctx) {
    for (LoadContext::PendingRef& r : ctx.refs) {
        SceneObject* target = resolvePath(ctx, r.path, r.from);
        if (!target) {
            if (ctx.errors.size() < LoadContext::kMaxErrors)
                ctx.errors.push_back(r.where + ": no object at \"" + r.path + "\"");
            ctx.failed = true;
            continue;
        }
        const std::string problem = r.assign(target);
        if (!problem.empty()) {
            if (ctx.errors.size() < LoadContext::kMaxErrors) ctx.errors.push_back(r.where + ": \"" + r.path + "\": " + problem);
            ctx.failed = true;
        }
    }
    ctx.refs.clear();
}

// Judges the text alone, without touching the disk. "cars/van.json" passes; "/van.json",
// "../van.json", "cars/./van.json" and "van.txt" do not. The dots are compared with whole path
// parts, so a name that merely contains two dots is allowed.
bool safeRelativePath(std::string_view file) {
    if (file.empty() || file.front() == '/' || file.find('\\') != std::string_view::npos) return false;
    if (file.find('\0') != std::string_view::npos) return false;
    for (const auto& part : std::filesystem::path(file))
        if (part == ".." || part == ".") return false;
    return file.ends_with(".json");
}

// A generated scene or template names its generator at the top level, so nobody edits it by hand;
// the loader checks only that it is text.
constexpr const char* kGeneratedByKey = "generatedBy";

bool checkGeneratedBy(const json& v, LoadContext& ctx) {
    if (v.is_string()) return true;
    FieldScope scope(ctx, kGeneratedByKey);
    ctx.failExpected("the generator's name as text", v);
    return false;
}

}  // namespace

SceneLoader::SceneLoader(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

// Returns the scene names in file order, duplicates included. One bad entry refuses the list as a
// whole, while an empty "scenes" array is valid and gives an empty list.
std::optional<std::vector<std::string>> SceneLoader::readBuildList(std::string& error) const {
    std::optional<std::string> text = readContentFile("build.json", error);
    if (!text) {
        error = "build list: " + error;
        return std::nullopt;
    }
    // The last argument turns off exceptions, so a syntax error comes back as a discarded value,
    // which the next test catches.
    const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
        error = "build.json: expected {\"scenes\": [\"Name\", ...]}";
        return std::nullopt;
    }
    std::vector<std::string> scenes;
    for (const auto& s : doc["scenes"]) {
        if (!s.is_string() || s.get<std::string>().empty()) {
            error = "build.json: every scene name must be a non-empty string";
            return std::nullopt;
        }
        scenes.push_back(s.get<std::string>());
    }
    return scenes;
}

// Returns the bytes of a file below the content root, or nothing with the reason in `error`, which
// is not touched on success. An empty file is no error here; it fails later, in the parser.
std::optional<std::string> SceneLoader::readContentFile(std::string_view file, std::string& error) const {
    if (!safeRelativePath(file)) {
        error = std::string(file) + ": not a content file (a relative path to a .json file inside the content folder)";
        return std::nullopt;
    }
    const std::filesystem::path full = root_ / std::filesystem::path(file);
    std::error_code ec;
    // The size is asked for first so that an oversized file is refused without being read into
    // memory. A missing file also shows up here, through `ec`.
    const auto size = std::filesystem::file_size(full, ec);
    if (ec) {
        error = std::string(file) + ": cannot be read (" + ec.message() + ")";
        return std::nullopt;
    }
    if (size > limits.maxFileBytes) {
        error = std::string(file) + ": file of " + std::to_string(size) + " bytes (at most " + std::to_string(limits.maxFileBytes) + ")";
        return std::nullopt;
    }
    std::ifstream in(full, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Covers a failed open as well: the stream then has its fail bit set without having reached
    // the end.
    if (!in.good() && !in.eof()) {
        error = std::string(file) + ": cannot be read";
        return std::nullopt;
    }
    return text.str();
}

std::unique_ptr<Scene> SceneLoader::loadScene(std::string_view file, std::string sceneName, int buildIndex,
                                              std::vector<std::string>& errors) const {
    std::string error;
    std::optional<std::string> text = readContentFile(file, error);
    if (!text) {
        errors.push_back(error);
        return nullptr;
    }
    return loadSceneText(*text, file, std::move(sceneName), buildIndex, errors);
}

// `label` stands for the file in messages, so text from elsewhere can be loaded the same way. Both
// "scene" and "objects" may be absent: "{}" gives an empty scene. The creation steps are not run
// here; the caller ends the build with Scene::finishLoad.
std::unique_ptr<Scene> SceneLoader::loadSceneText(std::string_view text, std::string_view label, std::string sceneName,
                                                  int buildIndex, std::vector<std::string>& errors) const {
    const std::string file(label);
    std::optional<json> doc = parseChecked(text, file, limits, errors);
    if (!doc) return nullptr;
    auto scene = std::make_unique<Scene>(sceneName, buildIndex);
    LoadContext ctx(*this, *scene, file, errors);
    if (!doc->is_object()) {
        ctx.failExpected("an object with \"scene\" and \"objects\"", *doc);
        return nullptr;
    }
    for (auto it = doc->begin(); it != doc->end(); ++it) {
        if (it.key() == "scene") {
            // The name in the file is a cross-check and does not set anything; the scene is named
            // by the argument.
            if (!it.value().is_string() || it.value().get<std::string>() != sceneName) {
                FieldScope scope(ctx, "scene");
                ctx.failExpected("the scene's name \"" + sceneName + "\"", it.value());
            }
        } else if (it.key() == "objects") {
            buildChildren(it.value(), ctx, nullptr, "objects");
        } else if (it.key() == kGeneratedByKey) {
            checkGeneratedBy(it.value(), ctx);
        } else {
            FieldScope scope(ctx, it.key());
            ctx.fail("unknown field (a scene file has \"scene\" and \"objects\")");
        }
    }
    resolveRefs(ctx);
    // The list has to be empty as well, so a caller that passes one with old messages in it gets
    // null even for a good file. The unfinished scene is destroyed on return.
    if (ctx.failed || !errors.empty()) return nullptr;
    return scene;
}

// Returns the scene's template for `file`, building it on first use; the scene owns it. The text
// of the path is the key, so two spellings of one path make two templates. On failure the scene
// keeps nothing of it and `errors` says why.
SceneObject* SceneLoader::loadTemplate(Scene& scene, std::string_view file, std::vector<std::string>& errors) const {
    const std::string key(file);
    if (SceneObject* t = scene.findTemplate(key)) return t;
    std::string error;
    std::optional<std::string> text = readContentFile(file, error);
    if (!text) {
        errors.push_back(error);
        return nullptr;
    }
    std::optional<json> doc = parseChecked(*text, key, limits, errors);
    if (!doc) return nullptr;
    // Templates can use other templates, but not themselves, and only so many deep.
    TemplateChain& chain = templateChain();
    if (chain.files.empty()) chain.tooLong = false;  // a new load from a scene
    if (std::find(chain.files.begin(), chain.files.end(), key) != chain.files.end()) {
        errors.push_back(key + ": uses itself as a template");
        return nullptr;
    }
    // With a limit of 2, a.json may use b.json, but c.json used by b.json is refused, with the
    // message ending in "a.json -> b.json -> c.json".
    if (static_cast<int>(chain.files.size()) >= limits.maxTemplateChain) {
        std::string names;
        for (const std::string& f : chain.files) names += f + " -> ";
        errors.push_back(key + ": templates nested more than " + std::to_string(limits.maxTemplateChain) +
                         " deep: " + names + key);
        chain.tooLong = true;
        return nullptr;
    }
    chain.files.push_back(key);
    // Takes the key off the chain on each return below. A key left behind would make the next use
    // of that file look like a cycle.
    struct Unmark {
        TemplateChain& chain;
        ~Unmark() { chain.files.pop_back(); }
    } unmark{chain};

    LoadContext ctx(*this, scene, key, errors);
    const bool marked = doc->is_object() && doc->contains(kGeneratedByKey);
    // Counting the keys refuses extra ones: with the generator's mark there must be two, without
    // it one.
    if (!doc->is_object() || !doc->contains("object") || doc->size() != (marked ? 2u : 1u)) {
        ctx.failExpected("an object with one key, \"object\" (and the generator's mark, \"generatedBy\")", *doc);
        return nullptr;
    }
    if (marked && !checkGeneratedBy((*doc)[kGeneratedByKey], ctx)) return nullptr;
    // Built at the scene's root with creation steps held back, then taken out of the hierarchy.
    // "@/" references resolve against the template's own root.
    Scene::BuildGuard guard(scene);
    SceneObject* root = nullptr;
    // The result can be ignored, since problems also set ctx.failed. `root` may be set even then,
    // and stays null if the failure came before an object was made.
    buildObject((*doc)["object"], ctx, nullptr, &root);
    if (root) {
        // Set before resolving, so that "@/" starts at this root and not among the scene's roots,
        // where the unfinished template stands at this moment.
        ctx.templateRoot = root;
        resolveRefs(ctx);
    }
    if (ctx.failed || !root) {
        // Without this the half-built tree would stay in the scene as an ordinary root object.
        if (root) scene.discardRoot(*root);
        return nullptr;
    }
    // From here on findTemplate knows the key, so later loads in this scene return the same object
    // without reading the file.
    return &scene.adoptTemplate(key, *root);
}

// Reads a curve from JSON text in the form a curve field has: "[[0, 0], [1, 1]]" gives two keys
// with zero tangents. The default limits apply. `error` may be null and otherwise receives the
// first problem.
std::optional<AnimationCurve> parseCurve(std::string_view text, std::string* error) {
    std::vector<std::string> errors;
    std::optional<json> doc = parseChecked(text, "curve", LoadLimits{}, errors);
    if (!doc) {
        if (error) *error = errors.empty() ? "not valid JSON" : errors.front();
        return std::nullopt;
    }
    // LoadContext needs a scene and a loader to refer to. Reading a curve uses neither, so an
    // empty scene and a loader without a content folder will do.
    Scene scratch("curve", -1);
    SceneLoader loader{std::filesystem::path{}};
    LoadContext ctx(loader, scratch, "curve", errors);
    AnimationCurve curve;
    if (!readCurve(*doc, ctx, curve)) {
        if (error) *error = errors.empty() ? "not a curve" : errors.front();
        return std::nullopt;
    }
    return curve;
}

}  // namespace cs
