// Every label of the shipped gameplay scene, with the longest text the game writes into it, must
// sit on its lines and inside its box at the screen shapes players have: a wrapped "GO!" once put
// "GO" over the timer and "!" on the car's roof.

#include <algorithm>
#include <filesystem>
#include <map>

#include "core/render/Overlay2D.h"
#include "core/scene/SceneManager.h"
#include "core/ui/Font.h"
#include "core/ui/RectTransform.h"
#include "core/ui/Text.h"
#include "core/ui/TextLayout.h"
#include "effects/Skidmark.h"
#include "game/GameScene.h"

namespace cs::test {
namespace {

class ShippedLabels : public GameScene {
protected:
    ShippedLabels() {
        std::filesystem::copy(COUNTERSTEER_CONTENT_DIR, content,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
};

// The centre-screen messages: the finish's two lines, and each drift chain's end with its reason.
std::vector<std::string> feedbackMessages() {
    std::vector<std::string> out = {"NEW BEST TIME! +500\n1ST +1000", "NEW BEST TIME! +500\n2ND +500", "X5"};
    for (DriftChainEnd why : {DriftChainEnd::Straightened, DriftChainEnd::LeftTheGround, DriftChainEnd::TooSlow, DriftChainEnd::MaxedOut}) {
        SkidOutcome end;
        end.chainEnd = why;
        end.chainScore = 5;
        out.push_back(Skidmark::feedbackMessage(end));
    }
    return out;
}

// The widest texts the game writes at run time (the scene holds short placeholders). The timer and
// lap times read minutes:seconds.hundredths and stop counting at 99:59.99.
const std::map<std::string, std::vector<std::string>> kRuntimeTexts = {
    {"GameCanvas/CountdownTextBg/CountdownText", {"3", "2", "1", "GO!"}},
    {"GameCanvas/LevelText", {"L: 30"}},
    {"GameCanvas/Coins/Text", {"99999"}},
    {"GameCanvas/ShopWindow/Coins/Text", {"99999"}},
    {"Canvas/Dashboard/SpeedPanel/SpeedText", {"188"}},
    {"Canvas/Dashboard/LapsPanel/LapsText", {"9/10"}},
    {"Canvas/Dashboard/TimerPanel/TimerText", {"99:59.99"}},
    {"Canvas/Dashboard/MoneyPanel/MoneyText", {"99999"}},
    {"Canvas/Placement/1/Text", {"99:59.99"}},
    {"Canvas/Placement/2/Text", {"99:59.99"}},
    {"Canvas/FeedbackText", feedbackMessages()},
    // The shop's owned badges: "IN USE" on the selected item.
    {"GameCanvas/ShopWindow/Items/Item1/OwnedImage/Text", {"OWNED", "IN USE"}},
    {"GameCanvas/ShopWindow/Items/Item2/OwnedImage/Text", {"OWNED", "IN USE"}},
    {"GameCanvas/ShopWindow/Items/Item3/OwnedImage/Text", {"OWNED", "IN USE"}},
    {"GameCanvas/ShopWindow/Items/Item4/OwnedImage/Text", {"OWNED", "IN USE"}},
};

std::string pathOf(const SceneObject& o) {
    std::string p = o.name();
    for (const SceneObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
    return p;
}

size_t paragraphs(const std::string& t) { return static_cast<size_t>(std::count(t.begin(), t.end(), '\n')) + 1; }

// Lays out every label of the active scene, with the longest texts the game writes into it.
void expectLabelsFit(Scene& s, const std::map<std::string, std::vector<std::string>>& runtimeTexts) {
    const std::vector<Text*> labels = s.findObjectsOfType<Text>(true);
    const Vec2 screens[] = {{800, 480}, {1280, 720}, {2340, 1080}, {2520, 1080}, {1024, 768}, {2048, 1536}};
    for (Vec2 screen : screens) {
        s.system<Overlay2D>().screenSize = screen;
        for (Text* label : labels) {
            const std::string path = pathOf(label->object());
            std::vector<std::string> texts{label->getText()};
            if (auto it = runtimeTexts.find(path); it != runtimeTexts.end()) texts = it->second;
            const std::optional<UiFrame> frame = uiFrameOf(label->object());
            Font* font = label->resolvedFont();
            ASSERT_TRUE(frame && font) << path;
            for (const std::string& t : texts) {
                if (t.empty()) continue;
                SCOPED_TRACE(path + " \"" + t + "\" at " + std::to_string(static_cast<int>(screen.x)) + "x" +
                             std::to_string(static_cast<int>(screen.y)));
                TextLayoutSettings ls;
                ls.font = font;
                ls.size = label->fontSize;
                ls.alignment = label->alignment;
                ls.wrap = label->wrap;
                ls.lineSpacing = label->lineSpacing;
                ls.rectMin = frame->rectMin;
                ls.rectMax = frame->rectMax;
                if (label->bestFit) ls.size = static_cast<float>(bestFitSize(decodeUtf8(t), ls, label->minSize, label->maxSize));
                const TextLayoutResult r = layoutText(decodeUtf8(t), ls);
                EXPECT_EQ(r.lineWidths.size(), paragraphs(t)) << "wraps";
                EXPECT_TRUE(r.fits) << "overflows: " << r.width << " x " << r.height << " in " << frame->size().x << " x "
                                    << frame->size().y;
            }
        }
    }
}

TEST_F(ShippedLabels, NoLabelWrapsOrOverflowsItsBoxAtAnyScreenShape) {
    ASSERT_TRUE(engine.scenes().loadBuildList());
    ASSERT_TRUE(engine.scenes().loadSceneNow("Game"));
    frames(1);
    ASSERT_GT(scene().findObjectsOfType<Text>(true).size(), 20u);
    expectLabelsFit(scene(), kRuntimeTexts);
}

// The start-up screen's status line and the parking missions' numbers, titles and star counts.
TEST_F(ShippedLabels, TheMenuScenesLabelsFitTheirBoxesToo) {
    const std::map<std::string, std::map<std::string, std::vector<std::string>>> scenes = {
        {"Startup", {{"Canvas/StatusText", {"STARTING", "OPENING THE GARAGE", "THE GARAGE COULD NOT BE OPENED"}}}},
        {"ParkingLevelMenu",
         {{"Canvas/LevelPanel/TitleText", {"MISSIONS 16 \u2013 30", "MISSIONS 100 \u2013 115"}},
          {"Canvas/ChapterPanel/ChapterButton_1/Stars/StarsText", {"45 / 45"}},
          {"Canvas/ChapterPanel/ChapterButton_2/Stars/StarsText", {"45 / 45"}},
          {"Canvas/LevelPanel/LevelButtons/LevelButton_15/Text", {"30", "115"}}}},
    };
    ASSERT_TRUE(engine.scenes().loadBuildList());
    for (const auto& [name, runtime] : scenes) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(engine.scenes().loadSceneNow(name));
        frames(1);
        expectLabelsFit(scene(), runtime);
    }
}

}  // namespace
}  // namespace cs::test
