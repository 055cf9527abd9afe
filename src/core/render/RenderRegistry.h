#pragma once
// The render components of one scene that are enabled now, kept by the components themselves
// (they join on OnEnable and leave on OnDisable), so drawing a frame never walks the scene tree.

#include <algorithm>
#include <vector>

#include "core/scene/Scene.h"

namespace cs {

class MeshRenderer;
class Camera;
class Light;
class Sky;
class ReflectionProbe;
class ParticleSystem;
class TrailRenderer;
class LensFlare;

class RenderRegistry : public SceneSystem {
public:
    std::vector<MeshRenderer*> renderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<Sky*> skies;
    std::vector<ReflectionProbe*> probes;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<TrailRenderer*> trails;
    std::vector<LensFlare*> flares;

    template <class T>
    static void add(std::vector<T*>& list, T* item) {
        if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
    }
    template <class T>
    static void remove(std::vector<T*>& list, T* item) {
        // Order matters to no one (the renderer sorts), so swap with the last.
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    }
};

}  // namespace cs
