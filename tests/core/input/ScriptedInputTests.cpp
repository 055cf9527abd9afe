// The text form of scripted input, and its timing against the frames that play it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/input/Input.h"
#include "core/input/ScriptedInput.h"

namespace cs {
namespace {

// Plays scripted input through the static Input state one 1/60 s frame at a time and checks what
// can be read after each frame. Scripts come from text through parse, from builder calls or from a
// file through load; parse and load test false and fill an error string when they refuse. In the
// playback tests Input::play comes before the first beginFrame, which stands at time 0, so n
// further frames reach n/60 s.
constexpr float kFrame = 1.0f / 60.0f;

class ScriptedInputTest : public ::testing::Test {
protected:
    // Input outlives each fixture, so a key, touch or script left over from one test would show up
    // in the next. Resetting on both sides also shields tests that do not use this fixture.
    ScriptedInputTest() { Input::reset(); }
    ~ScriptedInputTest() override { Input::reset(); }
};

TEST_F(ScriptedInputTest, TextScriptDrivesKeysTouchesAxesAndTilt) {
    std::string error;
    // A # starts a comment on its own line or after an event, and quotes keep the space in "Mouse
    // X" inside one name. The key is pressed as W and released as w, so key names ignore case. The
    // comment line is not an event, which leaves seven.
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
    EXPECT_EQ(script->eventCount(), 7u);
    EXPECT_FLOAT_EQ(script->duration(), 0.3f);
    // Input::play is given a shared_ptr, so the parsed script is copied into one; the local script
    // stays unplayed.
    Input::play(std::make_shared<ScriptedInput>(*script));

    Input::beginFrame(kFrame);  // t = 0
    EXPECT_TRUE(Input::getKeyDown(Key::W));
    EXPECT_EQ(Input::touchCount(), 0);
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
    for (int i = 0; i < 3; ++i) Input::beginFrame(kFrame);  // t = 0.3
    // The finger was never lifted, so release all cancels it. A cancelled touch is still listed in
    // the frame that cancels it, which is why the count is 1 here, and the same frame ends the
    // script because 0.3 is its last event.
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::scriptRunning());
}

TEST_F(ScriptedInputTest, PadLinesPlugAPadAndPressItsButtonsTriggersAndStick) {
    std::string error;
    auto script = ScriptedInput::parse(
        "0.1  pad down South\n"
        "0.1  pad down RightTrigger\n"
        "0.1  pad axis LeftX -0.4\n"
        "0.2  pad up south\n",
        error);
    ASSERT_TRUE(script) << error;
    Input::play(std::make_shared<ScriptedInput>(*script));
    // This frame is at time 0, ahead of the first pad line at 0.1, so the pad is counted while its
    // buttons are still up.
    Input::beginFrame(kFrame);
    EXPECT_EQ(Input::gamepadCount(), 1) << "the script's pad is there from the start";
    EXPECT_FALSE(Input::getPadControl(PadControl::South));
    for (int i = 0; i < 6; ++i) Input::beginFrame(kFrame);  // t = 0.1
    EXPECT_TRUE(Input::getPadControlDown(PadControl::South));
    EXPECT_TRUE(Input::getPadControl(PadControl::RightTrigger));
    EXPECT_FLOAT_EQ(Input::gamepad(0).axis(GamepadAxis::LeftX), -0.4f);
    for (int i = 0; i < 6; ++i) Input::beginFrame(kFrame);  // t = 0.2
    EXPECT_FALSE(Input::getPadControl(PadControl::South));
    // No line lifts the trigger, so it stays held after South is released at 0.2.
    EXPECT_TRUE(Input::getPadControl(PadControl::RightTrigger));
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
        {"0 pad down Turbo\n", "line 1: unknown pad button \"Turbo\""},
        {"0 pad axis LeftZ 0.5\n", "line 1: unknown pad axis \"LeftZ\""},
        {"0 pad axis LeftX 2\n", "a pad axis value lies in -1..1"},
        {"0 pad press South\n", "expected: pad down|up BUTTON, or pad axis NAME VALUE"},
        {"1e40 key down W\n", "expected a time"},
        // Bytes of a binary file are shown, not sent to the terminal.
        {"0 \x1b[2J\xff\x01" "bad\n", "line 1: unknown event \"\\x1b[2J\\xff\\x01bad\" (key"},
        {"\x1b]0;x\x07 key down W\n", "got \"\\x1b]0;x\\x07\""},
        {"0 key down \"\xc3\x9f\\\"\n", "unknown key \"\\xc3\\x9f\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ScriptedInput::parse(c.text, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(ScriptedInputTest, BuildersKeepTimeOrderWhateverTheOrderOfCalls) {
    ScriptedInput s;
    // Called out of order on purpose: the release at 0.5 comes first, then the press at 0.1, then
    // a drag from 0.2 in 4 moves. Sorted by time, the key changes enclose the drag: press, touch
    // down, four moves, touch up, release.
    s.keyUp(0.5f, Key::A).keyDown(0.1f, Key::A).drag(0.2f, 0.1f, {0, 0}, {100, 0}, 4);
    std::vector<InputEvent::Type> seen;
    // Time 10 lies past the last event, so one call hands over everything and leaves the script
    // finished.
    s.releaseDue(10.0f, [&](const InputEvent& e) { seen.push_back(e.type); });
    using T = InputEvent::Type;
    const std::vector<T> expected = {T::KeyChange, T::TouchDown, T::TouchMove, T::TouchMove, T::TouchMove,
                                     T::TouchMove, T::TouchUp, T::KeyChange};
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(s.finished());
}

// Whatever a path names, loading says what is wrong with it, at once and without reading a device
// or a pipe (/dev/zero never ends, a FIFO blocks) or a huge file into memory.
TEST_F(ScriptedInputTest, APathThatIsNotAScriptFileSaysWhatItIs) {
    // The process id keeps test processes that run at the same time out of each other's folder;
    // remove_all then clears what an earlier run with the same id may have left.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("cs-script-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = (dir / "huge.script").string();
    // resize_file needs an existing file, so an empty one is created and closed first.
    std::ofstream{huge}.close();
    std::filesystem::resize_file(huge, 8ull << 30);  // sparse: 8 GiB that take no disk
    const std::string big = (dir / "big.script").string();
    // One byte over the limit: 4 × 1,048,576 + 1 = 4194305. The content is a single # comment, so
    // the size alone is the reason to refuse it. The temporary stream closes at the end of the
    // statement, so the whole file is written before load looks at it.
    std::ofstream(big) << std::string((4u << 20) + 1, '#');
    struct Case {
        std::string path;
        std::string message;
    } const cases[] = {
        {"/nonexistent/countersteer.script", "/nonexistent/countersteer.script: cannot be opened (no such file)"},
        {(dir / "folder").string(), (dir / "folder").string() + ": is a folder, not a script file"},
        {"/dev/zero", "/dev/zero: is a device, not a regular file; an input script is read from a file"},
        {fifo, fifo + ": is a pipe, not a regular file; an input script is read from a file"},
        {huge, huge + ": is 8589934592 bytes, larger than the 4 MiB an input script may be"},
        {big, big + ": is 4194305 bytes, larger than the 4 MiB an input script may be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(ScriptedInput::load(c.path, error));
        // The whole message is compared, path included, so any change of wording in load must be
        // made here too.
        EXPECT_EQ(error, c.message);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cs
