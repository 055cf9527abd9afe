/*
 * Gives the render tests their engine, scenes and pictures. Each test builds its own engine over a
 * temporary folder, which is removed afterwards, while one hidden window and its renderer are made
 * on first request and kept for the whole program. A drawing test loads a scene, and draw() then
 * advances it one frame, renders offscreen and reads the pixels back into a Picture. Simulation
 * tests only load and step frames, so they need no GL context.
 */
#include "RenderTestSupport.h"

#include <cstdlib>
#include <random>

#include "core/foundation/Log.h"
#include "core/platform/Window.h"
#include "core/render/Camera.h"
#include "core/render/LensFlare.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/render/PostProcessing.h"
#include "core/render/QualitySettings.h"
#include "core/render/ReflectionProbe.h"
#include "core/render/RenderRegistration.h"
#include "core/render/Sky.h"
#include "core/render/TrailRenderer.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Time.h"

// Mesa's GL driver keeps allocations until it is unloaded, and the sanitizer build's leak checker
// reports them as leaks of an unknown module. Memory errors are still caught; only the leak report
// is off for this executable. (Unused outside the sanitizer build.)
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "detect_leaks=0";
}


namespace cs::test {

Pixel Picture::at(int x, int y) const {
    // Four bytes per pixel, row by row: in a picture 160 wide, (2, 1) starts at byte (160 + 2) × 4
    // = 648. There is no range check, so callers stay inside.
    const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Pixel Picture::mean(int x, int y, int radius) const {
    long sum[4] = {0, 0, 0, 0};
    int n = 0;
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx) {
            // Pixels outside the picture are left out of the mean: radius 1 round (0, 0) averages
            // 4 pixels, not 9.
            if (xx < 0 || yy < 0 || xx >= width || yy >= height) continue;
            const Pixel p = at(xx, yy);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            sum[3] += p.a;
            ++n;
        }
    // A square wholly outside the picture gives zeros instead of a division by zero.
    n = std::max(n, 1);
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n), static_cast<int>(sum[3] / n)};
}

double Picture::meanDifference(const Picture& o) const {
    // Pictures that cannot be compared count as hugely different, so a check for a small
    // difference fails.
    if (o.width != width || o.height != height || rgba.empty()) return 1e9;
    double sum = 0;
    // Alpha is left out. A difference of 10 in each colour channel of every pixel gives 30.
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) sum += std::abs(int(rgba[i + c]) - int(o.rgba[i + c]));
    return sum / (rgba.size() / 4);
}

void Picture::save(const std::string& name) const {
    const char* dir = std::getenv("CS_TEST_PICTURES");
    if (!dir || !*dir) return;
    std::string error;
    writePng(std::string(dir) + "/" + name + ".png", width, height, rgba, error);
}

namespace {

std::filesystem::path makeTempContent() {
    std::random_device rd;
    auto dir = std::filesystem::temp_directory_path() / ("cs-render-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir;
}

struct Graphics {
    std::unique_ptr<Window> window;
    // Declared after the window so that it is destroyed first, while the window still exists.
    std::unique_ptr<Renderer> renderer;
    std::string error;
    bool tried = false;
};

Graphics& graphics() {
    static Graphics g;
    return g;
}

}  // namespace

Renderer* RenderScene::renderer() {
    Graphics& g = graphics();
    if (!g.tried) {
        // Set before the attempt, so a failure is remembered and not retried by each test.
        g.tried = true;
        useOffscreenVideoDriver();
        WindowSettings ws;
        ws.hidden = true;
        ws.width = 64;
        ws.height = 64;
        ws.vsync = false;
        g.window = Window::open(ws, g.error);
        if (g.window) g.renderer = Renderer::create(g.error);
    }
    return g.renderer.get();
}

const std::string& RenderScene::graphicsError() {
    // Makes the attempt if none was made yet, so the reason is filled in.
    renderer();
    return graphics().error;
}

RenderScene::RenderScene() : content(makeTempContent()), engine(content) {
    registerRenderTypes();
    // Time scale and quality are shared by the whole program, so each test starts by resetting
    // them.
    Time::setTimeScale(1.0f);
    QualitySettings::setQualityLevel(3);
    QualitySettings::setRenderScale(1.0f);
}

RenderScene::~RenderScene() {
    // With an error code, remove_all reports failure without throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(content, ec);
}

Scene& RenderScene::load(const std::string& json) {
    const bool ok = engine.scenes().loadSceneFromText(json, "Test");
    EXPECT_TRUE(ok) << "the test scene did not load";
    return *engine.activeScene();
}

void RenderScene::frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60.0f);
}

Picture RenderScene::draw(int width, int height) {
    Picture pic;
    Renderer* r = renderer();
    if (!r) return pic;
    engine.frame(1.0f / 60.0f);
    r->renderOffscreen(*engine.activeScene(), width, height);
    pic.rgba = r->readPixels(pic.width, pic.height);
    return pic;
}

}  // namespace cs::test
