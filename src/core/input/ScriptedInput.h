#pragma once
// A timeline of input events for tests and headless runs. Input::play(script) makes each
// Input::beginFrame release the events that are due, through the same queue as real events.
//
// Time is unscaled seconds since the script started playing. The frame that begins at script time t
// sees every event with time <= t (a frame that starts at 0 sees the events at 0), so with 1/60 s
// frames an event at k/60 is seen in frame k+1 (counting from 1).
//
// The text form, one event per line ('#' starts a comment; names with spaces in double quotes):
//
//     0.0   key down W
//     2.5   key up W
//     1.0   touch down 0 1170 540        # finger id, x, y in framebuffer pixels (top-left origin)
//     1.1   touch move 0 1200 540
//     1.2   touch up 0 1200 540
//     3.0   tap 400 300                  # down now, up 0.05 s later (finger 0)
//     3.5   click BuyButton              # a tap at the centre of the active interface object of
//                                        # that name (or path end, "ShopWindow/CloseButton")
//     4.0   axis "Horizontal" 1          # holds the axis like a stick until set to 0
//     5.0   tilt 0.3 0 -0.95             # device acceleration in g
//     6.0   release all                  # focus lost: every key up, touches cancelled
//     7.0   pad down South               # a game pad in slot 0 (connected by its first event):
//     7.5   pad up RightTrigger          # buttons and triggers by PadControl name
//     8.0   pad axis LeftX -0.4          # a stick or trigger axis, -1..1

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/InputEvent.h"

namespace cs {

class ScriptedInput {
public:
    /// Events may be added in any order; equal times keep the order they were added in.
    ScriptedInput& at(float time, InputEvent event);
    ScriptedInput& keyDown(float time, Key key);
    ScriptedInput& keyUp(float time, Key key);
    /// Down at `time`, up `duration` seconds later.
    ScriptedInput& holdKey(float time, Key key, float duration);
    ScriptedInput& touchDown(float time, int finger, Vec2 position);
    ScriptedInput& touchMove(float time, int finger, Vec2 position);
    ScriptedInput& touchUp(float time, int finger, Vec2 position);
    /// Down at `time` and up 0.05 s later at the same place.
    ScriptedInput& tap(float time, Vec2 position, int finger = 0);
    /// A tap at the centre of the active interface object `name` (a name or the end of a path,
    /// "LevelPanel/CloseButton"), found when the event is due; down at `time`, up 0.05 s later.
    ScriptedInput& click(float time, std::string name, int finger = 0);
    /// Down at `from`, `steps` moves spread over `duration`, up at `to`.
    ScriptedInput& drag(float time, float duration, Vec2 from, Vec2 to, int steps = 10, int finger = 0);
    ScriptedInput& axis(float time, std::string name, float value);
    ScriptedInput& tilt(float time, Vec3 accelerationInG);
    ScriptedInput& releaseAll(float time);
    /// A pad control of the scripted pad (slot 0) goes down or up; a trigger goes to 1 or 0.
    ScriptedInput& pad(float time, PadControl control, bool down);
    ScriptedInput& padAxis(float time, GamepadAxis axis, float value);

    /// Time of the last event, s.
    [[nodiscard]] float duration() const;
    [[nodiscard]] bool finished() const { return next_ >= events_.size(); }
    [[nodiscard]] size_t eventCount() const { return events_.size(); }

    /// Hands every event due at `now` (<= now) to `sink` in time order. Times only go forward.
    template <class Sink>
    void releaseDue(float now, Sink&& sink);
    /// Back to the start (nothing released yet).
    void rewind() { next_ = 0; }

    /// Reads the text form. On an error returns nothing and `error` names the line and the problem.
    [[nodiscard]] static std::optional<ScriptedInput> parse(std::string_view text, std::string& error);
    /// Reads a script file (at most 4 MiB).
    [[nodiscard]] static std::optional<ScriptedInput> load(const std::string& path, std::string& error);

private:
    struct Timed {
        float time;
        InputEvent event;
    };
    void connectPad();

    std::vector<Timed> events_;
    bool padConnected_ = false;
    size_t next_ = 0;
};

template <class Sink>
void ScriptedInput::releaseDue(float now, Sink&& sink) {
    // A little slack so that frame times summed from 1/60 s steps still meet events at k/60.
    constexpr float kSlack = 1e-4f;
    while (next_ < events_.size() && events_[next_].time <= now + kSlack) sink(events_[next_++].event);
}

}  // namespace cs
