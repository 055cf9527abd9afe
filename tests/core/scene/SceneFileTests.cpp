#include "core/scene/HeadlessScene.h"
#include "core/scene/SceneLoader.h"
#include "core/scene/TestComponents.h"

namespace cs::test {
namespace {

class SceneFiles : public HeadlessScene {
protected:
    /// Loads `json` as scenes/Test.json and returns the errors (empty when it loaded).
    std::vector<std::string> errorsOf(const std::string& json) {
        std::vector<std::string> errors;
        auto s = engine.scenes().loader().loadSceneText(json, "scenes/Test.json", "Test", 0, errors);
        EXPECT_EQ(s == nullptr, !errors.empty());
        return errors;
    }
    static std::string one(const std::vector<std::string>& errors) {
        EXPECT_EQ(errors.size(), 1u);
        std::string all;
        for (const auto& e : errors) all += e + "\n";
        return errors.size() == 1 ? errors[0] : all;
    }
};

TEST_F(SceneFiles, EveryFieldKindReadsAndReferencesResolve) {
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"name": "A", "tag": "Player", "layer": 6, "components": [{"type": "Probe",
            "count": 3, "speed": 2.5, "label": "hi", "flag": true, "offset": [1, 2, 3], "tint": "#FF000080",
            "target": "@/B/Child", "buddy": "@./Sub", "numbers": [1, 2, 3], "targets": ["@/B", null]}],
         "children": [{"name": "Sub", "components": [{"type": "Probe"}]}]},
        {"name": "B", "children": [{"name": "Child"}]}]})");
    Probe* p = s.find("A")->getComponent<Probe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, (Vec3{1, 2, 3}));
    EXPECT_NEAR(p->tint.a, 128.0f / 255, 1e-6);
    EXPECT_EQ(p->target.get(), s.find("B/Child"));
    EXPECT_EQ(p->buddy.get(), s.find("A/Sub")->getComponent<Probe>());
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].get(), s.find("B"));
    EXPECT_FALSE(p->targets[1]);
    EXPECT_EQ(s.find("A")->layer(), 6);
    EXPECT_EQ(s.findObjectsWithTag("Player").size(), 1u);
}

TEST_F(SceneFiles, EachProblemIsReportedWithFileObjectPathAndField) {
    struct Case {
        const char* name;
        const char* objects;
        const char* message;
    };
    // Each case is one object list; each must give exactly this one message.
    const Case cases[] = {
        {"unknown type", R"({"name": "Car", "components": [{"type": "Warp"}]})",
         "scenes/Test.json: /Car.components[0]: unknown component type \"Warp\""},
        {"unknown field", R"({"name": "Car", "children": [{"name": "Body", "components": [{"type": "Probe", "prize": 1}]}]})",
         "scenes/Test.json: /Car/Body [Probe].prize: unknown field"},
        {"wrong type", R"({"name": "Car", "children": [{"name": "Body", "components": [{"type": "Probe", "count": "free"}]}]})",
         "scenes/Test.json: /Car/Body [Probe].count: expected an integer, got \"free\""},
        {"wrong element", R"({"name": "Car", "components": [{"type": "Probe", "numbers": [1, "two"]}]})",
         "scenes/Test.json: /Car [Probe].numbers[1]: expected an integer, got \"two\""},
        {"dangling reference", R"({"name": "Car", "components": [{"type": "Probe", "target": "@/Nowhere/Else"}]})",
         "scenes/Test.json: /Car [Probe].target: no object at \"@/Nowhere/Else\""},
        {"bad vector", R"({"name": "Car", "position": [1, 2]})", "scenes/Test.json: /Car.position: expected 3 numbers, got [1,2]"},
        {"unknown object key", R"({"name": "Car", "colour": 1})", "scenes/Test.json: /Car.colour: unknown field"},
        {"bad layer", R"({"name": "Car", "layer": 40})", "scenes/Test.json: /Car.layer: layers are 0 to 31, got 40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto errors = errorsOf(std::string(R"({"scene": "Test", "objects": [)") + c.objects + "]}");
        EXPECT_EQ(one(errors), c.message);
    }
    // A component reference to an object without that component.
    const auto errors = errorsOf(R"({"scene": "Test", "objects": [{"name": "Car", "components": [{"type": "Probe", "buddy": "@/X"}]}, {"name": "X"}]})");
    EXPECT_EQ(one(errors), "scenes/Test.json: /Car [Probe].buddy: \"@/X\": the object has no Probe component");
}

TEST_F(SceneFiles, SeveralProblemsAreAllReportedAndNothingIsBuilt) {
    const auto errors = errorsOf(R"({"scene": "Test", "objects": [
        {"name": "A", "components": [{"type": "Probe", "count": 1.5}]},
        {"name": "B", "components": [{"type": "Probe", "speed": "fast"}]}]})");
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_TRUE(journal().empty()) << "no component of a refused file ever runs";
}

