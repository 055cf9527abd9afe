/*
 * Builds the JSON text of a whole gameplay scene from small string pieces. Helpers write the text
 * and button objects; flowScene strings together the levels, the cars and the lists of references
 * to them, then sets these into one literal that also holds the managers, the camera and the
 * canvases. References such as "@/Templates/Level1" are paths of object names, so a name and the
 * references to it have to change together. Levels count from 1 and cars from 0. The level and car
 * templates are inactive and sit below an inactive parent.
 */
#include "game/flow/FlowScene.h"

namespace cs::test {

namespace {

// Both anchors are the same point, so size is the element's own size and pos its offset from that
// point, measured to the centre because of the pivot. The arguments are JSON arrays written as
// text.
std::string rect(const char* anchor, const char* pos, const char* size) {
    return std::string(R"("rect": {"anchorMin": )") + anchor + R"(, "anchorMax": )" + anchor + R"(, "pivot": [0.5, 0.5], "anchoredPosition": )" +
           pos + R"(, "sizeDelta": )" + size + "}";
}

// The name and the text go in as they are, so they must not hold quotes or backslashes.
std::string textObj(const std::string& name, const std::string& t = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Text", "text": ")" + t + R"("}]})";
}

// The argument r is a whole "rect" member as rect returns it, without a comma. With the default
// empty calls, the scene itself gives the button nothing to run, which leaves it to handlers
// attached in code.
std::string buttonObj(const std::string& name, const std::string& r, const std::string& calls = "[]") {
    return R"({"name": ")" + name + R"(", )" + r + R"(, "components": [{"type": "Image"}, {"type": "Button", "onClick": )" + calls + "}]}";
}

}  // namespace

std::string flowScene(int levels, int cars, const std::set<int>& freeRides, int routeMarkers) {
    std::string route;
    // The markers stand 10 m apart along +z, so the default 20 end at z = 200. Every level gets
    // the same route.
    for (int m = 1; m <= routeMarkers; ++m)
        route += std::string(m > 1 ? "," : "") + R"({"name": "M", "position": [0, 0, )" + std::to_string(10 * m) + R"(], "components": [{"type": "AINode"}]})";
    // The finish and the exit are placed at z = -500 and -600, on the other side of the spawn
    // points from the route, so a car that follows the markers does not cross them.
    auto trigger = [](const char* name, int z) {
        return std::string(R"({"name": ")") + name + R"(", "position": [0, 0, )" + std::to_string(z) +
               R"(], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [20, 4, 2]}]})";
    };
    std::string levelList, carList;
    // Level i has i laps and carries 10 × i experience, so the numbers tell the levels apart:
    // level 2 pays 20.
    for (int i = 1; i <= levels; ++i) {
        const bool free = freeRides.count(i) > 0;
        levelList += std::string(i > 1 ? "," : "") + R"({"name": "Level)" + std::to_string(i) + R"(", "active": false, "components": [{"type": "Level", "levelName": "Track )" +
                     std::to_string(i) + R"(", "lapCount": )" + std::to_string(i) + R"(, "levelXP": )" + std::to_string(10 * i) +
                     R"(, "freeRide": )" + (free ? "true" : "false") + R"(}], "children": [
              {"name": "SpawnA", "position": [-3, 0, 0], "components": [{"type": "SpawnPoint"}]},
              {"name": "SpawnB", "position": [3, 0, 0], "components": [{"type": "SpawnPoint"}]},
              {"name": "AIPath", "components": [{"type": "AIPath"}], "children": [)" + route + R"(]},
              )" + trigger("TrackFinish", -500) + "," + trigger("TrackExit", -600) + "]}";
    }
    for (int i = 0; i < cars; ++i)
        carList += std::string(i ? "," : "") + R"({"name": "Car)" + std::to_string(i) + R"(", "active": false, "components": [{"type": "DriftController"}],
              "children": [{"name": "Setup", "components": [{"type": "CarSetup", "carName": "Car)" + std::to_string(i) + R"("}]}]})";
    // The lists keep the order of the templates, so entry n of Cars is Car n, while entry 0 of
    // levelTemplates is Level1.
    std::string levelRefs, carRefs;
    for (int i = 1; i <= levels; ++i) levelRefs += std::string(i > 1 ? "," : "") + "\"@/Templates/Level" + std::to_string(i) + "\"";
    for (int i = 0; i < cars; ++i) carRefs += std::string(i ? "," : "") + "\"@/Templates/Car" + std::to_string(i) + "\"";

    // Anchors at opposite corners with a zero sizeDelta make the element fill its parent.
    const std::string full = R"("rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0], "sizeDelta": [0, 0]})";
    // The scene needs at least one level and one car, because the comma between the two template
    // lists is written in any case.
    return std::string(R"({"scene": "Test", "objects": [
      {"name": "GameManager", "components": [{"type": "GameManager", "canvas": "@/GameCanvas"}]},
      {"name": "Game", "components": [{"type": "Game", "Cars": [)") + carRefs + R"(], "levelTemplates": [)" + levelRefs +
           R"(], "vehicleCanvas": "@/VehicleCanvas"}]},
      {"name": "PrimaryAds", "components": [{"type": "PrimaryAds"}]},
      {"name": "Timer", "components": [{"type": "Timer", "text": "@/Canvas/Dashboard/TimerPanel/TimerText"}]},
      {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Templates", "active": false, "children": [)" + levelList + "," + carList + R"(]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Dashboard", "children": [
          {"name": "SpeedPanel"}, {"name": "LapsPanel", "children": [)" + textObj("LapsText") + R"(]},
          {"name": "TimerPanel", "children": [)" + textObj("TimerText") + R"(]},
          {"name": "MoneyPanel", "children": [)" + textObj("MoneyText", "0") + R"(]}]},
        {"name": "Placement", "children": [{"name": "1", "children": [)" + textObj("Text") + R"(]},
                                           {"name": "2", "children": [)" + textObj("Text") + R"(]}]},
        {"name": "FeedbackText", "components": [{"type": "Text"}, {"type": "TextAnimation"}]}]},
      {"name": "VehicleCanvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Accelerate"}, {"name": "Decelerate"}, {"name": "HandBrake"}, {"name": "LeftButton"}, {"name": "RightButton"}]},
      {"name": "GameCanvas", "components": [{"type": "Canvas"}], "children": [
        )" + textObj("LevelText") + R"(,
        )" + buttonObj("SettingsButton", rect("[1, 1]", "[-100, -100]", "[120, 120]")) + R"(,
        )" + buttonObj("RestartButton", rect("[1, 1]", "[-250, -100]", "[120, 120]")) + R"(,
        {"name": "Coins", "children": [)" + textObj("Text", "0") + R"(]},
        {"name": "CountdownTextBg", "children": [)" + textObj("CountdownText") + R"(]},
        {"name": "StartTextBg"},
        {"name": "ShopWindow", "children": [{"name": "Coins", "children": [)" + textObj("Text") + R"(]}]},
        {"name": "PauseWindow"},
        {"name": "LevelEndWindow", "children": [
          {"name": "NextLevelButton"}, {"name": "RestartButton"}, {"name": "MainMenuButton"}, {"name": "RewardButton"}, {"name": "RateButton"},
          {"name": "Coins", "children": [)" + textObj("Text") + R"(, {"name": "RewardedButton"}]},
          {"name": "Bg", "children": [)" + textObj("TitleText", "LEVEL COMPLETED") + R"(]}]},
        {"name": "ConfirmationDialog", )" + full + R"(, "components": [{"type": "Image"}], "children": [{"name": "Image", )" + full + R"(, "children": [
          )" + textObj("Text") + "," + buttonObj("YesButton", rect("[0.5, 0.5]", "[-200, 0]", "[200, 100]")) + "," +
           buttonObj("NoButton", rect("[0.5, 0.5]", "[200, 0]", "[200, 100]")) + R"(]}]},
        {"name": "MessageDialog", "children": [{"name": "Image", "children": [
          )" + textObj("Text") + "," + buttonObj("CloseButton", rect("[0.5, 0.5]", "[0, -200]", "[200, 100]")) + R"(]}]}]}]})";
}

}  // namespace cs::test
