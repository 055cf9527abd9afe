/*
 * Lists the probe's fields by name, defines components that add objects or components from inside
 * their own OnCreate, and enters all the test types in the shared registry.
 */
#include "core/scene/TestComponents.h"

#include "core/scene/ComponentType.h"

namespace cs::test {

void Probe::describe(Fields<Probe>& f) {
    f.add("count", &Probe::count);
    f.add("speed", &Probe::speed);
    f.add("label", &Probe::label);
    f.add("flag", &Probe::flag);
    f.add("offset", &Probe::offset);
    f.add("tint", &Probe::tint);
    f.add("target", &Probe::target);
    f.add("buddy", &Probe::buddy);
    f.add("numbers", &Probe::numbers);
    f.add("targets", &Probe::targets);
    f.add("noteFrames", &Probe::noteFrames);
}

// Two entries bracket the instantiation, so whatever the copy's hooks journal during that call
// lands between them. With no prefab set, both are still written.
void Spawner::OnCreate() {
    journal().push_back(object().name() + ":OnCreate");
    if (SceneObject* p = prefab.get()) spawned = &scene().instantiate(*p);
    journal().push_back(object().name() + ":spawned");
}

void Dresser::OnCreate() {
    for (int i = 0; i < count; ++i) object().addComponent<Probe>();
}

void Builder::OnCreate() {
    for (int i = 0; i < 8; ++i) object().addComponent<Probe>();
    scene().createObject("Part", &object()).addComponent<Probe>();
}

void registerTestComponents() {
    ComponentRegistry& r = ComponentRegistry::instance();
    // Probe is added first and stands for the whole set, so a repeated call adds nothing twice.
    if (r.find("Probe")) return;
    r.add<Probe>("Probe");
    r.add<EarlyProbe>("EarlyProbe", -100);
    r.add<PictureProbe>("PictureProbe").presentationOnly = true;
    r.add<Spawner>("Spawner");
    r.add<Catalogue>("Catalogue");
    r.add<Dresser>("Dresser");
    r.add<Builder>("Builder");
}

}  // namespace cs::test
