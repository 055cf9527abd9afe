#pragma once
// The two dialogs every menu shows: a confirmation (a message, a yes and a no button) and a
// message (a text the player closes). A dialog is a window object whose parts lie under one panel
// path: "Image/" when they sit on the window's panel image, "" when they are its own children.
// The buttons' listeners are added by code and dropped on close; the calls a scene file bound to
// them (the click sound) stay.

#include <functional>
#include <string>
#include <string_view>

#include "core/scene/Ref.h"

namespace cs {

class SceneObject;

namespace dialog {

/// Opens the confirmation with `message`; its yes and no buttons run the callbacks, which close
/// it. An open confirmation is closed first, so the buttons never run an earlier question's
/// callbacks. The listeners die with `owner`.
void showConfirmation(SceneObject* dialog, std::string_view panel, const Trackable& owner, const std::string& message,
                      std::function<void()> yesCallback, std::function<void()> noCallback);
/// Clears the message and the buttons' listeners and hides the confirmation.
void closeConfirmation(SceneObject* dialog, std::string_view panel);
/// The back key on an open confirmation answers "no": the caller's own no-path runs, as if the
/// player had pressed it, and the dialog is closed if that path left it open.
void answerNo(const Ref<SceneObject>& dialog, std::string_view panel);

void showMessage(SceneObject* dialog, std::string_view panel, const std::string& message);
void closeMessage(SceneObject* dialog, std::string_view panel);

}  // namespace dialog
}  // namespace cs
