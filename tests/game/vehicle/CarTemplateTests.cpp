/*
 * Loads the shipped car templates into a small scene and checks them as data, as generated
 * geometry and as cars that stand on their wheels. carList gives the templates in garage order,
 * the fixture copies them into content, and loadCar puts one on flat ground. Apart from the
 * headless comparison, each test walks the whole list and loads a new scene per car, so a car
 * reference is used just until the next load. insideOutShare judges the meshes CarBody generates,
 * and the last test places the in-car camera against the cabin.
 */
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/physics/RigidBody.h"
#include "core/physics/WheelCollider.h"
#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/render/TextureGenerator.h"
#include "game/GameScene.h"
#include "garage/CarSetup.h"
#include "camera/CameraTarget.h"
#include "core/foundation/Mathf.h"
#include "vehicle/CarBody.h"
#include "vehicle/CarCockpit.h"
#include "vehicle/CarInputController.h"
#include "vehicle/DriftController.h"

namespace cs::test {
namespace {

const std::filesystem::path kCars = std::filesystem::path(COUNTERSTEER_CONTENT_DIR) / "templates" / "cars";

// The template paths in the order of the car list (CarList.md), which is the garage's order.
std::vector<std::string> carList() {
    // A file that fails to open reads as empty text and gives an empty list, which the first
    // test's minimum of six cars reports.
    std::ifstream in(kCars / "CarList.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<std::string> out;
    // Group 1 is the index and group 2 the path. A row needs both between bars, so headings, ruler
    // lines and prose are skipped.
    const std::regex row(R"(\|\s*(\d+)\s*\|\s*(templates/cars/\w+\.json)\s*\|)");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), row); it != std::sregex_iterator(); ++it) {
        // The number in the row must equal the count of rows taken so far: the third row has to
        // read 2, so a gap, a repeat or a swap fails here.
        EXPECT_EQ(std::stoi((*it)[1]), static_cast<int>(out.size())) << "indices run 0, 1, 2, ...";
        out.push_back((*it)[2]);
    }
    return out;
}

// Share of the surface whose winding disagrees with its vertex normals (drawn inside out). Slivers
// a fraction of a square centimetre where patches meet may lean either way; a face built the wrong
// way round shows as a large share.
float insideOutShare(const Mesh& m) {
    double bad = 0, total = 0;
    for (const auto& sub : m.subMeshes)
        for (size_t i = 0; i + 2 < sub.size(); i += 3) {
            const Vec3 &a = m.positions[sub[i]], &b = m.positions[sub[i + 1]], &c = m.positions[sub[i + 2]];
            // The cross product points to the side given by the winding, and its length is twice
            // the triangle's area. The factor of two sits in both sums and cancels in the ratio.
            const Vec3 g = Vec3::cross(b - a, c - a);
            // The sum of the three normals is left unscaled, because the sign of the dot product
            // is all that is used. A degenerate triangle has a zero cross product and adds nothing
            // to either sum.
            const Vec3 n = m.normals[sub[i]] + m.normals[sub[i + 1]] + m.normals[sub[i + 2]];
            total += g.magnitude();
            if (Vec3::dot(g, n) < 0) bad += g.magnitude();
        }
    // A mesh with no area gives 0, the same as a perfect one, so emptiness has to be checked
    // separately. One turned triangle of area 1 among others totalling 99 gives 0.01.
    return total > 0 ? static_cast<float>(bad / total) : 0.0f;
}

class CarTemplates : public GameScene {
protected:
    CarTemplates() {
        // The parent folder has to exist before the copy, which creates the cars folder itself but
        // not the folders above it.
        std::filesystem::create_directories(content / "templates");
        std::filesystem::copy(kCars, content / "templates" / "cars", std::filesystem::copy_options::recursive);
    }
    // The car on flat ground.
    SceneObject& loadCar(const std::string& path) {
        // The ground box is one unit high and centred at -0.5, so its top lies at y = 0, the
        // height the settling test measures from.
        load(R"({"scene": "Test", "objects": [
            {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
            {"template": ")" + path + R"(", "name": "Car"}]})");
        return *scene().find("Car");
    }
};

