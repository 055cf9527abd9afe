#include <gtest/gtest.h>

#include "TestHandlers.h"
#include "UiTestSupport.h"
#include "core/scene/Ref.h"
#include "core/ui/Button.h"
#include "core/ui/Dialog.h"
#include "core/ui/Text.h"

namespace cs::test {

namespace {

// A confirmation with its parts on a panel image, as the gameplay scene has it; the yes button
// carries a bound call (the designer's click sound) that must survive every rewiring.
const char* kConfirmation = R"(
{ "name": "Owner", "components": [ { "type": "CallTarget" } ] },
{ "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
  { "name": "ConfirmationDialog", "active": false, "children": [
    { "name": "Image", "components": [ { "type": "Image" } ], "children": [
      { "name": "Text", "components": [ { "type": "Text", "text": "" } ] },
      { "name": "YesButton", "components": [ { "type": "Image" },
          { "type": "Button", "onClick": [ { "target": "@/Owner", "method": "CallTarget.ping" } ] } ] },
      { "name": "NoButton", "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] } ] }
)";

}  // namespace

class Dialogs : public UiScene {
protected:
    void SetUp() override { load(kConfirmation); }
    SceneObject& dialog() { return object("Canvas/ConfirmationDialog"); }
    Button& button(const char* name) { return get<Button>(std::string("Canvas/ConfirmationDialog/Image/") + name); }
    std::string message() { return get<Text>("Canvas/ConfirmationDialog/Image/Text").getText(); }
    CallTarget& owner() { return get<CallTarget>("Owner"); }
};

TEST_F(Dialogs, ConfirmationRunsOnlyTheLatestQuestionsCallbacksAndBackAnswersNo) {
    int firstYes = 0, secondYes = 0, no = 0;
    dialog::showConfirmation(&dialog(), "Image/", owner(), "FIRST?", [&] { ++firstYes; }, [&] { ++no; });
    // Asked again while open: the first question's callbacks are gone.
    dialog::showConfirmation(&dialog(), "Image/", owner(), "SECOND?", [&] { ++secondYes; }, [&] { ++no; });
    EXPECT_TRUE(dialog().activeSelf());
    EXPECT_EQ(message(), "SECOND?");
    button("YesButton").click();
    EXPECT_EQ(firstYes, 0);
    EXPECT_EQ(secondYes, 1);
    EXPECT_EQ(owner().calls, (std::vector<std::string>{"ping"})) << "the bound call stays";

    // Back: the no-path runs; it does not close the dialog itself, so the helper does.
    Ref<SceneObject> ref(&dialog());
    dialog::answerNo(ref, "Image/");
    EXPECT_EQ(no, 1);
    EXPECT_FALSE(dialog().activeSelf());
    EXPECT_EQ(message(), "");
    EXPECT_EQ(button("YesButton").onClick.listenerCount(), 0) << "closing drops the listeners added by code";
    EXPECT_EQ(button("NoButton").onClick.listenerCount(), 0);
}

TEST_F(Dialogs, MessageShowsAndClearsItsText) {
    dialog::showMessage(&dialog(), "Image/", "NOT ENOUGH COINS");
    EXPECT_TRUE(dialog().activeSelf());
    EXPECT_EQ(message(), "NOT ENOUGH COINS");
    dialog::closeMessage(&dialog(), "Image/");
    EXPECT_FALSE(dialog().activeSelf());
    EXPECT_EQ(message(), "");
    dialog::showMessage(nullptr, "", "ignored");  // a scene without the dialog shows nothing
}

}  // namespace cs::test
