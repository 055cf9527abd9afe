#pragma once
// The interface of one scene: its canvases, the pointer feed and ray cast, and the late-frame pass
// that draws every canvas into the scene's Overlay2D.
//
// Pointer feed: the input layer reports each pointer (touch finger, or the mouse as one pointer) in
// window pixels, origin top left, y down, once per change and before the frame's OnFrame hooks:
//
//     ui.pointerDown(id, pos); ui.pointerMove(id, pos); ui.pointerUp(id, pos); ui.pointerCancel(id);
//
// Events go to the topmost active raycast-target element under the pointer (or its nearest ancestor
// with a handler of that kind, see PointerEvents.h). Pointer-up goes to the element that took the
// pointer-down, a click only when the pointer comes up over that same element.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Ref.h"
#include "core/scene/Scene.h"
#include "core/ui/PointerEvents.h"
#include "core/ui/RectTransform.h"

namespace cs {

class Canvas;
class Graphic;
class Overlay2D;
struct Image2D;
struct ShapeRequest;

class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene) : scene_(scene) {}
    /// Draws every canvas into the scene's Overlay2D, unless the frame is not presented.
    void lateFrame() override;

    // The pointer feed (window pixels).
    void pointerDown(int pointerId, Vec2 position);
    void pointerMove(int pointerId, Vec2 position);
    void pointerUp(int pointerId, Vec2 position);
    /// The pointer went away without a release (the app lost focus): pointer-up, no click.
    void pointerCancel(int pointerId);

    /// Whether a window position is over any active raycast-target interface element.
    [[nodiscard]] bool isPointerOverUi(Vec2 position) const { return raycast(position) != nullptr; }
    /// The same at the last position any pointer reported (false before the first report).
    [[nodiscard]] bool isPointerOverUi() const;
    /// The topmost element under a window position, or nullptr.
    [[nodiscard]] SceneObject* raycast(Vec2 position) const;
    /// Every element under a window position, topmost first.
    [[nodiscard]] std::vector<SceneObject*> raycastAll(Vec2 position) const;
    /// The element under a pointer that is down, as of its last report.
    [[nodiscard]] SceneObject* pointerHit(int pointerId) const;

    /// The centre (window pixels) of the topmost active interface object named `namePath`: an
    /// object's name, or the end of its path ("LevelPanel/CloseButton"). On failure returns nothing
    /// and `error` says whether no object has that name or why none of them can be tapped (without
    /// the name, which the caller quotes once as it sees fit).
    [[nodiscard]] std::optional<Vec2> centreOf(std::string_view namePath, std::string& error) const;

    /// Draws into `overlay` now (lateFrame does this with the scene's own).
    void draw(Overlay2D& overlay);

    /// Root canvases in drawing order (lowest sortingOrder first).
    [[nodiscard]] std::vector<Canvas*> canvases() const;
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

    /// A generated shape picture, shared between elements of the same look and size.
    [[nodiscard]] std::shared_ptr<const Image2D> shape(const ShapeRequest& request);
    /// A picture file of the content folder (PNG or JPEG), loaded once; nullptr (logged once) if unreadable.
    [[nodiscard]] std::shared_ptr<const Image2D> texture(std::string_view contentPath);

    [[nodiscard]] Scene& scene() const { return scene_; }

    struct Element {
        SceneObject* object;
        Graphic* graphic;
        UiFrame frame;
    };
    /// Every visible graphic in drawing order, with its frame.
    [[nodiscard]] std::vector<Element> elements() const;

private:
    struct Pointer {
        Vec2 position, pressPosition;
        Ref<SceneObject> press, drag, hit;
    };
    PointerEvent makeEvent(int id, const Pointer& p, Vec2 previous) const;
    void release(int id, Vec2 position, bool allowClick);

    Scene& scene_;
    std::vector<Ref<Canvas>> canvases_;
    std::map<int, Pointer> pointers_;
    std::optional<Vec2> lastPosition_;

    struct CachedShape {
        std::shared_ptr<Image2D> image;
        long long lastUsed;
    };
    std::map<std::tuple<int, int, int, long, long>, CachedShape> shapes_;
    std::map<std::string, std::shared_ptr<const Image2D>, std::less<>> textures_;
    long long frames_ = 0;
};

}  // namespace cs
