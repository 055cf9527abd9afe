#pragma once
// The settings window's pages: a row of tabs under the title, one page shown at a time. A page is
// the objects it shows (the first page is the window's original content, left where it was); the
// chosen tab is marked by its colour and by an underline, so the choice does not rest on colour.
//
// The window opens on the first page. Each page's own controls (and its reset button) belong to
// the page's owner; this component only switches what is shown.

#include <string>
#include <vector>

#include "core/foundation/Vec.h"
#include "core/scene/Component.h"
#include "core/scene/Event.h"
#include "core/scene/Fields.h"
#include "core/scene/Ref.h"

namespace cs {

class Button;

struct SettingsPage {
    static void describe(Fields<SettingsPage>& f);
    std::string title;                      // for messages and tests: "GENERAL", "CONTROLS"...
    Ref<SceneObject> tab;                   // a Button, with an "Underline" child shown while chosen
    std::vector<Ref<SceneObject>> objects;  // what the page shows
};

class SettingsPages : public Component {
public:
    static void describe(Fields<SettingsPages>& f);

    void OnCreate() override;
    void OnEnable() override;

    /// Shows page `index` (clamped) and hides the others' objects.
    void showPage(int index);
    [[nodiscard]] int currentPage() const { return current; }
    [[nodiscard]] const std::string& currentTitle() const;
    /// The page of that title, or -1.
    [[nodiscard]] int pageIndex(const std::string& title) const;

    /// A page was shown (currentPage() says which).
    static inline Event onPageShown;

    std::vector<SettingsPage> pages;
    Color tabColor{0.29f, 0.345f, 0.463f, 1.0f};  // the unchosen tabs' slate
    Color chosenColor{0.082f, 0.396f, 0.753f, 1.0f};  // the chosen tab's blue, dark enough for white text

private:
    int current = 0;
};

}  // namespace cs
