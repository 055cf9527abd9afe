/*
 * Scenes written as JSON text are loaded, run for a set number of frames or seconds, and checked
 * through two records: the shared journal of "name:Hook" entries and the counters that the probes
 * keep. Loading runs the creation and enabling hooks at once, while starts wait for the next
 * frame, so most tests load, check, run frames and check again. Destruction and scene changes wait
 * for the end of a frame, so their tests look both before and after one. Tests about later
 * behaviour clear the journal first, to compare only what follows. The last test needs no engine
 * and drives a bare Scene by hand.
 */
#include "core/scene/HeadlessScene.h"
#include "core/scene/TestComponents.h"
#include "core/scene/Time.h"

namespace cs::test {
namespace {

using Lifecycle = HeadlessScene;

TEST_F(Lifecycle, EveryObjectIsCreatedBeforeAnyStarts) {
    load(R"({"scene": "Test", "objects": [
        {"name": "A", "components": [{"type": "Probe"}],
         "children": [{"name": "A1", "components": [{"type": "Probe"}]}]},
        {"name": "B", "components": [{"type": "Probe"}]}]})");
    EXPECT_EQ(journal(), (std::vector<std::string>{"A:OnCreate", "A:OnEnable", "A1:OnCreate", "A1:OnEnable", "B:OnCreate",
                                                   "B:OnEnable"}));
    frames(1);
    EXPECT_EQ(journalWith("A:OnStart").size(), 1u);
    // Creation and enabling of the three objects fill entries 0 to 5, so the starts begin at 6: A
    // there, B at 8, with A1's slot between them. Starts thus follow the tree in scene order,
    // parent before child.
    const auto& j = journal();
    EXPECT_EQ(j[6], "A:OnStart");
    EXPECT_EQ(j[8], "B:OnStart");
    frames(5);
    EXPECT_EQ(journalWith("B:OnStart").size(), 1u) << "a start runs once";
}

// Early is authored second, yet its hooks come first in creation, start and frame alike. Each
// object still gets OnEnable straight after its own OnCreate; the order moves whole objects here,
// not single hooks.
TEST_F(Lifecycle, ExecutionOrderPutsADeclaredFirstTypeBeforeSceneOrder) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Late", "components": [{"type": "Probe", "noteFrames": true}]},
        {"name": "Early", "components": [{"type": "EarlyProbe"}]}]})");
    // Frame hooks reach the journal only with noteFrames on. Setting it after the load is early
    // enough, because no frame has run yet.
    s.findIncludingInactive("Early")->getComponent<EarlyProbe>()->noteFrames = true;
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Early:OnCreate", "Early:OnEnable", "Late:OnCreate", "Late:OnEnable",
                                                   "Early:OnStart", "Late:OnStart", "Early:OnFrame", "Late:OnFrame"}));
}

TEST_F(Lifecycle, InstantiatingInsideACreationStepCreatesTheCopyAtOnce) {
    writeContent("templates/thing.json", R"({"object": {"name": "Thing", "components": [{"type": "Probe"}]}})");
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Spawner", "components": [{"type": "Spawner", "prefab": {"template": "templates/thing.json"}}]},
        {"name": "Other", "components": [{"type": "Probe"}]}]})");
    // The copy's hooks sit between Spawner:OnCreate and Spawner:spawned, so they finish inside the
    // instantiating call. Code after that call can rely on the copy being created and enabled,
    // even though Other has not been created yet.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Spawner:OnCreate", "Thing:OnCreate", "Thing:OnEnable", "Spawner:spawned",
                                                   "Other:OnCreate", "Other:OnEnable"}));
    frames(1);
    EXPECT_EQ(journalWith("Thing:OnStart").size(), 1u);
    // The template itself never runs: only the copy is in the scene.
    EXPECT_EQ(s.findObjectsOfType<Probe>(true).size(), 2u);
}

