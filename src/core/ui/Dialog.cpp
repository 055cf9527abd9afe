/*
 * Shows, answers and closes dialogs, finding their text and buttons by name on each call. Showing
 * fills the parts before activating the object, and closing empties them before hiding it. A part
 * that is not found is skipped.
 */
#include "core/ui/Dialog.h"

#include <utility>

#include "core/scene/Ref.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"

namespace cs::dialog {

namespace {

// The two strings are joined as they are, so the panel must bring its own slash: "Image/" and
// "Text" give "Image/Text".
template <class T>
T* partAt(SceneObject* dialog, std::string_view panel, std::string_view name) {
    SceneObject* o = dialog ? dialog->find(std::string(panel) + std::string(name)) : nullptr;
    return o ? o->getComponent<T>() : nullptr;
}

void setMessage(SceneObject* dialog, std::string_view panel, const std::string& message) {
    if (Text* label = partAt<Text>(dialog, panel, "Text")) label->setText(message);
}

}  // namespace

void showConfirmation(SceneObject* dialog, std::string_view panel, const Trackable& owner, const std::string& message,
                      std::function<void()> yesCallback, std::function<void()> noCallback) {
    if (!dialog) return;
    // Tests the dialog's own flag, so one left open under an inactive parent is also closed and
    // its listeners do not pile up.
    if (dialog->activeSelf()) closeConfirmation(dialog, panel);
    setMessage(dialog, panel, message);
    if (Button* yes = partAt<Button>(dialog, panel, "YesButton"))
        yes->onClick.addListener(owner, [cb = std::move(yesCallback)] {
            // Calling an empty std::function throws, so a missing callback makes the click do
            // nothing here.
            if (cb) cb();
        });
    if (Button* no = partAt<Button>(dialog, panel, "NoButton"))
        no->onClick.addListener(owner, [cb = std::move(noCallback)] {
            if (cb) cb();
        });
    dialog->setActive(true);
}

void closeConfirmation(SceneObject* dialog, std::string_view panel) {
    if (!dialog) return;
    setMessage(dialog, panel, "");
    if (Button* yes = partAt<Button>(dialog, panel, "YesButton")) yes->onClick.removeAllListeners();
    if (Button* no = partAt<Button>(dialog, panel, "NoButton")) no->onClick.removeAllListeners();
    dialog->setActive(false);
}

void answerNo(const Ref<SceneObject>& dialog, std::string_view panel) {
    // The callback runs inside this click, so the dialog is held as a Ref that can be tested again
    // afterwards.
    if (Button* no = partAt<Button>(dialog.get(), panel, "NoButton")) no->click();
    // The no-path may have closed the dialog, or even destroyed it.
    if (dialog && dialog->activeInHierarchy()) closeConfirmation(dialog.get(), panel);
}

void showMessage(SceneObject* dialog, std::string_view panel, const std::string& message) {
    if (!dialog) return;
    setMessage(dialog, panel, message);
    dialog->setActive(true);
}

void closeMessage(SceneObject* dialog, std::string_view panel) {
    if (!dialog) return;
    setMessage(dialog, panel, "");
    dialog->setActive(false);
}

}  // namespace cs::dialog
