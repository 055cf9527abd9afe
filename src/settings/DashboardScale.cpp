#include "settings/DashboardScale.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"
#include "core/ui/Canvas.h"
#include "core/ui/RectTransform.h"
#include "settings/AccessOptions.h"

namespace cs {

namespace {

struct Box {
    Vec2 min, max;
    [[nodiscard]] bool overlaps(const Box& o, float gap) const {
        return min.x < o.max.x + gap && o.min.x < max.x + gap && min.y < o.max.y + gap && o.min.y < max.y + gap;
    }
};

constexpr float kStep = 0.01f;

// The rect of `o` on the reference canvas (y up), with `scaleOverride` and `localOverride` in place
// of its own scale and local offset when given. Nothing for an object off any canvas.
std::optional<Box> referenceBox(const SceneObject& o, const Vec2* localOverride = nullptr, const float* scaleOverride = nullptr) {
    if (o.getComponent<Canvas>() && !o.parent()) {
        const Canvas* c = o.getComponent<Canvas>();
        return Box{{0, 0}, c->referenceResolution};
    }
    const SceneObject* parent = o.parent();
    if (!parent) return std::nullopt;
    const std::optional<Box> outer = referenceBox(*parent);
    if (!outer) return std::nullopt;
    const RectTransform* rt = o.getComponent<RectTransform>();
    if (!rt) return outer;  // fills its parent
    const Vec2 size = outer->max - outer->min;
    const Vec2 aMin = outer->min + Vec2{size.x * rt->anchorMin.x, size.y * rt->anchorMin.y};
    const Vec2 aMax = outer->min + Vec2{size.x * rt->anchorMax.x, size.y * rt->anchorMax.y};
    const Vec2 own = (aMax - aMin) + rt->sizeDelta;
    const Vec3& local3 = o.transform().localPosition();
    const Vec2 local = localOverride ? *localOverride : Vec2{local3.x, local3.y};
    const Vec2 pivot =
        Vec2{aMin.x + (aMax.x - aMin.x) * rt->pivot.x, aMin.y + (aMax.y - aMin.y) * rt->pivot.y} + rt->anchoredPosition + local;
    const Vec3& ls = o.transform().localScale();
    const Vec2 scaled = scaleOverride ? own * *scaleOverride : Vec2{own.x * ls.x, own.y * ls.y};
    const Vec2 min = pivot - Vec2{scaled.x * rt->pivot.x, scaled.y * rt->pivot.y};
    return Box{min, min + scaled};
}

}  // namespace

void DashboardScale::describe(Fields<DashboardScale>& f) {
    f.add("elements", &DashboardScale::elements);
    f.add("keepClear", &DashboardScale::keepClear);
    f.add("raceOnly", &DashboardScale::raceOnly);
    f.add("parkingOnly", &DashboardScale::parkingOnly);
    f.add("gap", &DashboardScale::gap);
    f.add("sideMargin", &DashboardScale::sideMargin);
    f.add("endMargin", &DashboardScale::endMargin);
}

void DashboardScale::OnCreate() {
    AccessOptions::onDashboardScaleChanged.subscribe(this, &DashboardScale::apply);
    subscribed_ = true;
}

void DashboardScale::OnStart() { apply(); }

// The controls move (the control type, the touch layout), so the room is measured again each frame;
// it is a few hundred box tests.
void DashboardScale::OnLateFrame() { apply(); }

void DashboardScale::OnDestroy() {
    if (subscribed_) AccessOptions::onDashboardScaleChanged.unsubscribeAll(*this);
    subscribed_ = false;
}

void DashboardScale::captureBase() {
    captured_ = true;
    base_.clear();
    for (const Ref<SceneObject>& e : elements) {
        const RectTransform* rt = e ? e->getComponent<RectTransform>() : nullptr;
        const Vec3 local = e ? e->transform().localPosition() : Vec3{};
        base_.push_back({rt ? rt->anchoredPosition : Vec2{}, local, e ? e->transform().localScale() : Vec3{1, 1, 1}});
    }
}

void DashboardScale::apply() {
    if (!captured_) captureBase();
    const float wanted = AccessOptions::dashboardScale();
    // At its own size the dashboard is as authored: nothing to measure.
    if (wanted <= 1.0f) {
        if (atBase_) return;
        for (size_t i = 0; i < elements.size(); ++i) {
            SceneObject* e = elements[i].get();
            if (!e || !e->getComponent<RectTransform>()) continue;
            e->transform().setLocalPosition(base_[i].local);
            e->transform().setLocalScale(base_[i].scale);
        }
        applied_.assign(elements.size(), 1.0f);
        lastReport_.clear();
        atBase_ = true;
        return;
    }
    atBase_ = false;
    std::vector<Box> obstacles;
    for (const Ref<SceneObject>& k : keepClear)
        if (k)
            if (std::optional<Box> b = referenceBox(*k)) obstacles.push_back(*b);
    // Elements are placed in order, each as large as fits beside what is placed already. One that
    // does not fit even at its own size beside an element placed before it (a lap row under a
    // position panel grown into its place) caps that element a step smaller, and all is placed again.
    std::vector<float> cap(elements.size(), wanted);
    std::vector<std::pair<Box, int>> placed;  // box, element index
    for (int pass = 0; pass < 400; ++pass) {
        placed.clear();
        applied_.assign(elements.size(), 1.0f);
        int blocker = -1;
        for (size_t i = 0; i < elements.size() && blocker < 0; ++i) {
            SceneObject* e = elements[i].get();
            if (!e || !e->getComponent<RectTransform>()) continue;
            const SceneObject* canvasObject = e;
            while (canvasObject->parent()) canvasObject = canvasObject->parent();
            const Canvas* canvas = canvasObject->getComponent<Canvas>();
            const Vec2 ref = canvas ? canvas->referenceResolution : Vec2{2340, 1080};
            const Box safe{{sideMargin, endMargin}, {ref.x - sideMargin, ref.y - endMargin}};
            auto boxAt = [&](float s) {
                const Vec2 local = localAt(i, s);
                return referenceBox(*e, &local, &s);
            };
            auto clear = [&](const Box& b, float s) {
                if (s > 1.0f && (b.min.x < safe.min.x || b.min.y < safe.min.y || b.max.x > safe.max.x || b.max.y > safe.max.y))
                    return false;
                if (std::any_of(obstacles.begin(), obstacles.end(), [&](const Box& t) { return b.overlaps(t, gap); })) return false;
                return std::none_of(placed.begin(), placed.end(), [&](const auto& p) {
                    return shownTogether(i, static_cast<size_t>(p.second)) && b.overlaps(p.first, gap);
                });
            };
            float s = std::max(1.0f, cap[i]);
            std::optional<Box> box = boxAt(s);
            while (s > 1.0f && !(box && clear(*box, s))) {
                s = std::max(1.0f, s - kStep);
                box = boxAt(s);
            }
            if (!box) continue;
            if (s <= 1.0f && !clear(*box, 1.0f)) {
                // At its own size it meets an element grown before it: that one gives way.
                for (const auto& [b, j] : placed)
                    if (shownTogether(i, static_cast<size_t>(j)) && box->overlaps(b, gap) && applied_[static_cast<size_t>(j)] > 1.0f) {
                        blocker = j;
                        break;
                    }
            }
            applied_[i] = s;
            placed.emplace_back(*box, static_cast<int>(i));
        }
        if (blocker < 0) break;
        cap[static_cast<size_t>(blocker)] = applied_[static_cast<size_t>(blocker)] - kStep;
    }
    std::ostringstream held;
    for (size_t i = 0; i < elements.size(); ++i) {
        SceneObject* e = elements[i].get();
        RectTransform* rt = e ? e->getComponent<RectTransform>() : nullptr;
        if (!rt) continue;
        const float s = applied_[i];
        const Vec2 local = localAt(i, s);
        e->transform().setLocalPosition(Vec3{local.x, local.y, base_[i].local.z});
        e->transform().setLocalScale(Vec3{base_[i].scale.x * s, base_[i].scale.y * s, base_[i].scale.z});
        if (s + 0.005f < wanted) held << " " << e->name() << " " << std::lround(s * 100) << "%";
    }
    const std::string report = held.str();
    if (report != lastReport_) {
        lastReport_ = report;
        if (!report.empty())
            Log::info("Settings", "dashboard at " + std::to_string(AccessOptions::dashboardScalePercent()) +
                                      "%; held back for room:" + report);
    }
}

// The growth moves the element by the local offset, not by its anchored position, which others
// move (the banner's clearance moves the top row down while a banner shows).
Vec2 DashboardScale::localAt(size_t i, float s) const {
    return Vec2{base_[i].local.x, base_[i].local.y} + base_[i].anchoredPosition * (s - 1.0f);
}

bool DashboardScale::shownTogether(size_t i, size_t j) const {
    auto in = [](const std::vector<Ref<SceneObject>>& list, const Ref<SceneObject>& o) {
        return std::any_of(list.begin(), list.end(), [&](const Ref<SceneObject>& x) { return x.get() == o.get(); });
    };
    const Ref<SceneObject>& a = elements[i];
    const Ref<SceneObject>& b = elements[j];
    return !((in(raceOnly, a) && in(parkingOnly, b)) || (in(parkingOnly, a) && in(raceOnly, b)));
}

float DashboardScale::scaleOf(const SceneObject& element) const {
    for (size_t i = 0; i < elements.size() && i < applied_.size(); ++i)
        if (elements[i].get() == &element) return applied_[i];
    return 1.0f;
}

}  // namespace cs