// Button is not inactive itself; its inactive parent alone holds back its creation. Activating
// Window then creates the whole subtree within the setActive call, parent first, and leaves only
// the starts for the next frame.
TEST_F(Lifecycle, InactiveObjectsAreCreatedWhenFirstActivated) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Window", "active": false, "components": [{"type": "Probe"}],
         "children": [{"name": "Button", "components": [{"type": "Probe"}]}]}]})");
    frames(2);
    EXPECT_TRUE(journal().empty());
    SceneObject* window = s.findIncludingInactive("Window");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(s.find("Window"), nullptr) << "find skips inactive objects";
    window->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Window:OnCreate", "Window:OnEnable", "Button:OnCreate", "Button:OnEnable"}));
    frames(1);
    EXPECT_EQ(journalWith("Button:OnStart").size(), 1u);
    journal().clear();
    window->setActive(false);
    window->setActive(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Window:OnDisable", "Button:OnDisable", "Window:OnEnable", "Button:OnEnable"}))
        << "a second activation enables without creating again";
}

TEST_F(Lifecycle, ActivatingAnObjectWhoseCreationAddsComponentsCreatesEachOnce) {
    // The added components move the object's list while it is being walked.
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Lot", "active": false, "children": [
          {"name": "Car", "components": [{"type": "Dresser", "count": 40}, {"type": "Probe"}]}]}]})");
    s.findIncludingInactive("Lot")->setActive(true);
    // 40 probes added by the Dresser plus the authored one make 41. A component skipped in the
    // walk would lower the count, and one visited twice would raise it.
    EXPECT_EQ(journalWith("Car:OnCreate").size(), 41u);
    EXPECT_EQ(journalWith("Car:OnEnable").size(), 41u);
}

// Here the object that grows is the one setActive is called on, where the test above activates its
// parent. Of the nine creations one is the authored probe, so the Builder adds eight.
TEST_F(Lifecycle, AnObjectActivatedLaterMayGrowDuringItsOwnCreation) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "Car", "active": false, "components": [{"type": "Builder"}, {"type": "Probe"}]}]})");
    SceneObject* car = s.findIncludingInactive("Car");
    ASSERT_NE(car, nullptr);
    car->setActive(true);
    // Under the sanitizers a list moved under the activation shows as a use after free.
    EXPECT_EQ(journalWith("Car:OnCreate").size(), 9u) << "the authored probe and every one it added were created once";
    EXPECT_EQ(journalWith("Part:OnCreate").size(), 1u) << "and so was the child it added";
}

// Being disabled does not hold back OnCreate, only OnEnable, OnStart and the ticks. Once enabled,
// the start and the first tick share one frame, which is why frames is 1 at the end.
TEST_F(Lifecycle, DisabledComponentsGetNoTicksAndStartWhenFirstEnabled) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "P", "components": [{"type": "Probe", "enabled": false}]}]})");
    Probe* p = s.findIncludingInactive("P")->getComponent<Probe>();
    step(0.5f);
    EXPECT_EQ(p->frames, 0);
    EXPECT_EQ(p->physicsSteps, 0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"P:OnCreate"}));
    p->setEnabled(true);
    frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"P:OnCreate", "P:OnEnable", "P:OnStart"}));
    EXPECT_EQ(p->frames, 1);
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndEmptiesRefs) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "Car", "components": [{"type": "Probe"}],
        "children": [{"name": "Wheel", "components": [{"type": "Probe"}]}]}]})");
    frames(1);
    SceneObject* car = s.find("Car");
    // Refs are held because the raw pointer must not be used once the frame has removed the
    // object. The Ref to the child's probe shows that destroying a parent empties references into
    // its whole subtree.
    Ref<SceneObject> carRef = car;
    Ref<Probe> wheelProbe = s.find("Car/Wheel")->getComponent<Probe>();
    journal().clear();
    s.destroy(*car);
    EXPECT_TRUE(carRef) << "still there until the frame ends";
    EXPECT_TRUE(journal().empty());
    frames(1);
    EXPECT_FALSE(carRef);
    EXPECT_FALSE(wheelProbe);
    // The subtree is disabled completely before the first OnDestroy runs, parent before child in
    // both passes. An OnDestroy hook therefore never runs here while another part of the same tree
    // is still enabled.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Car:OnDisable", "Wheel:OnDisable", "Car:OnDestroy", "Wheel:OnDestroy"}));
    EXPECT_EQ(s.findIncludingInactive("Car"), nullptr);
    frames(1);  // nothing left that could be ticked
}