TEST_F(SceneFiles, CapsOnDepthSizeArraysAndNumbers) {
    std::string deep = R"({"scene": "Test", "objects": [)";
    for (int i = 0; i < 40; ++i) deep += R"({"name": "N", "children": [)";
    for (int i = 0; i < 40; ++i) deep += "]}";
    deep += "]}";
    EXPECT_NE(one(errorsOf(deep)).find("nested more than 64 levels"), std::string::npos);

    EXPECT_NE(one(errorsOf(R"({"scene": "Test", "objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e999}]}]})"))
                  .find("not valid JSON"),
              std::string::npos);

    engine.scenes().loader().limits.maxArrayLength = 4;
    // The message names the way to the array in the file, keys and indices.
    EXPECT_EQ(one(errorsOf(R"({"scene": "Test", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "numbers": [1,2,3,4,5]}]}]})")),
              "scenes/Test.json: /objects[1]/components[0]/numbers: array of 5 elements (at most 4)");
    EXPECT_EQ(one(errorsOf(R"({"scene": "Test", "objects": [1, 2, 3, 4, 5]})")), "scenes/Test.json: /objects: array of 5 elements (at most 4)");
    engine.scenes().loader().limits = LoadLimits{};

    engine.scenes().loader().limits.maxFileBytes = 64;
    EXPECT_NE(one(errorsOf(std::string(R"({"scene": "Test", "objects": []})") + std::string(100, ' '))).find("at most 64"),
              std::string::npos);
    engine.scenes().loader().limits = LoadLimits{};

    EXPECT_NE(one(errorsOf("{ not json")).find("not valid JSON"), std::string::npos);
    EXPECT_NE(one(errorsOf(R"({"scene": "Other", "objects": []})")).find("expected the scene's name \"Test\""), std::string::npos);
}

TEST_F(SceneFiles, AGeneratorsMarkIsTheOnlyExtraTopLevelKey) {
    const std::string mark = R"("generatedBy": "tools/make_x.py - do not edit by hand", )";
    writeContent("templates/marked.json", "{" + mark + R"("object": {"name": "T"}})");
    const std::string markedScene = "{" + mark + R"("scene": "Test", "objects": [{"template": "templates/marked.json"}]})";
    EXPECT_TRUE(errorsOf(markedScene).empty()) << "a marked scene using a marked template loads";
    EXPECT_EQ(one(errorsOf(R"({"generatedBy": 3, "scene": "Test", "objects": []})")),
              "scenes/Test.json: /.generatedBy: expected the generator's name as text, got 3");
    EXPECT_NE(one(errorsOf(R"({"madeBy": "me", "scene": "Test", "objects": []})")).find("unknown field"), std::string::npos);
    writeContent("templates/badmark.json", R"({"generatedBy": [], "object": {"name": "T"}})");
    writeContent("templates/extra.json", R"({"generatedBy": "x", "note": "", "object": {"name": "T"}})");
    for (const char* file : {"templates/badmark.json", "templates/extra.json"}) {
        SCOPED_TRACE(file);
        const std::string scene = std::string(R"({"scene": "Test", "objects": [{"template": ")") + file + R"("}]})";
        EXPECT_FALSE(errorsOf(scene).empty());
    }
}

TEST_F(SceneFiles, TemplatesCopyTheirTreeWithReferencesPointingIntoTheCopy) {
    writeContent("templates/car.json", R"({"object": {"name": "Car", "components": [{"type": "Probe", "target": "@/Wheel", "count": 4}],
        "children": [{"name": "Wheel", "components": [{"type": "Probe", "target": "@/"}]}]}})");
    Scene& s = load(R"({"scene": "Test", "objects": [
        {"template": "templates/car.json", "name": "Red", "position": [5, 0, 0]},
        {"template": "templates/car.json", "name": "Blue", "active": false}]})");
    SceneObject* red = s.find("Red");
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->transform().position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(red->getComponent<Probe>()->target.get(), s.find("Red/Wheel"));
    EXPECT_EQ(s.find("Red/Wheel")->getComponent<Probe>()->target.get(), red);
    EXPECT_EQ(red->getComponent<Probe>()->count, 4);
    SceneObject* blue = s.findIncludingInactive("Blue");
    EXPECT_EQ(blue->getComponent<Probe>()->target.get(), blue->find("Wheel"));

    // A runtime copy of an object in the scene maps references the same way.
    SceneObject& copy = s.instantiate(*red, {0, 0, 9}, Quat::identity());
    EXPECT_EQ(copy.getComponent<Probe>()->target.get(), copy.find("Wheel"));
    EXPECT_EQ(copy.transform().position(), (Vec3{0, 0, 9}));
}

