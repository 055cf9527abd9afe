/*
 * Draws the layout found in the store, never the editor's unsaved copy. OnEnable subscribes
 * refresh() to the editor's static event and OnDisable unsubscribes, so the page follows stored
 * changes only while it is enabled. Both the caption and the picture take their type from
 * currentType().
 */
#include "settings/TouchLayoutPage.h"

#include "core/prefs/PreferenceStore.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Text.h"
#include "flow/PrefKeys.h"
#include "settings/SettingsManager.h"
#include "settings/TouchLayout.h"
#include "settings/TouchLayoutEditor.h"

namespace cs {

void TouchLayoutPage::describe(Fields<TouchLayoutPage>& f) {
    f.add("editor", &TouchLayoutPage::editor);
    f.add("pictureScale", &TouchLayoutPage::pictureScale);
}

void TouchLayoutPage::OnCreate() {
    picture_ = object().find("Picture");
    if (SceneObject* t = object().find("TypeText")) typeText_ = t->getComponent<Text>();
    if (SceneObject* t = object().find("StatusText")) statusText_ = t->getComponent<Text>();
    auto bind = [this](const char* name, void (TouchLayoutPage::*method)()) {
        SceneObject* o = object().find(name);
        if (Button* b = o ? o->getComponent<Button>() : nullptr) b->onClick.addListener(*this, [this, method] { (this->*method)(); });
    };
    bind("EditButton", &TouchLayoutPage::editLayout);
    bind("ResetButton", &TouchLayoutPage::resetLayout);
}

void TouchLayoutPage::OnEnable() {
    TouchLayoutEditor::onLayoutChanged.subscribe(this, &TouchLayoutPage::refresh);
    // Clears the note left by an earlier reset.
    if (statusText_) statusText_->setText("");
    refresh();
}

void TouchLayoutPage::OnDisable() { TouchLayoutEditor::onLayoutChanged.unsubscribeAll(*this); }

int TouchLayoutPage::currentType() {
    // The live settings come first, the saved preference when there is no manager.
    const int type = SettingsManager::ins ? SettingsManager::ins->controlType
                                          : Prefs::getInt(prefkeys::kControlType, SettingsManager::defaultControlType());
    // A type without controls becomes 1, so an unknown saved number shows the tilt layout instead
    // of an empty picture.
    return TouchLayout::controlsOf(type).empty() ? 1 : type;
}

void TouchLayoutPage::editLayout() {
    TouchLayoutEditor* e = editor ? editor->getComponent<TouchLayoutEditor>() : nullptr;
    if (!e) return;
    if (statusText_) statusText_->setText("");
    e->open(currentType());
}

void TouchLayoutPage::resetLayout() {
    // The store is reset before the event, since listeners read it again. The direct refresh()
    // below does not depend on this page being subscribed.
    TouchLayout::resetAll();
    TouchLayoutEditor::onLayoutChanged.invoke();
    refresh();
    if (statusText_) statusText_->setText("DEFAULT LAYOUT RESTORED");
}

void TouchLayoutPage::refresh() {
    const int type = currentType();
    if (typeText_) typeText_->setText(type == 1 ? "FOR TILT STEERING" : type == 2 ? "FOR BUTTON STEERING" : "FOR THE STEERING WHEEL");
    if (!picture_) return;
    const TouchLayout layout = TouchLayout::load(type);
    // Every control is drawn in the picture; those the type does not show are hidden.
    for (TouchControl c : {TouchControl::Gas, TouchControl::Brake, TouchControl::HandBrake, TouchControl::Left, TouchControl::Right,
                           TouchControl::Wheel}) {
        SceneObject* o = picture_->find(TouchLayout::nameOf(c));
        if (!o) continue;
        const TouchPlacement* p = layout.find(c);
        o->setActive(p != nullptr);
        // Offsets and sizes shrink by the same factor: at the default scale of 3 the 2340 x 1080
        // reference takes 780 x 360 units.
        if (p) TouchLayout::place(*o, *p, TouchLayout::shippedSize(c), 1 / pictureScale);
    }
}

}  // namespace cs