TEST_F(Lifecycle, DestroyingAComponentLeavesItsObject) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "EarlyProbe"}]}]})");
    SceneObject* a = s.find("A");
    Ref<Probe> probe = a->getComponents<Probe>()[0];
    s.destroy(*probe);
    frames(1);
    EXPECT_FALSE(probe);
    // One of the two authored components remains. The count also shows that the object's transform
    // is not part of components().
    EXPECT_EQ(a->components().size(), 1u);
}

#ifndef NDEBUG
// The check is an assertion, so the test exists only where NDEBUG is not defined. EXPECT_DEATH
// runs its statement in a child process, which lets three fatal uses follow one another: the
// arrow, the dereference, and a Ref that was never set.
TEST_F(Lifecycle, UsingADestroyedRefAssertsNamingItsType) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
    Ref<Probe> probe = s.find("A")->getComponent<Probe>();
    s.destroy(*probe);
    frames(1);
    EXPECT_DEATH((void)probe->name(), "Probe.*destroyed or never set");
    EXPECT_DEATH((void)(*probe).name(), "Probe.*destroyed or never set");
    EXPECT_DEATH((void)Ref<Probe>()->name(), "Probe.*destroyed or never set");
}
#endif

TEST_F(Lifecycle, TimeScaleZeroHaltsPhysicsStepsAndResumes) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    Probe* p = s.find("P")->getComponent<Probe>();
    step(1.0f);
    // Physics runs at 50 steps a second, 0.02 s each; the tolerance of 1 allows for a step falling
    // on either side of the last frame.
    EXPECT_NEAR(p->physicsSteps, 50, 1);
    const int before = p->physicsSteps;
    const int framesBefore = p->frames;
    Time::setTimeScale(0);
    for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60.0f);
    EXPECT_EQ(p->physicsSteps, before);
    EXPECT_EQ(p->frames, framesBefore + 120) << "frames go on while paused";
    Time::setTimeScale(1);
    step(1.0f);
    // Only the new second adds steps. Had the 120 paused frames, 2 s in all, been saved up, about
    // 100 more would appear here.
    EXPECT_NEAR(p->physicsSteps, before + 50, 1);
}

// A headless engine presents nothing from its very first frame on: what only feeds the picture gets
// no ticks (its creation and start still run), everything else runs as always; once frames are
// seen again the picture's components tick too.
TEST_F(Lifecycle, AnUnseenSceneTicksNothingThatOnlyFeedsThePicture) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "Game", "components": [{"type": "Probe"}]},
        {"name": "Picture", "components": [{"type": "PictureProbe"}]}]})");
    Probe* game = s.find("Game")->getComponent<Probe>();
    // The probe is held as its base type so that both objects are read through the same counters.
    Probe* picture = s.find("Picture")->getComponent<PictureProbe>();
    engine.headless = true;
    step(0.5f);
    // Half a second is 25 steps of 0.02 s and 30 frames of 1/60 s.
    EXPECT_NEAR(game->physicsSteps, 25, 1);
    EXPECT_EQ(game->presentedSteps, 0) << "not even the first frame's steps are presented";
    EXPECT_EQ(game->frames, 30);
    EXPECT_EQ(game->lateFrames, 30);
    EXPECT_EQ(picture->physicsSteps + picture->frames + picture->lateFrames, 0);
    EXPECT_EQ(journalWith("Picture:OnStart").size(), 1u);

    const int unseenSteps = game->physicsSteps;
    engine.headless = false;
    step(0.1f);
    // presentedSteps was still 0 when headless was switched off, so it must equal the steps taken
    // since then: about 5 in 0.1 s, alongside 6 frames.
    EXPECT_EQ(game->presentedSteps, game->physicsSteps - unseenSteps);
    EXPECT_NEAR(picture->physicsSteps, 5, 1);
    EXPECT_EQ(picture->frames, 6);
    EXPECT_EQ(picture->lateFrames, 6);
}