TEST_F(CarTemplates, TheListHoldsEveryTemplateOnceWithDistinctNamesPricesAndPaint) {
    const std::vector<std::string> list = carList();
    ASSERT_GE(list.size(), 6u);
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kCars))
        if (e.path().extension() == ".json") files.insert("templates/cars/" + e.path().filename().string());
    // Sets hide repeats, so this comparison alone would accept a template listed twice. The size
    // check after it catches that: seven rows for six files give equal sets but 6 against 7.
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()), files) << "CarList.md lists every template, once";
    EXPECT_EQ(files.size(), list.size());

    std::set<std::string> names;
    std::set<int> prices;
    std::set<std::tuple<float, float, float>> paints;
    // Meshes are told apart by address, so two cars handing out the same mesh object count as one
    // body.
    std::set<const Mesh*> bodies;
    for (size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(list[i]);
        LogCapture log;
        SceneObject& car = loadCar(list[i]);
        EXPECT_FALSE(log.contains("", LogLevel::Error)) << (log.lines().empty() ? "" : log.lines().front().message);
        CarSetup* setup = car.getComponentInChildren<CarSetup>();
        ASSERT_NE(setup, nullptr);
        names.insert(setup->carName);
        prices.insert(setup->price);
        if (i == 0) {
            EXPECT_EQ(setup->price, 0) << "car 0 is the free starting car";
            EXPECT_TRUE(setup->isOwned());
        } else {
            EXPECT_GT(setup->price, 0);
        }
        const Color paint = setup->getBodyColor();
        paints.insert({paint.r, paint.g, paint.b});
        bodies.insert(car.find("Body")->getComponent<MeshRenderer>()->mesh.get());
        EXPECT_EQ(setup->getGetTextureCount(), 3) << "liveries for opponents' random paint";
    }
    EXPECT_EQ(names.size(), list.size()) << "every carName is its own set of store keys";
    EXPECT_EQ(prices.size(), list.size());
    EXPECT_EQ(paints.size(), list.size());
    EXPECT_EQ(bodies.size(), list.size()) << "every car has a body of its own shape";
}

// Checks the order of the two wheel arrays against names and positions, since a swapped pair would
// still hold four valid entries, then follows the set-up's material indices to named materials.
TEST_F(CarTemplates, EachCarIsWiredInWheelOrderWithNamedSubMaterials) {
    for (const std::string& path : carList()) {
        SCOPED_TRACE(path);
        SceneObject& car = loadCar(path);
        DriftController* drift = car.getComponent<DriftController>();
        ASSERT_NE(drift, nullptr);
        EXPECT_NE(car.getComponent<RigidBody>(), nullptr);
        EXPECT_EQ(drift->getCarSetup(), car.getComponentInChildren<CarSetup>());
        ASSERT_EQ(drift->m_WheelColliders.size(), 4u);
        ASSERT_EQ(drift->m_WheelMeshes.size(), 4u);
        const char* order[] = {"FL", "FR", "RL", "RR"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(order[i]);
            WheelCollider* wc = drift->m_WheelColliders[static_cast<size_t>(i)].get();
            SceneObject* mesh = drift->m_WheelMeshes[static_cast<size_t>(i)].get();
            ASSERT_NE(wc, nullptr);
            ASSERT_NE(mesh, nullptr);
            EXPECT_EQ(wc->object().name(), order[i]);
            EXPECT_EQ(mesh->name(), order[i]);
            const Vec3 p = car.transform().inverseTransformPoint(wc->transform().position());
            EXPECT_EQ(p.z > 0, i < 2) << "front wheels at 0 and 1";
            // Index 2 is RL: not below 2, so z must not be positive, and even, so x must be
            // negative.
            EXPECT_EQ(p.x < 0, i % 2 == 0) << "left wheels at 0 and 2";
            // The drawn wheel sits where the suspension holds the simulated one at rest.
            const Vec3 m = car.transform().inverseTransformPoint(mesh->transform().position());
            // With a target of 0.5 and a travel of 0.2 the wheel hangs 0.1 below its collider's
            // origin; a target of 1 gives no droop.
            const float droop = (1 - wc->suspensionSpring.targetPosition) * wc->suspensionDistance;
            EXPECT_NEAR(m.x, p.x, 1e-4);
            EXPECT_NEAR(m.z, p.z, 1e-4);
            EXPECT_NEAR(m.y, p.y - droop, 1e-4);
            // Together with the check above, this ties three template values: the collider's
            // height must equal radius plus droop, with the car's origin at ground level.
            EXPECT_NEAR(m.y, wc->radius, 1e-4) << "the tyre touches the ground at rest";
        }

        CarSetup& setup = *drift->getCarSetup();
        const MeshRenderer& body = *setup.object().getComponent<MeshRenderer>();
        // The indices come from the set-up, so checking the names behind them catches an index
        // left pointing at a neighbour after the materials are reordered.
        EXPECT_EQ(body.sharedMaterial(setup.bodyMaterialIndex)->name, "body");
        EXPECT_EQ(body.sharedMaterial(setup.bodyMaterialIndex)->shader(), ShaderKind::CarPaint);
        EXPECT_EQ(body.sharedMaterial(setup.windowMaterialIndex)->name, "windows");
        EXPECT_EQ(body.sharedMaterial(setup.windowMaterialIndex)->shader(), ShaderKind::Glass);
        EXPECT_EQ(body.sharedMaterial(setup.brakeLightsMaterialIndex)->name, "brake lights");
        ASSERT_EQ(setup.getWheelMeshes().size(), 4u);
        ASSERT_EQ(setup.getCalipers().size(), 4u);
        for (const auto& w : setup.getWheelMeshes()) EXPECT_EQ(w->sharedMaterial(setup.rimMaterialIndex)->name, "rims");
        for (const auto& c : setup.getCalipers()) EXPECT_EQ(c->sharedMaterial(setup.caliperMaterialIndex)->name, "calipers");
    }
}

