#pragma once
// The touch layout editor: a full-screen preview of the driving controls over a dimmed screen,
// opened from the settings window's TOUCH page. A control is moved by dragging it and resized by
// dragging its corner handle or by pinching (a second finger anywhere while the first holds it);
// the mouse drags like a finger. A move that would put a control off the screen, over another or
// over the dashboard is refused: the control snaps back and the message line says why. DEFAULT
// shows the shipped layout, DONE stores what is shown (and tells the dashboard), CANCEL forgets it.
//
// The preview's children, found by name: "Controls"/<GAS, BRAKE, ...> (each with a "Handle" and a
// "Rim"), "Message"/"Text", "DefaultButton", "CancelButton", "DoneButton".

#include <map>
#include <optional>
#include <string>

#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"
#include "core/ui/PointerEvents.h"
#include "settings/TouchLayout.h"

namespace cs {

class Canvas;
class Text;

class TouchLayoutEditor : public Component, public PointerDownHandler, public PointerDragHandler, public PointerUpHandler {
public:
    static void describe(Fields<TouchLayoutEditor>& f);
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

    /// Shows the editor on the stored layout of `controlType`.
    void open(int controlType);
    void done();
    void cancel();
    void showDefault();

    [[nodiscard]] bool isOpen() const { return open_; }
    [[nodiscard]] const TouchLayout& layout() const { return layout_; }
    [[nodiscard]] const std::string& message() const;

    /// A layout was stored (or every layout reset) from the settings.
    static inline Event onLayoutChanged;

    std::string hint = "DRAG TO MOVE - PINCH OR DRAG A CORNER TO RESIZE";

private:
    struct Grab {
        int pointer = 0;
        TouchControl control = TouchControl::Gas;
        bool resize = false;
        TouchPlacement start;
        Vec2 press;  // canvas units
    };
    struct Pinch {
        int pointer = 0;
        float distance = 1;  // canvas units between the two fingers when it began
        Vec2 size;
    };

    void refresh();
    void say(const std::string& text);
    [[nodiscard]] Vec2 canvasPoint(Vec2 screen) const;
    [[nodiscard]] Vec2 canvasSize() const;
    [[nodiscard]] std::optional<std::pair<TouchControl, bool>> controlAt(const SceneObject* hit) const;
    void resizeTo(float scale, const Grab& g, Vec2 startSize);
    void close();

    TouchLayout layout_;
    bool open_ = false;
    std::optional<Grab> grab_;
    std::optional<Pinch> pinch_;
    std::map<int, Vec2> pointers_;  // canvas units, of every finger down here
    std::map<const SceneObject*, Color> rimColours_;  // as authored
    SceneObject* controls_ = nullptr;
    Text* message_ = nullptr;
};

}  // namespace cs
