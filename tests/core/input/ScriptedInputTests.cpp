// The text form of scripted input, and its timing against the frames that play it.

#include <gtest/gtest.h>

#include <memory>

#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"

namespace cs {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class ScriptedInputTest : public ::testing::Test {
protected:
    ScriptedInputTest() { Input::reset(); }
    ~ScriptedInputTest() override { Input::reset(); }
};

TEST_F(ScriptedInputTest, TextScriptDrivesKeysTouchesAxesAndTilt) {
    std::string error;
    // Each line is a time in seconds followed by one event. A # starts a comment, on its own line
    // or after an event, quotes hold a name with a space together, and key names ignore case, as
    // "W" and "w" show.
    auto script = ScriptedInput::parse(
        "# warm-up\n"
        "0      key down W\n"
        "0.05   touch down 0 1170 540   # finger 0\n"
        "0.1    touch move 0 1200.5 500\n"
        "0.1    axis \"Mouse X\" 0.5\n"
        "0.2    tilt 0.3 0 -0.95\n"
        "0.25   key up w\n"
        "0.3    release all\n",
        error);
    ASSERT_TRUE(script) << error;
    // Eight lines give seven events because the comment line counts for none. The duration is the
    // time of the last event.
    EXPECT_EQ(script->eventCount(), 7u);
    EXPECT_FLOAT_EQ(script->duration(), 0.3f);
    // A copy is played, so the playback's progress does not touch the parsed script.
    Input::play(std::make_shared<ScriptedInput>(*script));

    Input::beginFrame(kFrame);  // t = 0
    EXPECT_TRUE(Input::getKeyDown(Key::W));
    EXPECT_EQ(Input::touchCount(), 0);
    // An event counts as due in the frame that reaches its time exactly: 0.05 s falls on the frame
    // three after the first, not on the one after that.
    for (int i = 0; i < 3; ++i) Input::beginFrame(kFrame);  // t = 3/60 = 0.05
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    for (int i = 0; i < 3; ++i) Input::beginFrame(kFrame);  // t = 0.1
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).position, Vec2(1200.5f, 500));
    for (int i = 0; i < 6; ++i) Input::beginFrame(kFrame);  // t = 0.2
    EXPECT_EQ(Input::acceleration(), Vec3(0.3f, 0, -0.95f));
    EXPECT_TRUE(Input::getKey(Key::W));
    for (int i = 0; i < 3; ++i) Input::beginFrame(kFrame);  // t = 0.25
    EXPECT_TRUE(Input::getKeyUp(Key::W));
    // "release all" ends the touch that the script never lifted, so it appears as Canceled and not
    // Ended. As the last event it also finishes the script in this same frame.
    for (int i = 0; i < 3; ++i) Input::beginFrame(kFrame);  // t = 0.3
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::scriptRunning());
}

TEST_F(ScriptedInputTest, BadLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"0 key down W\nsoon key up W\n", "line 2: expected a time"},
        {"-1 key down W\n", "line 1: expected a time"},
        {"0 key down Hyper\n", "line 1: unknown key \"Hyper\""},
        {"0 key press W\n", "line 1: expected: key down|up NAME"},
        {"\n\n0 touch down 0 10\n", "line 3: expected: touch down ID X Y"},
        {"0 touch down 99 1 2\n", "line 1: a finger id"},
        {"0 touch wiggle 0 1 2\n", "unknown touch event"},
        {"0 touch move 0 nan 2\n", "expected: touch move ID X Y"},
        {"0 axis \"Horizontal 1\n", "line 1: a quote is not closed"},
        {"0 axis Horizontal 2\n", "an axis value lies in -1..1"},
        {"0 tilt 1 2\n", "expected: tilt X Y Z"},
        {"0 jump\n", "unknown event \"jump\""},
        {"0 click\n", "line 1: expected: click NAME"},
        {"0 click Buy Button\n", "line 1: expected: click NAME"},
        {"1e40 key down W\n", "expected a time"},
        // Bytes of a binary file are shown, not sent to the terminal.
        {"0 \x1b[2J\xff\x01" "bad\n", "line 1: unknown event \"\\x1b[2J\\xff\\x01bad\" (key"},
        {"\x1b]0;x\x07 key down W\n", "got \"\\x1b]0;x\\x07\""},
        {"0 key down \"\xc3\x9f\\\"\n", "unknown key \"\\xc3\\x9f\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // One bad line refuses the whole text, even when good lines come before it as in the first
        // case, so no half script can be played.
        EXPECT_FALSE(ScriptedInput::parse(c.text, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(ScriptedInputTest, BuildersKeepTimeOrderWhateverTheOrderOfCalls) {
    ScriptedInput s;
    // The key-up is added first but is due last. The drag starts at 0.2 s, lasts 0.1 s and takes 4
    // steps: one down, four moves and one up by 0.3 s, all between the two key changes.
    s.keyUp(0.5f, Key::A).keyDown(0.1f, Key::A).drag(0.2f, 0.1f, {0, 0}, {100, 0}, 4);
    std::vector<InputEvent::Type> seen;
    // Ten seconds lies beyond the last event, so one call hands over everything, in time order.
    s.releaseDue(10.0f, [&](const InputEvent& e) { seen.push_back(e.type); });
    using T = InputEvent::Type;
    const std::vector<T> expected = {T::KeyChange, T::TouchDown, T::TouchMove, T::TouchMove, T::TouchMove,
                                     T::TouchMove, T::TouchUp, T::KeyChange};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(s.finished());
}

TEST_F(ScriptedInputTest, MissingFileOrAFolderIsRefused) {
    std::string error;
    EXPECT_FALSE(ScriptedInput::load("/nonexistent/countersteer.script", error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos);
    const std::string folder = ::testing::TempDir();
    // Cleared so that the text of the first failure cannot pass for the result of the second.
    error.clear();
    EXPECT_FALSE(ScriptedInput::load(folder, error)) << "a folder reads as an empty script";
    // On some systems a folder can be opened like a file and then yields no text, which would
    // parse as a valid script without events. Hence a folder has its own message, led by the path.
    EXPECT_EQ(error, folder + ": is a folder, not a script file");
}

}  // namespace
}  // namespace cs
