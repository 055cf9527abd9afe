// Every screen of the shipped scenes at the shapes players have, from a 4:3 tablet to a 21:9
// phone: nothing drawn leaves the safe area (rounded corners, notches), drawn elements side by side
// do not cover each other, no pill or button drawn later lies over a text, and every text is
// legible: big enough at 800x480 and at least 4.5:1 against what is behind it. At 4:3 the speed
// panel once sat on the turn button and the settings window's close button hung off the screen;
// the settings hints were 8 px grey on navy. On the track cards the experience pill reached into
// the mode line, and the TRY button, shown once a video loads, lay over the experience needed.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "core/render/Overlay2D.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Canvas.h"
#include "core/ui/Image.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "game/GameScene.h"
#include "settings/SettingsPages.h"

namespace cs::test {
namespace {

class ShippedScreens : public GameScene {
protected:
    ShippedScreens() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

// The scenes a player sees; a name not in the build list is skipped.
const char* const kPlayerScenes[] = {"Startup", "MainMenu", "ParkingLevelMenu", "Game", "Launcher"};

// 4:3 tablets, 16:9, a 20:9 phone and 21:9; 800x480 for legibility.
const Vec2 kScreens[] = {{1024, 768}, {2048, 1536}, {800, 480}, {1280, 720}, {2340, 1080}, {2520, 1080}};

// Canvas units kept clear at the sides (rounded corners and notches in landscape) and at the top
// and bottom (rounded corners).
constexpr float kSideMargin = 40.0f;
constexpr float kEndMargin = 16.0f;
// Text at least this tall in pixels at 800x480 (the font size; capitals are about 0.7 of it).
constexpr float kMinTextPixels = 12.9f;
constexpr float kMinContrast = 4.5f;

struct Box {
    float x0, y0, x1, y1;  // window pixels, y down
    [[nodiscard]] bool contains(const Box& o, float slack) const {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
    [[nodiscard]] float overlapArea(const Box& o) const {
        const float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0 && h > 0 ? w * h : 0.0f;
    }
    [[nodiscard]] float area() const { return (x1 - x0) * (y1 - y0); }
};

std::optional<Box> boxOf(const SceneObject& o) {
    const std::optional<UiFrame> f = uiFrameOf(o);
    if (!f) return std::nullopt;
    const Vec2 corners[] = {f->toScreen.apply(f->rectMin), f->toScreen.apply(f->rectMax),
                            f->toScreen.apply({f->rectMin.x, f->rectMax.y}), f->toScreen.apply({f->rectMax.x, f->rectMin.y})};
    Box b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (Vec2 c : corners) {
        b.x0 = std::min(b.x0, c.x), b.y0 = std::min(b.y0, c.y), b.x1 = std::max(b.x1, c.x), b.y1 = std::max(b.y1, c.y);
    }
    return b;
}

// Where a label's glyphs are, within its rect: one line at the size it is drawn, placed by its
// alignment. A text broken over lines (or wider than its rect) counts as its whole rect.
Box inkOf(Text& text, const Box& rect, float scale) {
    const float size = text.resolvedFontSize();
    const float width = text.preferredWidth() * size / text.fontSize * scale;
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    // The line from the ascent to the descent (DejaVu's 0.93 and 0.24 em): a pill touching the
    // foot of a line of capitals reads as lying on it.
    const float height = std::min(size * 1.17f * scale, h);
    if (text.getText().find('\n') != std::string::npos || width > w) return rect;
    const int a = static_cast<int>(text.alignment);
    const float x0 = a % 3 == 0 ? rect.x0 : a % 3 == 1 ? rect.x0 + (w - width) / 2 : rect.x1 - width;
    const float y0 = a / 3 == 0 ? rect.y0 : a / 3 == 1 ? rect.y0 + (h - height) / 2 : rect.y1 - height;
    return {x0, y0, x0 + width, y0 + height};
}

bool isAncestor(const SceneObject& a, const SceneObject& of) {
    for (const SceneObject* p = of.parent(); p; p = p->parent())
        if (p == &a) return true;
    return false;
}

std::string pathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

// Drawn: an enabled image or text that shows something.
bool drawn(const SceneObject& o) {
    if (const auto* image = o.getComponent<Image>(); image && image->enabled() && image->getColor().a > 0.01f && image->fade > 0)
        return true;
    if (const auto* text = o.getComponent<Text>(); text && text->enabled() && text->getColor().a > 0.01f && !text->getText().empty())
        return true;
    return false;
}

// A filled shape that text can sit on (outlines and icons are not backgrounds).
bool fillBehindText(const Image& image) {
    if (!image.enabled() || image.thickness > 0) return false;
    return image.sprite.empty() || image.sprite == "rounded" || image.sprite == "circle";
}

float luminance(Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

Color over(Color top, Color below) {
    const float a = top.a;
    return {top.r * a + below.r * (1 - a), top.g * a + below.g * (1 - a), top.b * a + below.b * (1 - a), 1};
}

// A fill drawn on the screen: what text drawn after it over the same spot sits on.
struct Fill {
    const SceneObject* object;
    Box box;
    Color color;
};

// The worst contrast of a text against the fills drawn before it under its centre, over a world
// that may be as dark or as bright as it gets (the sky behind a translucent panel).
float worstContrast(const Text& text, const Box& box, const std::vector<Fill>& below) {
    const float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    float worst = 1e9f;
    for (Color world : {Color{0, 0, 0, 1}, Color{1, 1, 1, 1}}) {
        Color behind = world;
        for (const Fill& f : below)
            if (cx >= f.box.x0 && cx <= f.box.x1 && cy >= f.box.y0 && cy <= f.box.y1) behind = over(f.color, behind);
        const Color ink = over(text.getColor(), behind);
        const float l1 = luminance(ink), l2 = luminance(behind);
        worst = std::min(worst, (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f));
    }
    return worst;
}

class ScreenChecker {
public:

    // Checks everything drawn below `root` on the screen shape the scene is laid out for now;
    // `canvases` are the scene's root canvases in drawing order.
    void check(const SceneObject& root, const std::vector<SceneObject*>& canvases, Vec2 screen, const std::string& state) {
        drawOrder_.clear();
        fills_.clear();
        for (const SceneObject* c : canvases) listDrawn(*c);
        screen_ = screen;
        state_ = state;
        const Canvas* canvas = rootCanvasOf(root);
        if (!canvas) return;
        const float scale = canvasScaleFactor(screen, canvas->referenceResolution, canvas->matchWidthOrHeight, canvas->screenMatchMode);
        safe_ = {kSideMargin * scale, kEndMargin * scale, screen.x - kSideMargin * scale, screen.y - kEndMargin * scale};
        scale_ = scale;
        root_ = &root;
        visit(root, nullptr);
    }

    std::vector<std::string> faults;

private:
    void listDrawn(const SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        if (drawn(o)) {
            drawOrder_.push_back(&o);
            if (const auto* image = o.getComponent<Image>(); image && fillBehindText(*image))
                if (const std::optional<Box> b = boxOf(o)) fills_.push_back({&o, *b, image->getColor()});
        }
        for (const auto& c : o.children()) listDrawn(*c);
    }

    // A pill, button or card drawn after a text and over its glyphs hides them, unless it covers the
    // whole element the text is on (one of two buttons stacked in one place to be shown in turn) or
    // is a see-through shade over the whole text (a locked card's).
    void checkNotCovered(const SceneObject& o, const SceneObject* host, Text& text, const Box& rect) {
        const Box ink = inkOf(text, rect, scale_);
        const float slack = 2.0f * scale_;
        const std::optional<Box> hostBox = host ? boxOf(*host) : std::nullopt;
        bool after = false;
        for (const SceneObject* d : drawOrder_) {
            if (d == &o) {
                after = true;
                continue;
            }
            if (!after || isAncestor(*d, o) || (d != root_ && !isAncestor(*root_, *d))) continue;
            for (const Fill& f : fills_) {
                if (f.object != d) continue;
                const Box shrunk{ink.x0 + slack, ink.y0 + slack, ink.x1 - slack, ink.y1 - slack};
                if (f.box.overlapArea(shrunk) <= 0) continue;
                if (hostBox && f.box.contains(*hostBox, slack)) continue;
                if (f.color.a < 0.75f && f.box.contains(ink, slack)) continue;  // a shade the text shows through
                std::ostringstream m;
                m << pathOf(*d) << " [" << f.box.x0 << ", " << f.box.y0 << " .. " << f.box.x1 << ", " << f.box.y1 << "] lies over "
                  << pathOf(o) << " \"" << text.getText() << "\" [" << ink.x0 << ", " << ink.y0 << " .. " << ink.x1 << ", " << ink.y1 << "]";
                fault(m.str());
            }
        }
    }

    // The fills drawn before `o`.
    std::vector<Fill> fillsBefore(const SceneObject& o) const {
        std::vector<Fill> out;
        for (const SceneObject* d : drawOrder_) {
            if (d == &o) break;
            for (const Fill& f : fills_)
                if (f.object == d) out.push_back(f);
        }
        return out;
    }

    void fault(const std::string& what) {
        std::ostringstream s;
        s << state_ << " at " << screen_.x << "x" << screen_.y << ": " << what;
        faults.push_back(s.str());
    }

    // Walks the drawn elements; `inside` is the drawn element this one is laid over.
    void visit(const SceneObject& o, const SceneObject* inside) {
        if (!o.activeInHierarchy()) return;
        const SceneObject* next = inside;
        if (drawn(o)) {
            checkElement(o, inside);
            next = &o;
        }
        // The outermost drawn elements below this one must not cover each other.
        std::vector<const SceneObject*> level;
        collectDrawn(o, level, true);
        for (size_t i = 0; i < level.size(); ++i)
            for (size_t j = i + 1; j < level.size(); ++j) checkApart(*level[i], *level[j]);
        for (const auto& c : o.children()) visitBelow(*c, next);
    }

    // Children of an element are visited as their own level roots only through visit().
    void visitBelow(const SceneObject& o, const SceneObject* inside) {
        if (!o.activeInHierarchy()) return;
        if (drawn(o)) {
            visit(o, inside);
            return;
        }
        for (const auto& c : o.children()) visitBelow(*c, inside);
    }

    static void collectDrawn(const SceneObject& o, std::vector<const SceneObject*>& out, bool isRoot) {
        for (const auto& c : o.children()) {
            if (!c->activeInHierarchy()) continue;
            if (drawn(*c)) out.push_back(c.get());
            else collectDrawn(*c, out, false);
        }
        (void)isRoot;
    }

    void checkElement(const SceneObject& o, const SceneObject* inside) {
        const std::optional<Box> b = boxOf(o);
        if (!b) return;
        // A backdrop over the whole screen (a dimmer behind a window) may run off every edge.
        const bool backdrop = b->x0 <= 0.5f && b->y0 <= 0.5f && b->x1 >= screen_.x - 0.5f && b->y1 >= screen_.y - 0.5f;
        if (!backdrop && !safe_.contains(*b, 0.5f)) {
            std::ostringstream s;
            s << pathOf(o) << " leaves the safe area: [" << b->x0 << ", " << b->y0 << " .. " << b->x1 << ", " << b->y1 << "]";
            fault(s.str());
        }
        if (auto* text = const_cast<SceneObject&>(o).getComponent<Text>(); text && text->enabled() && !text->getText().empty()) {
            checkNotCovered(o, inside, *text, *b);
            const float pixels = text->fontSize * scale_;
            if (pixels < kMinTextPixels && screen_.y == 480) {
                std::ostringstream s;
                s << pathOf(o) << " \"" << text->getText() << "\" is " << pixels << " px tall at 800x480";
                fault(s.str());
            }
            if (const float c = worstContrast(*text, *b, fillsBefore(o)); c < kMinContrast && screen_.y == 480) {
                std::ostringstream s;
                s << pathOf(o) << " \"" << text->getText() << "\" has contrast " << c << ":1";
                fault(s.str());
            }
        }
    }

    void checkApart(const SceneObject& a, const SceneObject& b) {
        const std::optional<Box> ba = boxOf(a), bb = boxOf(b);
        if (!ba || !bb) return;
        const float slack = 2.0f * scale_;
        if (ba->contains(*bb, slack) || bb->contains(*ba, slack)) return;  // one is laid on the other on purpose
        if (ba->overlapArea(*bb) > 0.1f * std::min(ba->area(), bb->area())) {
            std::ostringstream s;
            s << pathOf(a) << " [" << ba->x0 << ", " << ba->y0 << " .. " << ba->x1 << ", " << ba->y1 << "] and " << pathOf(b) << " ["
              << bb->x0 << ", " << bb->y0 << " .. " << bb->x1 << ", " << bb->y1 << "] cover each other";
            fault(s.str());
        }
    }

    std::vector<const SceneObject*> drawOrder_;
    std::vector<Fill> fills_;
    Vec2 screen_{};
    std::string state_;
    Box safe_{};
    float scale_ = 1;
    const SceneObject* root_ = nullptr;
};

void setActive(Scene& s, const std::string& path, bool on) {
    if (SceneObject* o = s.find(path)) o->setActive(on);
}

TEST_F(ShippedScreens, EveryWindowAndTheDashboardFitAndReadAtEveryShape) {
    ASSERT_TRUE(engine.scenes().loadBuildList());
    int scenes = 0;
    for (const char* name : kPlayerScenes) {
        if (engine.scenes().buildIndexOf(name) < 0) continue;
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine.scenes().loadSceneNow(name));
        ++scenes;
        frames(1);
        // A scene that hands over at once (the launcher) shows nothing of its own; the scene it
        // hands to is checked under its own name.
        if (engine.scenes().activeSceneName() != name) continue;
        Scene& s = scene();
        // The gameplay scene racing, every control that can be on screen at once: the arrow
        // buttons, the hazard lights, the countdown, the wrong-way sign and a feedback message.
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, bool>>>> states = {{"as loaded", {}}};
        if (std::string(name) == "Game") {
            states.push_back({"racing with arrow buttons",
                              {{"GameCanvas/StartTextBg", false}, {"GameCanvas/CountdownTextBg", true},
                               {"GameCanvas/BlinkButton", true}, {"Canvas/WrongDirSign", true},
                               {"VehicleCanvas/LeftButton", true}, {"VehicleCanvas/RightButton", true}}});
            states.push_back({"racing with the wheel",
                              {{"VehicleCanvas/LeftButton", false}, {"VehicleCanvas/RightButton", false},
                               {"VehicleCanvas/SteeringWheel", true}}});
        }
        if (std::string(name) == "ParkingLevelMenu") states.push_back({"with a chapter's missions", {{"Canvas/LevelPanel", true}}});
        std::vector<SceneObject*> windows;
        std::vector<SceneObject*> roots;
        std::vector<Canvas*> canvases = s.findObjectsOfType<Canvas>(false);
        std::erase_if(canvases, [](Canvas* c) { return !c->isRootCanvas(); });
        std::stable_sort(canvases.begin(), canvases.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        for (Canvas* c : canvases) {
            roots.push_back(&c->object());
            std::vector<SceneObject*> stack{&c->object()};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                const std::string& n = o->name();
                if (o != &c->object() && (n.ends_with("Window") || n.ends_with("Dialog"))) windows.push_back(o);
                for (const auto& child : o->children()) stack.push_back(child.get());
            }
        }
        ScreenChecker checker;
        for (const auto& [state, changes] : states) {
            for (const auto& [path, on] : changes) setActive(s, path, on);
            for (Vec2 screen : kScreens) {
                s.system<Overlay2D>().screenSize = screen;
                for (SceneObject* root : roots) checker.check(*root, roots, screen, std::string(name) + " " + state);
            }
        }
        for (SceneObject* w : windows) {
            const bool was = w->activeSelf();
            w->setActive(true);
            // What a loaded video adds (the paid test drives) is laid out with everything else.
            std::vector<SceneObject*> offered;
            std::vector<SceneObject*> stack{w};
            while (!stack.empty()) {
                SceneObject* o = stack.back();
                stack.pop_back();
                if ((o->name() == "RewardedAdsButton" || o->name() == "TestDriveButton") && !o->activeSelf()) {
                    o->setActive(true);
                    offered.push_back(o);
                }
                for (const auto& child : o->children()) stack.push_back(child.get());
            }
            for (Vec2 screen : kScreens) {
                s.system<Overlay2D>().screenSize = screen;
                checker.check(*w, roots, screen, std::string(name) + " " + w->name());
            }
            // A window of pages (the settings) shows one at a time: each is checked on its own.
            if (auto* pages = w->getComponent<SettingsPages>()) {
                for (int p = 1; p < static_cast<int>(pages->pages.size()); ++p) {
                    pages->showPage(p);
                    for (Vec2 screen : kScreens) {
                        s.system<Overlay2D>().screenSize = screen;
                        checker.check(*w, roots, screen, std::string(name) + " " + w->name() + " " + pages->currentTitle());
                    }
                }
                pages->showPage(0);
            }
            for (SceneObject* o : offered) o->setActive(false);
            w->setActive(was);
        }
        for (const std::string& f : checker.faults) ADD_FAILURE() << f;
    }
    EXPECT_GT(scenes, 0);
}

}  // namespace
}  // namespace cs::test