TEST_F(Lifecycle, ALongFrameRunsABoundedNumberOfPhysicsSteps) {
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "P", "components": [{"type": "Probe"}]}]})");
    Probe* p = s.find("P")->getComponent<Probe>();
    engine.maxPhysicsStepsPerFrame = 5;
    engine.frame(2.0f);  // a 2 s hitch would need 100 steps
    EXPECT_EQ(p->physicsSteps, 5);
    EXPECT_GT(engine.droppedPhysicsSteps(), 0);
    engine.frame(1.0f / 60.0f);
    // A frame of 1/60 s is shorter than one 0.02 s step, so it can add one step at most: 5 + 1 =
    // 6. A kept backlog would have run another 5 and given 10.
    EXPECT_LE(p->physicsSteps, 6) << "the backlog is dropped, not run later";
}

TEST_F(Lifecycle, SceneLoadsHappenAtTheEndOfTheFrameAndUnknownScenesKeepTheCurrentOne) {
    writeContent("scenes/First.json", R"({"scene": "First", "objects": [{"name": "F", "components": [{"type": "Probe"}]}]})");
    writeContent("scenes/Second.json", R"({"scene": "Second", "objects": [{"name": "S", "components": [{"type": "Probe"}]}]})");
    writeContent("scenes/Broken.json", R"({"scene": "Broken", "objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    // The position in this list is the scene's number: First is 0, Second 1, Broken 2. Broken is
    // listed on purpose, so that it fails while its file is read and not at the lookup.
    engine.scenes().setBuildList({"First", "Second", "Broken"});
    ASSERT_TRUE(engine.scenes().loadSceneNow("First"));
    Ref<Probe> first = scene().find("F")->getComponent<Probe>();
    frames(1);

    engine.scenes().loadScene("Second");
    EXPECT_TRUE(first) << "the old scene lives to the end of the frame";
    frames(1);
    EXPECT_FALSE(first);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Second");
    EXPECT_EQ(engine.scenes().activeSceneIndex(), 1);
    EXPECT_EQ(journalWith("F:OnDestroy").size(), 1u);

    LogCapture log;
    engine.scenes().loadScene("Missing");
    // Number 7 lies outside the list's 0 to 2. Both refused requests are made within one frame,
    // and each must still log its own error.
    engine.scenes().loadScene(7);
    frames(1);
    engine.scenes().loadScene("Broken");
    frames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "Second");
    EXPECT_TRUE(log.contains("\"Missing\": it is not in the build list", LogLevel::Error));
    EXPECT_TRUE(log.contains("scene number 7", LogLevel::Error));
    EXPECT_TRUE(log.contains("unknown component type \"Nope\"", LogLevel::Error));
    EXPECT_TRUE(log.contains("\"Second\" keeps running"));

    engine.scenes().loadScene(0);
    frames(1);
    EXPECT_EQ(engine.scenes().activeSceneName(), "First");
}

// A system that asks for another during the frame's pass over the systems (as the interface asks
// for the 2D overlay): the list grows under the loop, and the new system takes its turn at once.
struct LateSystem : SceneSystem {
    int lateFrames = 0;
    void lateFrame() override { ++lateFrames; }
};
// The first pass makes the LateSystem; later passes ask again and must get the same one, or its
// count would not go on from 1 to 2.
struct AskingSystem : SceneSystem {
    explicit AskingSystem(Scene& s) : scene(s) {}
    void lateFrame() override { scene.system<LateSystem>(); }
    Scene& scene;
};

TEST(SceneSystems, ASystemMadeDuringThePassRunsInTheSamePass) {
    Scene scene;
    scene.system<AskingSystem>();
    scene.lateFrame();
    ASSERT_NE(scene.findSystem<LateSystem>(), nullptr);
    EXPECT_EQ(scene.findSystem<LateSystem>()->lateFrames, 1);
    scene.lateFrame();
    EXPECT_EQ(scene.findSystem<LateSystem>()->lateFrames, 2);
}

}  // namespace
}  // namespace cs::test