TEST_F(CarTemplates, GeneratedMeshesFaceOutwardsAndTheWheelsFitTheirArches) {
    for (const std::string& path : carList()) {
        SCOPED_TRACE(path);
        SceneObject& car = loadCar(path);
        const CarBody& gen = *car.find("Body")->getComponent<CarBody>();
        const MeshPtr body = gen.bodyMesh();
        ASSERT_EQ(body->subMeshCount(), CarBody::kBodyParts);
        // An empty part adds nothing to insideOutShare, so it has to be caught here.
        for (const auto& sub : body->subMeshes) EXPECT_FALSE(sub.empty()) << "every sub-material has geometry";
        EXPECT_LT(insideOutShare(*body), 1e-4f);
        // Mirroring a mesh reverses its winding, so each side is checked by itself.
        for (bool left : {true, false}) {
            EXPECT_LT(insideOutShare(*gen.wheelMesh(left)), 1e-4f);
            EXPECT_LT(insideOutShare(*gen.caliperMesh(left)), 1e-4f);
        }
        const Bounds l = gen.wheelMesh(true)->bounds(), r = gen.wheelMesh(false)->bounds();
        // A left wheel reaching to x = -0.12 needs a right one reaching to 0.12.
        EXPECT_NEAR(l.min.x, -r.max.x, 1e-4) << "left wheels mirror the right ones";

        const Bounds b = body->bounds();
        EXPECT_NEAR(b.max.y, gen.roofHeight, 0.05);
        EXPECT_NEAR(b.max.z - b.min.z, gen.length, 0.1) << "lamps and bumpers stand proud by a few centimetres";
        for (int slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(slot);
            const Vec3 w = gen.wheelCenter(slot);
            // A hub at 0.32 with a radius of 0.32 puts the tyre's top at 0.64, so the arch must
            // start at 0.67 or higher.
            EXPECT_GE(gen.underside(w.z), w.y + gen.wheelRadius + 0.03f) << "the tyre clears its arch";
            EXPECT_GE(gen.deckHeight(w.z), gen.underside(w.z) + 0.06f) << "a wing stays over the arch";
            // fabs folds both sides onto one: a centre at 0.75 with a width of 0.2 reaches 0.85,
            // which may stand out by at most 0.03.
            EXPECT_LE(std::fabs(w.x) + 0.5f * gen.wheelWidth, gen.halfWidthAt(w.z) + 0.03f) << "the tyre stays inside the body";
        }
    }
}

TEST_F(CarTemplates, EachCarSettlesOnItsFourWheels) {
    for (const std::string& path : carList()) {
        SCOPED_TRACE(path);
        SceneObject& car = loadCar(path);
        step(2.0f);
        for (const auto& wc : car.getComponent<DriftController>()->m_WheelColliders) EXPECT_TRUE(wc->isGrounded());
        EXPECT_NEAR(car.transform().position().y, 0.0f, 0.08f) << "rests near its designed ride height";
        // The limit allows a lean of about 5.7 degrees; with the speed limit after it, this
        // rejects a car that is still rocking.
        EXPECT_GT(car.transform().up().y, 0.995f);
        EXPECT_LT(car.getComponent<RigidBody>()->velocity().magnitude(), 0.1f);
    }
}

}  // namespace
}  // namespace cs::test

