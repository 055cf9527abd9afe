/*
 * Holds where the touch controls of each control type sit and how large they are, as fractions,
 * and moves them between the preference store and the scene. A layout starts from shipped(), whose
 * set of controls stays fixed; set() only overwrites entries. Stored text passes through parse,
 * which ends with problem(), the check against screen edges, dashboard and the other controls on
 * the reference canvas; load falls back to the shipped layout if that fails. place() then turns
 * one placement into anchor, offset and size for an element.
 */
#include "settings/TouchLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/foundation/Format.h"
#include "core/foundation/Log.h"
#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/RectTransform.h"
#include "flow/PrefKeys.h"

namespace cs {

namespace {

// The order in these lists becomes the order of placements in shipped() and so of the entries
// format() writes; parse accepts them in any order.
constexpr std::array<TouchControl, 3> kTilt{TouchControl::Gas, TouchControl::Brake, TouchControl::HandBrake};
constexpr std::array<TouchControl, 5> kButtons{TouchControl::Gas, TouchControl::Brake, TouchControl::HandBrake, TouchControl::Left,
                                               TouchControl::Right};
constexpr std::array<TouchControl, 4> kWheel{TouchControl::Gas, TouchControl::Brake, TouchControl::HandBrake, TouchControl::Wheel};

struct ControlInfo {
    const char* name;
    const char* object;
    Vec2 size;  // canvas units, as the gameplay scene authors it
};

// Indexed by the enum's value, so the rows must keep the order of TouchControl. The names are also
// written into stored layouts: after renaming one, parse refuses the old text and load returns the
// shipped layout.
constexpr ControlInfo kInfo[] = {
    {"GAS", "Accelerate", {240, 340}}, {"BRAKE", "Decelerate", {230, 240}}, {"HANDBRAKE", "HandBrake", {200, 150}},
    {"LEFT", "LeftButton", {250, 250}}, {"RIGHT", "RightButton", {250, 250}}, {"WHEEL", "SteeringWheel", {440, 440}},
};

const ControlInfo& info(TouchControl c) { return kInfo[static_cast<int>(c)]; }

// The shipped centres on the reference canvas (units from the bottom-left corner): the control
// switch's tilt and buttons layouts; the wheel type has the wheel bottom left and the pedals right.
Vec2 shippedCentre(int type, TouchControl c) {
    const float right = TouchLayout::kReference.x;
    switch (c) {
        case TouchControl::Gas: return {right - 230, 330};
        case TouchControl::Brake: return type == 1 ? Vec2{230, 300} : Vec2{1770, 300};
        // Tilt steers without the left side, so both brakes go there; the other types steer on the
        // left and have them on the right. In tilt this box spans y 450 to 600, between the
        // brake's top at 420 and the lap panels at 650.
        case TouchControl::HandBrake: return type == 1 ? Vec2{230, 525} : Vec2{2045, 675};
        case TouchControl::Left: return {190, 250};
        case TouchControl::Right: return {480, 250};
        case TouchControl::Wheel: return {330, 330};
    }
    return {};
}

// What the dashboard shows at the edges of the reference canvas (units, y up), kept clear so no
// control covers it. Each is anchored to a corner or to the middle of an edge, so on any other
// shape it keeps its distance from that edge while the controls' centres spread out.
struct Zone {
    Vec2 min, max;
};
constexpr Zone kDashboard[] = {
    {{0, 948}, {2340, 1080}},     // the top bar: level, laps, timer, coins, camera and control buttons, pause
    {{0, 650}, {490, 1080}},      // the laps and position panels and the lap times below them
    {{1940, 840}, {2340, 1080}},  // the money panel
    {{980, 0}, {1360, 206}},      // the speed panel
};

// Strict comparisons: boxes that merely share an edge do not overlap.
bool overlaps(std::pair<Vec2, Vec2> a, Vec2 bMin, Vec2 bMax) {
    return a.first.x < bMax.x && bMin.x < a.second.x && a.first.y < bMax.y && bMin.y < a.second.y;
}

std::optional<float> number(std::string_view s) {
    float v = 0;
    if (!format::parseFloat(s, v)) return std::nullopt;
    return v;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// The spans point at constants that live as long as the program. An unknown type gives an empty
// span, which parse refuses and shipped() turns into a layout without placements.
std::span<const TouchControl> TouchLayout::controlsOf(int controlType) {
    switch (controlType) {
        case 1: return kTilt;
        case 2: return kButtons;
        case 3: return kWheel;
        default: return {};
    }
}

const char* TouchLayout::nameOf(TouchControl c) { return info(c).name; }
const char* TouchLayout::objectOf(TouchControl c) { return info(c).object; }
Vec2 TouchLayout::shippedSize(TouchControl c) { return info(c).size; }
std::string TouchLayout::keyOf(int controlType) { return std::string(prefkeys::kTouchLayoutPrefix) + std::to_string(controlType); }

Vec2 TouchLayout::toCanvas(Vec2 centre, Vec2 canvasSize) {
    return {kSafeSide + centre.x * (canvasSize.x - 2 * kSafeSide), kSafeEnd + centre.y * (canvasSize.y - 2 * kSafeEnd)};
}

// The inverse of toCanvas; the canvas must be larger than both margins together, or this divides
// by zero.
Vec2 TouchLayout::toFraction(Vec2 p, Vec2 canvasSize) {
    return {(p.x - kSafeSide) / (canvasSize.x - 2 * kSafeSide), (p.y - kSafeEnd) / (canvasSize.y - 2 * kSafeEnd)};
}

void TouchLayout::place(SceneObject& element, const TouchPlacement& p, Vec2 authoredSize, float unit) {
    RectTransform* rt = element.getComponent<RectTransform>();
    if (!rt) return;
    // pivot = fraction x canvas + offset = kSafeSide + fraction x (canvas - 2 kSafeSide)
    rt->setAnchor(p.centre);
    rt->pivot = {0.5f, 0.5f};
    // The anchor alone is a fraction of the full canvas, so this offset corrects for the margin:
    // +kSafeSide at fraction 0, nothing at 0.5, -kSafeSide at 1.
    rt->anchoredPosition = Vec2{kSafeSide * (1 - 2 * p.centre.x), kSafeEnd * (1 - 2 * p.centre.y)} * unit;
    // Sizes are taken from the reference canvas, not the real one, so a wider screen spreads the
    // controls without stretching them.
    const Vec2 size{p.size.x * kReferenceSafe.x, p.size.y * kReferenceSafe.y};
    rt->sizeDelta = size * unit;
    // The smaller ratio keeps the icon inside the box: 240 x 340 widened to 480 x 340 gives min(2,
    // 1) = 1. An authored size of zero also gives 1 instead of a division by zero.
    scaleContent(element, authoredSize.x > 0 && authoredSize.y > 0 ? std::min(size.x / authoredSize.x, size.y / authoredSize.y) : 1);
}

// The element's own scale is left to others (a held pedal gives way under the finger): its icon and
// caption are scaled instead, and what stretches over it (the rim) follows the size by itself.
void TouchLayout::scaleContent(SceneObject& element, float factor) {
    for (const auto& child : element.children()) {
        const RectTransform* rt = child->getComponent<RectTransform>();
        // Equal anchors pin a child to a point, so it would not follow the new size. The scale is
        // replaced, not multiplied, so repeated calls do not add up.
        if (rt && rt->anchorMin == rt->anchorMax) child->transform().setLocalScale({factor, factor, 1});
    }
}

std::pair<Vec2, Vec2> TouchLayout::referenceBox(const TouchPlacement& p) {
    const Vec2 c = toCanvas(p.centre, kReference);
    const Vec2 half{p.size.x * kReferenceSafe.x / 2, p.size.y * kReferenceSafe.y / 2};
    return {c - half, c + half};
}

TouchLayout TouchLayout::shipped(int controlType) {
    TouchLayout l;
    l.type_ = controlType;
    for (TouchControl c : controlsOf(controlType)) {
        const Vec2 size = shippedSize(c);
        l.placements_.push_back({c, toFraction(shippedCentre(controlType, c), kReference),
                                 {size.x / kReferenceSafe.x, size.y / kReferenceSafe.y}});
    }
    return l;
}

// The pointer leads into this layout's own list, so it must not outlive the layout; nullptr means
// the type lacks that control.
const TouchPlacement* TouchLayout::find(TouchControl c) const {
    for (const TouchPlacement& p : placements_)
        if (p.control == c) return &p;
    return nullptr;
}

// A control this type does not have is ignored, not added.
void TouchLayout::set(const TouchPlacement& p) {
    for (TouchPlacement& q : placements_)
        if (q.control == p.control) q = p;
}

std::string TouchLayout::format() const {
    std::string out;
    char buf[96];
    for (const TouchPlacement& p : placements_) {
        // Four decimals round by at most 0.00005, about 0.1 unit over a width of 2340, which stays
        // within the half unit of slack in problem().
        std::snprintf(buf, sizeof buf, "%s%s:%.4f,%.4f,%.4f,%.4f", out.empty() ? "" : ";", nameOf(p.control), p.centre.x, p.centre.y,
                      p.size.x, p.size.y);
        out += buf;
    }
    return out;
}

// Strict by design of its checks: each control of the type must appear exactly once, with four
// numbers. The first failure fills `error` and returns nothing; on success `error` is left as it
// was.
std::optional<TouchLayout> TouchLayout::parse(int controlType, std::string_view text, std::string& error) {
    const std::span<const TouchControl> wanted = controlsOf(controlType);
    if (wanted.empty()) {
        error = "control type " + std::to_string(controlType) + " has no touch layout";
        return std::nullopt;
    }
    if (text.size() > 1024) {
        error = "longer than any layout";
        return std::nullopt;
    }
    // Gives set() an entry to overwrite for every control.
    TouchLayout l = shipped(controlType);
    std::vector<TouchControl> seen;
    size_t start = 0;
    // With <=, empty text or a trailing ';' still yields one empty entry, which the missing ':'
    // then refuses. "A;B" runs with start 0 and 2, and stops at 4.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string_view entry = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) {
            error = "entry \"" + std::string(entry) + "\" has no ':'";
            return std::nullopt;
        }
        const std::string name = trimmed(entry.substr(0, colon));
        const auto c = std::find_if(wanted.begin(), wanted.end(), [&](TouchControl t) { return name == nameOf(t); });
        if (c == wanted.end()) {
            error = "\"" + name + "\" is not a control of this type";
            return std::nullopt;
        }
        if (std::find(seen.begin(), seen.end(), *c) != seen.end()) {
            error = name + " appears twice";
            return std::nullopt;
        }
        float v[4];
        std::string_view rest = entry.substr(colon + 1);
        for (int i = 0; i < 4; ++i) {
            // The first three numbers end at a comma; the fourth takes all that remains, so
            // surplus text is not silently dropped.
            const size_t comma = i < 3 ? rest.find(',') : rest.size();
            const std::optional<float> n = comma == std::string_view::npos ? std::nullopt : number(trimmed(rest.substr(0, comma)));
            if (!n) {
                error = name + ": expected four numbers x,y,w,h";
                return std::nullopt;
            }
            v[i] = *n;
            rest = i < 3 ? rest.substr(comma + 1) : std::string_view{};
        }
        const Vec2 shippedFraction{shippedSize(*c).x / kReferenceSafe.x, shippedSize(*c).y / kReferenceSafe.y};
        for (int i = 0; i < 2; ++i) {
            // Width and height are checked separately against the shipped size: a handbrake 300
            // units wide, shipped at 200, has scale 1.5. The slack below absorbs the rounding of
            // stored fractions, and the negated test also refuses NaN.
            const float scale = v[2 + i] / (i == 0 ? shippedFraction.x : shippedFraction.y);
            if (!(scale >= kMinScale - 1e-3f && scale <= kMaxScale + 1e-3f)) {
                error = name + ": size " + std::to_string(v[2 + i]) + " is outside the allowed sizes";
                return std::nullopt;
            }
        }
        l.set({*c, {v[0], v[1]}, {v[2], v[3]}});
        seen.push_back(*c);
    }
    // The names in `seen` are distinct and belong to this type, so equal counts mean that every
    // control was given.
    if (seen.size() != wanted.size()) {
        error = "names " + std::to_string(seen.size()) + " of the " + std::to_string(wanted.size()) + " controls";
        return std::nullopt;
    }
    // Must wait until all entries are in, or moved controls would be compared with others still at
    // their shipped places.
    if (std::string why = l.problem(); !why.empty()) {
        error = why;
        return std::nullopt;
    }
    return l;
}

// Tells only that the key exists, not that its text can be used.
bool TouchLayout::isStored(int controlType) { return Prefs::hasKey(keyOf(controlType)); }

TouchLayout TouchLayout::load(int controlType) {
    const std::string key = keyOf(controlType);
    if (!Prefs::hasKey(key)) return shipped(controlType);
    std::string error;
    if (std::optional<TouchLayout> l = parse(controlType, Prefs::getString(key), error)) return *l;
    // The stored text is left in place, so this warning returns on each load until a layout is
    // stored or reset.
    Log::warning("Settings", key + " is unusable (" + error + "); using the shipped touch layout");
    return shipped(controlType);
}

void TouchLayout::store() const {
    // The shipped layout is kept as an absent key, so isStored() then says false and later changes
    // to the shipped positions take effect.
    if (*this == shipped(type_)) Prefs::deleteKey(keyOf(type_));
    else Prefs::setString(keyOf(type_), format());
    Prefs::save();
}

void TouchLayout::resetAll() {
    // Covers the types controlsOf() knows; a new type must be added here too.
    for (int type = 1; type <= 3; ++type) Prefs::deleteKey(keyOf(type));
    Prefs::save();
}

// Returns the first problem found, as text, or an empty string if the layout is usable.
std::string TouchLayout::problem(std::optional<TouchControl> moved) const {
    // The moved control is checked first so that the message names it: dragging the brake onto the
    // gas reports "BRAKE WOULD COVER GAS", not the reverse.
    std::vector<const TouchPlacement*> order;
    for (const TouchPlacement& p : placements_)
        if (moved && p.control == *moved) order.insert(order.begin(), &p);
        else order.push_back(&p);
    const Vec2 safeMin{kSafeSide, kSafeEnd}, safeMax = kReference - safeMin;
    for (const TouchPlacement* p : order) {
        const auto box = referenceBox(*p);
        // A hair of slack: the shipped layout touches nothing, but fractions are rounded when stored.
        constexpr float e = 0.5f;
        if (box.first.x < safeMin.x - e || box.first.y < safeMin.y - e || box.second.x > safeMax.x + e || box.second.y > safeMax.y + e)
            return std::string(nameOf(p->control)) + " WOULD LEAVE THE SCREEN";
        // Here the slack shrinks the box by half a unit on each side, so a rounded edge that just
        // touches a panel is accepted.
        for (const Zone& z : kDashboard)
            if (overlaps({box.first + Vec2{e, e}, box.second - Vec2{e, e}}, z.min, z.max))
                return std::string(nameOf(p->control)) + " WOULD COVER THE DASHBOARD";
        for (const TouchPlacement& q : placements_)
            if (&q != p && overlaps({box.first + Vec2{e, e}, box.second - Vec2{e, e}}, referenceBox(q).first, referenceBox(q).second))
                return std::string(nameOf(p->control)) + " WOULD COVER " + nameOf(q.control);
    }
    return {};
}

}  // namespace cs
