/*
 * Runs in two phases chosen each frame by the end time: a pulse computed from game time, then a
 * fade that works on whatever alpha the pulse left. OnStart obtains the material and its base
 * colour; without a material, OnFrame does nothing.
 */
#include "ui/TextureAnimation.h"

#include <algorithm>

#include "core/foundation/Log.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Time.h"
#include "ui/Pulse.h"

namespace cs {

namespace {
// Below this the colour is invisible (under one step of 8 bits): the fade ends there instead of
// halving towards zero for ever.
constexpr float kInvisibleAlpha = 1.0f / 512.0f;
}  // namespace

void TextureAnimation::describe(Fields<TextureAnimation>& f) {
    f.add("loop", &TextureAnimation::loop);
    f.add("length", &TextureAnimation::length);
}

void TextureAnimation::OnEnable() { endTime = Time::time() + length; }

void TextureAnimation::OnStart() {
    auto* renderer = getComponent<MeshRenderer>();
    // An instance of the material is animated, so other objects using the shared one keep their
    // alpha.
    if (renderer && !renderer->sharedMaterials().empty()) mat = renderer->instanceMaterial(0);
    if (!mat) {
        Log::warning("UI", object().path() + " [TextureAnimation]: no MeshRenderer with a material on the object; nothing to animate");
        return;
    }
    color = mat->color();
    endTime = Time::time() + length;
}

void TextureAnimation::OnFrame() {
    if (!mat) return;
    const float now = Time::time();
    if (loop || !(endTime < now)) {
        Color c = color;
        c.a = pulse(now, 0.7f);
        mat->setColor("_Color", c);
        return;
    }
    Color c = mat->getColor("_Color", color);
    if (c.a > 0.0f) {
        // Removes a share of the remaining alpha: 4% in a 0.02 s frame. The clamp stops a frame
        // longer than 0.5 s from driving alpha below zero.
        c.a -= c.a * std::clamp(2.0f * Time::deltaTime(), 0.0f, 1.0f);
        if (c.a < kInvisibleAlpha) c.a = 0.0f;
        mat->setColor("_Color", c);
    }
}

}  // namespace cs
