#pragma once
// Small components the scene tests build scenes from.

#include <string>

#include "core/scene/Component.h"
#include "core/scene/TemplateRef.h"
#include "core/scene/Fields.h"
#include "core/scene/Scene.h"
#include "core/scene/HeadlessScene.h"

namespace cs::test {

void registerTestComponents();

/// Writes every hook it receives to the journal as "object:Hook".
class Probe : public Component {
public:
    static void describe(Fields<Probe>& f);
    void OnCreate() override { note("OnCreate"); }
    void OnEnable() override { note("OnEnable"); }
    void OnStart() override { note("OnStart"); }
    void OnPhysicsStep() override {
        ++physicsSteps;
        if (scene().presented()) ++presentedSteps;
    }
    void OnFrame() override { ++frames; if (noteFrames) note("OnFrame"); }
    void OnLateFrame() override { ++lateFrames; }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override { note("OnDestroy"); }
    void note(const std::string& hook) { journal().push_back(object().name() + ":" + hook); }

    int physicsSteps = 0;
    int presentedSteps = 0;  // physics steps that saw their scene presented
    int frames = 0;
    int lateFrames = 0;
    bool noteFrames = false;
    // Authored fields of every supported kind, for the scene-file tests.
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vec3 offset;
    Color tint;
    Ref<SceneObject> target;
    Ref<Probe> buddy;
    std::vector<int> numbers;
    std::vector<Ref<SceneObject>> targets;
};

/// Runs its hooks before every type without an order.
class EarlyProbe : public Probe {};

/// Registered as feeding only the picture, as particles are.
class PictureProbe : public Probe {};

/// Instantiates its template during its own creation step.
class Spawner : public Component {
public:
    static void describe(Fields<Spawner>& f) { f.add("prefab", &Spawner::prefab); }
    void OnCreate() override;
    Ref<SceneObject> prefab;
    Ref<SceneObject> spawned;
};

/// Names templates it may never build, as the game names every level.
class Catalogue : public Component {
public:
    static void describe(Fields<Catalogue>& f) { f.add("entries", &Catalogue::entries); }
    std::vector<TemplateRef> entries;
};

/// Adds `count` probes to its own object during its creation step, as a generator adds renderers.
class Dresser : public Component {
public:
    static void describe(Fields<Dresser>& f) { f.add("count", &Dresser::count); }
    void OnCreate() override;
    int count = 8;
};

/// Adds components and a child to its own object during its creation step, as a mesh generator does.
class Builder : public Component {
public:
    static void describe(Fields<Builder>&) {}
    void OnCreate() override;
};

}  // namespace cs::test