TEST_F(SceneFiles, TemplateFilesAreCheckedLikeScenes) {
    writeContent("templates/self.json", R"({"object": {"name": "Loop", "children": [{"template": "templates/self.json"}]}})");
    writeContent("templates/bad.json", R"({"object": {"name": "Bad", "components": [{"type": "Probe", "flag": 1}]}})");
    const auto cycle = errorsOf(R"({"scene": "Test", "objects": [{"template": "templates/self.json"}]})");
    bool sawCycle = false;
    for (const auto& e : cycle) sawCycle = sawCycle || e.find("uses itself as a template") != std::string::npos;
    EXPECT_TRUE(sawCycle);

    const auto bad = errorsOf(R"({"scene": "Test", "objects": [{"template": "templates/bad.json"}]})");
    bool sawField = false;
    for (const auto& e : bad) sawField = sawField || e == "templates/bad.json: /Bad [Probe].flag: expected true or false, got 1";
    EXPECT_TRUE(sawField);

    const auto escape = errorsOf(R"({"scene": "Test", "objects": [{"template": "../../etc/passwd.json"}]})");
    ASSERT_FALSE(escape.empty());
    bool sawPath = false;
    for (const auto& e : escape) sawPath = sawPath || e.find("not a content file") != std::string::npos;
    EXPECT_TRUE(sawPath);
}

TEST_F(SceneFiles, ANamedTemplateIsReadWhenFirstAskedForAndABrokenOneSaysWhereItWasNamed) {
    writeContent("templates/used.json", R"({"object": {"name": "Used", "components": [{"type": "Probe", "count": 3}]}})");
    writeContent("templates/broken.json", R"({"object": {"name": "Broken", "components": [{"type": "Probe", "flag": 1}]}})");
    Scene& s = load(R"({"scene": "Test", "objects": [{"name": "Menu", "components": [{"type": "Catalogue", "entries": [
        {"template": "templates/used.json"}, {"template": "templates/broken.json"}, "@/Inline", null]}]},
        {"name": "Inline", "active": false}]})");
    const auto& entries = s.find("Menu")->getComponent<Catalogue>()->entries;
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(s.findTemplate("templates/used.json"), nullptr) << "nothing is built before it is asked for";
    SceneObject* used = entries[0].get();
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used->getComponent<Probe>()->count, 3);
    EXPECT_EQ(entries[0].get(), used) << "built once";
    EXPECT_EQ(s.findTemplate("templates/used.json"), used);

    LogCapture log;
    EXPECT_EQ(entries[1].get(), nullptr);
    EXPECT_EQ(entries[1].get(), nullptr);
    EXPECT_EQ(log.count("Test: /Menu [Catalogue].entries[1]: templates/broken.json: /Broken [Probe].flag: expected true or false, got 1",
                        LogLevel::Error),
              1)
        << "one line, the field that named it first, then the problem";

    EXPECT_EQ(entries[2].get(), s.findIncludingInactive("Inline")) << "an object of the scene serves as it is";
    EXPECT_EQ(entries[3].get(), nullptr);

    // A file that is not there fails the load itself, naming the field.
    const auto missing = errorsOf(R"({"scene": "Test", "objects": [{"name": "Menu", "components": [{"type": "Catalogue",
        "entries": [{"template": "templates/gone.json"}]}]}]})");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0], "scenes/Test.json: /Menu [Catalogue].entries[0]: templates/gone.json: cannot be read (No such file or directory)");
}

TEST_F(SceneFiles, ALongChainOfTemplatesIsRefusedWithOneLineNamingIt) {
    // Each file is well within the nesting cap; only the chain across files is too long. 5000
    // links overflowed the stack before the chain had a cap of its own.
    auto linkFile = [](int n) { return "templates/chain/" + std::to_string(n) + ".json"; };
    auto writeChain = [&](int length) {
        for (int n = 0; n < length; ++n) {
            const std::string next = n + 1 < length ? R"(, "children": [{"template": ")" + linkFile(n + 1) + R"("}])" : "";
            writeContent(linkFile(n), R"({"object": {"name": "Link)" + std::to_string(n) + "\"" + next + "}}");
        }
    };
    const std::string scene = R"({"scene": "Test", "objects": [{"template": ")" + linkFile(0) + R"("}]})";
    const int cap = engine.scenes().loader().limits.maxTemplateChain;

    writeChain(cap);
    EXPECT_TRUE(errorsOf(scene).empty()) << "a chain as long as the cap loads";

    writeChain(5000);
    const std::string error = one(errorsOf(scene));
    EXPECT_TRUE(error.starts_with(linkFile(cap) + ": templates nested more than " + std::to_string(cap) + " deep: " +
                                  linkFile(0) + " -> " + linkFile(1) + " -> "))
        << error;
    EXPECT_TRUE(error.ends_with(linkFile(cap - 1) + " -> " + linkFile(cap))) << error;

    // The chain is the load's own: the next load starts from nothing.
    writeChain(3);
    EXPECT_TRUE(errorsOf(scene).empty());
}

}  // namespace
}  // namespace cs::test
