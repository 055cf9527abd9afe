/*
 * Turns a row of tabs into a page switcher. On creation each tab that has a Button gets a click
 * listener carrying its page's index. A click and every enabling of the component both end in
 * showPage, which is where the current index changes, objects are switched, tabs are repainted and
 * the class-wide event is raised.
 */
#include "settings/SettingsPages.h"

#include <algorithm>

#include "core/foundation/Log.h"
#include "core/scene/SceneObject.h"
#include "core/ui/Button.h"
#include "core/ui/Image.h"

namespace cs {

void SettingsPage::describe(Fields<SettingsPage>& f) {
    f.add("title", &SettingsPage::title);
    f.add("tab", &SettingsPage::tab);
    f.add("objects", &SettingsPage::objects);
}

void SettingsPages::describe(Fields<SettingsPages>& f) {
    f.add("pages", &SettingsPages::pages);
    f.add("tabColor", &SettingsPages::tabColor);
    f.add("chosenColor", &SettingsPages::chosenColor);
}

void SettingsPages::OnCreate() {
    for (size_t i = 0; i < pages.size(); ++i) {
        Button* b = pages[i].tab ? pages[i].tab->getComponent<Button>() : nullptr;
        if (!b) {
            Log::warning("Settings", object().path() + " [SettingsPages].pages[" + std::to_string(i) + "]: tab \"" +
                                         pages[i].title + "\" has no Button; the page cannot be chosen");
            continue;
        }
        // Copied into the listener, so each click names its own page; the order of pages must
        // therefore stay as it was at creation.
        const int index = static_cast<int>(i);
        b->onClick.addListener(*this, [this, index] { showPage(index); });
    }
}

// Every opening of the window starts on the first page.
void SettingsPages::OnEnable() { showPage(0); }

void SettingsPages::showPage(int index) {
    if (pages.empty()) return;
    // The return above matters here: without pages the upper bound would be -1, below the lower
    // one, which std::clamp forbids. With three pages, 7 becomes 2 and -1 becomes 0.
    current = std::clamp(index, 0, static_cast<int>(pages.size()) - 1);
    // Hide first, then show: a page may share an object with another.
    for (size_t i = 0; i < pages.size(); ++i)
        if (static_cast<int>(i) != current)
            for (const Ref<SceneObject>& o : pages[i].objects)
                if (o) o->setActive(false);
    for (const Ref<SceneObject>& o : pages[static_cast<size_t>(current)].objects)
        if (o) o->setActive(true);
    for (size_t i = 0; i < pages.size(); ++i) {
        SceneObject* tab = pages[i].tab.get();
        if (!tab) continue;
        const bool chosen = static_cast<int>(i) == current;
        if (Image* img = tab->getComponent<Image>()) img->color = chosen ? chosenColor : tabColor;
        if (SceneObject* line = tab->find("Underline")) line->setActive(chosen);
    }
    // Raised last, so listeners find the switch complete; showing the current page again raises it
    // too.
    onPageShown.invoke();
}

const std::string& SettingsPages::currentTitle() const {
    // Static because the caller receives a reference that must outlive this call.
    static const std::string none;
    return pages.empty() ? none : pages[static_cast<size_t>(current)].title;
}

int SettingsPages::pageIndex(const std::string& title) const {
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].title == title) return static_cast<int>(i);
    return -1;
}

}  // namespace cs