namespace cs::test {
namespace {

// A scene nobody draws (headless) builds no model of the driver, wheel, hands or cabin and makes no
// texture's pixels; the objects, their poses and the cars' driving are those of a drawn scene.
TEST_F(CarTemplates, AHeadlessSceneBuildsNoCockpitMeshesOrTexturesAndDrivesTheSame) {
    struct Run {
        std::vector<bool> meshes;  // driver, wheel, hands, cabin, forearms
        std::vector<Vec3> poses;
        Vec3 carAfter;
    };
    const std::string path = carList().front();
    auto run = [&](bool headless) {
        // The flag has to be set before the car loads, because the cockpit's models are made or
        // skipped while the scene is set up.
        engine.headless = headless;
        SceneObject& car = loadCar(path);
        const CarCockpit& cockpit = *car.getComponentInChildren<CarCockpit>();
        Run r;
        for (SceneObject* o : {cockpit.driver.get(), cockpit.steeringWheel.get(), cockpit.driverHands.get(), cockpit.interior.get(),
                               cockpit.driverHands->find("LeftForearm"), cockpit.driverHands->find("RightForearm")}) {
            // Not ASSERT, which needs a function returning void. A missing object is recorded as
            // having no mesh, so the drawn run's comparison with six true values fails as well.
            if (!o) ADD_FAILURE() << "a cockpit object is missing";
            const MeshRenderer* m = o ? o->getComponent<MeshRenderer>() : nullptr;
            r.meshes.push_back(m && m->mesh);
            if (o) r.poses.push_back(o->transform().position());
        }
        step(1.0f);
        r.carAfter = car.transform().position();
        return r;
    };
    // A running count, so it is read before the headless run and compared before the drawn one,
    // which is free to make textures.
    const int madeBefore = textures::madeSoFar();
    const Run headless = run(true);
    EXPECT_EQ(textures::madeSoFar(), madeBefore) << "nothing is drawn, so no texture's pixels are made";
    EXPECT_EQ(headless.meshes, std::vector<bool>(6, false));
    const Run drawn = run(false);
    EXPECT_EQ(drawn.meshes, std::vector<bool>(6, true)) << "a scene that is drawn has every cockpit model";
    EXPECT_EQ(headless.poses, drawn.poses);
    // Compared without a tolerance: a difference in the arithmetic of the two runs would show
    // after a second of simulation.
    EXPECT_EQ(headless.carAfter, drawn.carAfter);
}

// Every car carries the chase camera's three views and a driver, hands and wheel that fit in its
// cabin: the in-car view puts the camera at the eyes, inside the glass house and above the belt,
// with the wheel ahead of it and clear of the near plane.
TEST_F(CarTemplates, EachCarHasThreeViewsAndADriverThatFitsItsCabin) {
    for (const std::string& path : carList()) {
        SCOPED_TRACE(path);
        SceneObject& car = loadCar(path);
        const std::vector<CameraTarget*> views = car.getComponentsInChildren<CameraTarget>(true);
        ASSERT_EQ(views.size(), 3u) << "two outside views and the in-car view";
        const CarInputController* input = car.getComponent<CarInputController>();
        ASSERT_NE(input, nullptr);
        ASSERT_TRUE(input->driver && input->driverHands && input->steeringWheel);
        for (SceneObject* o : {input->driver.get(), input->driverHands.get(), input->steeringWheel.get()})
            EXPECT_NE(o->getComponent<MeshRenderer>(), nullptr) << o->name() << " has a generated model";
        EXPECT_TRUE(input->driverHands->transform().isChildOf(input->steeringWheel->transform())) << "the hands turn with the wheel";
        EXPECT_FALSE(input->driverHands->activeSelf()) << "an opponent shows no floating hands";

        const CarBody* body = car.getComponentInChildren<CarBody>();
        const CarCockpit* cockpit = car.getComponentInChildren<CarCockpit>();
        ASSERT_TRUE(body && cockpit);
        const CameraTarget& inCar = *views[2];
        const float lookAt = views[0]->LookAtHeight;  // the camera keeps the first view's look-at height
        // Height raises the camera over its target and Distance puts it behind, along world axes;
        // the car is loaded without a rotation, so these match its own.
        const Vec3 eyeWorld = inCar.Target->transform().position() + Vec3{0, inCar.Height, -inCar.Distance};
        const Vec3 eye = body->transform().inverseTransformPoint(eyeWorld);
        EXPECT_NEAR(Vec3::distance(eye, cockpit->eyePoint()), 0, 1e-3f) << "the in-car view lands on the eyes";
        const CarBody::CabinStations st = body->cabinStations();
        EXPECT_LT(eye.z, st.roofFront);
        EXPECT_GT(eye.z, st.roofRear);
        EXPECT_LT(eye.y, body->roofAt(eye.z) - 0.05f) << "a head's room under the roof";
        EXPECT_GT(eye.y, body->deckHeight(eye.z) + 0.15f);
        EXPECT_LT(eye.x, 0) << "left-hand drive";
        // A drop of 0.1 over a distance of 0.5 is about 11.3 degrees, inside the limits; a drop of
        // 0.2 is about 21.8 and fails.
        const float gaze = std::atan2(inCar.Height - lookAt, inCar.Distance) * kRad2Deg;
        EXPECT_GT(gaze, 0) << "looking a little down, over the wheel";
        EXPECT_LT(gaze, 15);
        EXPECT_FLOAT_EQ(inCar.DistanceMultiplier, 0) << "speed must not pull the in-car camera out of the car";
        const Vec3 wheel = cockpit->wheelCenter() - eye;
        // The rim leans towards the driver at the top: its nearest point must lie beyond the near plane.
        EXPECT_GT(wheel.z - CarCockpit::kWheelRadius * std::sin(CarCockpit::kWheelTilt * kDeg2Rad), 0.3f);
    }
}

}  // namespace
}  // namespace cs::test
