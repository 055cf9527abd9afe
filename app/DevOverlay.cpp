/*
 * Draws Dear ImGui windows over the finished game frame and decides which SDL events they keep
 * from the game. create sets up the ImGui context first and the SDL and OpenGL back-ends after it;
 * each draw then opens an ImGui frame, builds the windows, renders them and clears the GL errors.
 * The windows hold no state of their own: they read FrameTimes and the player's DriftController
 * anew each time, and an edit goes straight into the live car. Without COUNTERSTEER_DEV_OVERLAY
 * the same methods compile to stubs and create returns null.
 */
#include "DevOverlay.h"

#include "FrameTimes.h"

#if COUNTERSTEER_DEV_OVERLAY
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/platform/Window.h"
#include "core/scene/ComponentType.h"
#include "core/scene/Engine.h"
#include "core/scene/Scene.h"
#include "level/Game.h"
#include "vehicle/DriftController.h"
#endif

namespace cs {

#if COUNTERSTEER_DEV_OVERLAY

namespace {

// Prefers the car the Game names and falls back to the first DriftController of the active scene;
// null when there is neither. draw asks again every time, so no car pointer outlives a scene
// change.
DriftController* playerCar(Engine& engine) {
    if (Game::ins && Game::ins->getPlayerCar()) return Game::ins->getPlayerCar();
    Scene* scene = engine.activeScene();
    if (!scene) return nullptr;
    const std::vector<DriftController*> cars = scene->findObjectsOfType<DriftController>(false);
    return cars.empty() ? nullptr : cars.front();
}

void frameWindow(const FrameTimes& frames) {
    ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({360, 170}, ImGuiCond_FirstUseEver);
    // ImGui wants End after every Begin, also when Begin returns false for a collapsed window;
    // only the contents are skipped.
    if (!ImGui::Begin("Frame")) return ImGui::End();
    const std::vector<float> recent = frames.recent(300);
    // The graph's top is at least 33.4 ms, so steady 16.7 ms frames sit at half height instead of
    // being stretched to fill it; a 50 ms spike raises the top to 50.
    const float top = recent.empty() ? 33.4f : std::max(33.4f, *std::max_element(recent.begin(), recent.end()));
    char caption[96];
    std::snprintf(caption, sizeof caption, "p50 %.1f  p95 %.1f  p99 %.1f ms", frames.percentile(50), frames.percentile(95),
                  frames.percentile(99));
    ImGui::PlotLines("##frames", recent.data(), static_cast<int>(recent.size()), 0, caption, 0.0f, top, {-1, 100});
    ImGui::Text("%zu frames, graph to %.0f ms", frames.count(), top);
    ImGui::End();
}

void carWindow(DriftController& car) {
    ImGui::SetNextWindowPos({10, 190}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({360, 200}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Car")) return ImGui::End();
    // May be null; the speed then reads 0.
    const RigidBody* body = car.m_Rigidbody.get();
    ImGui::Text("%s", car.object().name().c_str());
    ImGui::Text("speed %.1f km/h   gear %d   revs %.2f", body ? body->velocity().magnitude() * DriftController::kKph : 0.0f,
                car.getCurrentGear(), car.Revs());
    if (ImGui::BeginTable("slips", 3)) {
        ImGui::TableSetupColumn("wheel");
        ImGui::TableSetupColumn("forward slip");
        ImGui::TableSetupColumn("sideways slip");
        ImGui::TableHeadersRow();
        const char* names[] = {"front left", "front right", "rear left", "rear right"};
        // Wheel order matters: 0 and 1 are the front pair, 2 and 3 the rear, as curveEditor also
        // assumes. The second test covers a car with fewer than four wheels.
        for (size_t i = 0; i < 4 && i < car.m_WheelColliders.size(); ++i) {
            const WheelCollider* w = car.m_WheelColliders[i].get();
            WheelHit hit;
            // hit is read only when this is true; a missing wheel counts as in the air and leaves
            // its last cell empty.
            const bool grounded = w && w->GetGroundHit(hit);
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::TextUnformatted(names[i]);
            ImGui::TableNextColumn();
            grounded ? ImGui::Text("%.3f", hit.forwardSlip) : ImGui::TextUnformatted("in the air");
            ImGui::TableNextColumn();
            if (grounded) ImGui::Text("%.3f", hit.sidewaysSlip);
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

// One friction curve, edited on every wheel of the axle at once so left and right stay alike.
void curveEditor(const char* label, DriftController& car, size_t first, bool sideways) {
    WheelCollider* lead = car.m_WheelColliders.size() > first ? car.m_WheelColliders[first].get() : nullptr;
    // An open node also puts its label on ImGui's ID stack, which keeps the equal slider names of
    // the four editors apart. TreePop is owed only when TreeNode returned true.
    if (!lead || !ImGui::TreeNode(label)) return;
    WheelFrictionCurve curve = sideways ? lead->sidewaysFriction : lead->forwardFriction;
    bool changed = false;
    // The sliders work on a copy. `|=` does not short-circuit, so the later sliders are still
    // drawn after an earlier one has changed.
    changed |= ImGui::DragFloat("extremum slip", &curve.extremumSlip, 0.005f, 0.0f, 5.0f);
    changed |= ImGui::DragFloat("extremum value", &curve.extremumValue, 0.005f, 0.0f, 5.0f);
    changed |= ImGui::DragFloat("asymptote slip", &curve.asymptoteSlip, 0.005f, 0.0f, 5.0f);
    changed |= ImGui::DragFloat("asymptote value", &curve.asymptoteValue, 0.005f, 0.0f, 5.0f);
    changed |= ImGui::DragFloat("stiffness", &curve.stiffness, 0.005f, 0.0f, 5.0f);
    float samples[64];
    // Samples slip from 0 to twice the asymptote slip, but at least to 1: an asymptote slip of 0.8
    // plots up to 1.6, one of 0.3 up to 1.0.
    for (int i = 0; i < 64; ++i) samples[i] = curve.evaluate(static_cast<float>(i) / 63.0f * std::max(1.0f, curve.asymptoteSlip * 2));
    ImGui::PlotLines("##curve", samples, 64, 0, "force against slip", 0.0f, std::max(0.1f, curve.peak() * 1.1f), {-1, 60});
    // Written back only after an edit, so just opening the editor never copies the first wheel's
    // curve onto its neighbour. With first = 2 the curve goes to wheels 2 and 3.
    if (changed)
        for (size_t i = first; i < first + 2 && i < car.m_WheelColliders.size(); ++i)
            if (WheelCollider* w = car.m_WheelColliders[i].get()) (sideways ? w->sidewaysFriction : w->forwardFriction) = curve;
    ImGui::TreePop();
}

// The car's authored numbers and switches, as the scene files name them.
void tuningWindow(DriftController& car) {
    ImGui::SetNextWindowPos({10, 400}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({400, 420}, ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Tuning")) return ImGui::End();
    ImGui::TextUnformatted("Changes last until the scene reloads.");
    curveEditor("front tyres, sideways", car, 0, true);
    curveEditor("rear tyres, sideways", car, 2, true);
    curveEditor("front tyres, forward", car, 0, false);
    curveEditor("rear tyres, forward", car, 2, false);
    const ComponentType& type = ComponentType::of<DriftController>();
    // Field addresses are worked out from the pointer that self returns, not from &car.
    void* self = type.self(&car);
    if (ImGui::TreeNodeEx("DriftController", ImGuiTreeNodeFlags_DefaultOpen)) {
        for (const FieldEntry& f : type.fields.entries()) {
            void* at = f.address(self);
            // The codec tells the field's C++ type, which makes the cast from void* valid. Fields
            // with another codec get no widget.
            if (f.codec == &CodecFor<float>::get()) ImGui::DragFloat(f.name.c_str(), static_cast<float*>(at), 0.01f);
            else if (f.codec == &CodecFor<int>::get()) ImGui::DragInt(f.name.c_str(), static_cast<int*>(at));
            else if (f.codec == &CodecFor<bool>::get()) ImGui::Checkbox(f.name.c_str(), static_cast<bool*>(at));
        }
        ImGui::TreePop();
    }
    ImGui::End();
}

}  // namespace

struct DevOverlay::Impl {
    ImGuiContext* context = nullptr;
    bool shown = true;
    unsigned (*getError)() = nullptr;  // glGetError, taken from the context
    // The back-ends shut down before the context they work on is destroyed. The OpenGL one deletes
    // GL objects, so the window's GL context must still exist here.
    ~Impl() {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext(context);
    }
};

bool DevOverlay::available() { return true; }

std::unique_ptr<DevOverlay> DevOverlay::create(Window& window) {
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<DevOverlay> overlay(new DevOverlay());
    overlay->impl_ = std::make_unique<Impl>();
    overlay->impl_->context = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini beside the player's files
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.sdlWindow()), window.glContext());
    ImGui_ImplOpenGL3_Init("#version 300 es");
    overlay->impl_->getError = reinterpret_cast<unsigned (*)()>(SDL_GL_GetProcAddress("glGetError"));
    return overlay;
}

DevOverlay::~DevOverlay() = default;

bool DevOverlay::handleEvent(const void* sdlEvent) {
    const auto* e = static_cast<const SDL_Event*>(sdlEvent);
    // Tested before the hidden check, so F1 can bring the overlay back; ignoring repeats keeps a
    // held key from flickering it.
    if (e->type == SDL_KEYDOWN && e->key.keysym.scancode == SDL_SCANCODE_F1 && e->key.repeat == 0) {
        impl_->shown = !impl_->shown;
        return true;
    }
    if (!impl_->shown) return false;
    ImGui_ImplSDL2_ProcessEvent(e);
    const ImGuiIO& io = ImGui::GetIO();
    // ImGui updates the WantCapture flags in NewFrame, so they describe the last frame drawn.
    // Events in neither group, such as window or game-pad events, return false and reach the game.
    const bool pointer = e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP || e->type == SDL_MOUSEWHEEL ||
                         e->type == SDL_MOUSEMOTION;
    const bool keys = e->type == SDL_KEYDOWN || e->type == SDL_KEYUP || e->type == SDL_TEXTINPUT;
    return (pointer && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

void DevOverlay::draw(Engine& engine, const FrameTimes& frames) {
    if (!impl_->shown) return;
    // The back-ends go first because ImGui::NewFrame uses the display size and time step that the
    // SDL one sets. Returning above, before any of this, leaves no ImGui frame open.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    frameWindow(frames);
    if (DriftController* car = playerCar(engine)) {
        carWindow(*car);
        tuningWindow(*car);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The back-end is built for desktop OpenGL and asks an ES context for a state it lacks (the
    // polygon mode): that error is the overlay's, not the next frame's.
    if (impl_->getError)
        while (impl_->getError() != 0) {
        }
}

#else

// Complete though empty, so that unique_ptr can delete it.
struct DevOverlay::Impl {};

bool DevOverlay::available() { return false; }
std::unique_ptr<DevOverlay> DevOverlay::create(Window&) { return nullptr; }
DevOverlay::~DevOverlay() = default;
bool DevOverlay::handleEvent(const void*) { return false; }
void DevOverlay::draw(Engine&, const FrameTimes&) {}

#endif

}  // namespace cs
