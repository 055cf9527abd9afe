/*
 * Builds a time-sorted list of input events, either through chained calls from code or from a text
 * script. Each builder call ends in at(), which alone inserts into the list and keeps its order.
 * load() vets and reads a file and hands its text to parse(), which splits each line into words
 * and calls the same builders, so a script line and a direct call give the same events. Errors
 * travel outwards as strings: tokenize() names the problem, parse() puts the line number in front,
 * and load() adds the path.
 */
#include "core/input/ScriptedInput.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "core/foundation/Format.h"

namespace cs {

namespace {

constexpr float kTapLength = 0.05f;            // s a scripted tap stays down
// 4u << 20 is 4194304 bytes. load() accepts a file of exactly this size and refuses one byte more.
constexpr size_t kMaxScriptBytes = 4u << 20;   // a script is typed by hand or generated: 4 MiB is plenty
// Only parse() enforces this limit; the builder methods take whatever finger id they are given.
constexpr int kMaxFingerId = 31;

// Splits a line into words; "double quoted" words may hold spaces.
bool tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        // Counting '\r' as a blank lets files with CRLF line ends parse like those with plain
        // '\n'.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        // A quote is special only as the first character of a word; inside a bare word it is kept
        // as an ordinary character. There is no escape for a quote, and a pair of quotes with
        // nothing between them yields an empty word, which is why parse() checks a click name for
        // emptiness.
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = "a quote is not closed";
                return false;
            }
            out.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        // A '#' ends a bare word even without a space before it: "tap 400 300#x" gives tap, 400
        // and 300, and the next round of the loop sees the '#' and drops the rest of the line.
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '#') ++end;
        out.emplace_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// A word of a bad line as an error message shows it: quoted and escaped, so a binary file cannot
// send escape sequences to the terminal.
std::string quotedWord(std::string_view word) { return format::quoted(word); }

bool number(const std::string& word, float& out) { return format::parseFloat(word, out); }

// Why a script file did not open, in the words of the other messages.
std::string openFailure(int e) {
    // ENOTDIR means that a part of the path used as a folder is not one, so for the reader the
    // file does not exist either.
    if (e == ENOENT || e == ENOTDIR) return "no such file";
    if (e == EACCES) return "permission denied";
    return e ? std::strerror(e) : "unknown reason";
}

}  // namespace

ScriptedInput& ScriptedInput::at(float time, InputEvent event) {
    // NaN, infinite and negative times become 0. A NaN in the list would break the ordering that
    // the binary search below depends on.
    if (!std::isfinite(time) || time < 0.0f) time = 0.0f;
    // upper_bound finds the first event strictly later than `time`, so a new event lands behind
    // those of equal time. With events at 0, 1, 1 and 2, another one at 1 goes to index 3, just
    // before the 2. holdKey() and drag() need this when a down and an up fall on the same time.
    auto pos = std::upper_bound(events_.begin(), events_.end(), time, [](float t, const Timed& e) { return t < e.time; });
    events_.insert(pos, Timed{time, std::move(event)});
    return *this;
}

ScriptedInput& ScriptedInput::keyDown(float time, Key key) { return at(time, InputEvent::keyChange(key, true)); }
ScriptedInput& ScriptedInput::keyUp(float time, Key key) { return at(time, InputEvent::keyChange(key, false)); }
ScriptedInput& ScriptedInput::holdKey(float time, Key key, float duration) {
    // Clamping a negative duration to 0 keeps the release from sorting ahead of the press. At
    // duration 0 both have the same time, and the down stays first because it is added first.
    return keyDown(time, key).keyUp(time + std::max(0.0f, duration), key);
}
ScriptedInput& ScriptedInput::touchDown(float time, int finger, Vec2 p) {
    return at(time, InputEvent::touch(InputEvent::Type::TouchDown, finger, p));
}
ScriptedInput& ScriptedInput::touchMove(float time, int finger, Vec2 p) {
    return at(time, InputEvent::touch(InputEvent::Type::TouchMove, finger, p));
}
ScriptedInput& ScriptedInput::touchUp(float time, int finger, Vec2 p) {
    return at(time, InputEvent::touch(InputEvent::Type::TouchUp, finger, p));
}
ScriptedInput& ScriptedInput::tap(float time, Vec2 p, int finger) {
    return touchDown(time, finger, p).touchUp(time + kTapLength, finger, p);
}
// Both events carry the object's name and no position is set here. They share one InputEvent: the
// first at() takes a copy, so that `down` can be flipped and the original moved into the second.
ScriptedInput& ScriptedInput::click(float time, std::string name, int finger) {
    InputEvent e;
    e.type = InputEvent::Type::NamedClick;
    e.source = finger;
    e.name = std::move(name);
    e.down = true;
    at(time, e);
    e.down = false;
    return at(time + kTapLength, std::move(e));
}
ScriptedInput& ScriptedInput::drag(float time, float duration, Vec2 from, Vec2 to, int steps, int finger) {
    // At least one step, since the loop divides by `steps`; it also means that the finger reaches
    // `to` by a move before it lifts.
    steps = std::max(1, steps);
    duration = std::max(0.0f, duration);
    touchDown(time, finger, from);
    for (int i = 1; i <= steps; ++i) {
        // `f` runs from 1/steps to exactly 1. A drag at time 1 lasting 0.5 s in 10 steps from x =
        // 0 to x = 100 moves to 10 at 1.05 s, to 20 at 1.10 s, and to 100 at 1.5 s. The touch up
        // has that same last time and follows the move because it is added after it.
        const float f = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(time + duration * f, finger, from + (to - from) * f);
    }
    return touchUp(time + duration, finger, to);
}
ScriptedInput& ScriptedInput::axis(float time, std::string name, float value) {
    return at(time, InputEvent::axisValue(std::move(name), value));
}
ScriptedInput& ScriptedInput::tilt(float time, Vec3 g) { return at(time, InputEvent::acceleration(g)); }
ScriptedInput& ScriptedInput::releaseAll(float time) {
    InputEvent e;
    e.type = InputEvent::Type::ReleaseAll;
    return at(time, e);
}

// The script's pad is there from the start, as a pad plugged in before the run would be.
void ScriptedInput::connectPad() {
    if (padConnected_) return;
    padConnected_ = true;
    InputEvent e;
    e.type = InputEvent::Type::GamepadConnected;
    e.code = 0;
    e.name = "Scripted pad";
    at(0.0f, e);
}

ScriptedInput& ScriptedInput::pad(float time, PadControl control, bool down) {
    connectPad();
    InputEvent e;
    e.code = 0;
    // Triggers are axes in the event model, not buttons, so a press is sent as a full pull of 1
    // and a release as 0. A partial pull needs padAxis().
    if (control == PadControl::LeftTrigger || control == PadControl::RightTrigger) {
        e.type = InputEvent::Type::GamepadAxisValue;
        e.axis = control == PadControl::LeftTrigger ? GamepadAxis::LeftTrigger : GamepadAxis::RightTrigger;
        e.value = down ? 1.0f : 0.0f;
    } else {
        e.type = InputEvent::Type::GamepadButtonChange;
        // The cast relies on each button in PadControl having a value one above its counterpart in
        // GamepadButton. Reordering or extending either enum must keep that offset.
        // PadControl::None has no counterpart, and parse() rejects it before calling here.
        e.button = static_cast<GamepadButton>(static_cast<int>(control) - 1);
        e.down = down;
    }
    return at(time, std::move(e));
}

ScriptedInput& ScriptedInput::padAxis(float time, GamepadAxis axis, float value) {
    connectPad();
    InputEvent e;
    e.type = InputEvent::Type::GamepadAxisValue;
    e.code = 0;
    e.axis = axis;
    e.value = value;
    return at(time, std::move(e));
}

// The list is sorted, so the last element holds the latest time. Releases count too: a script with
// just a tap at 3 s lasts 3.05 s.
float ScriptedInput::duration() const { return events_.empty() ? 0.0f : events_.back().time; }

// Stops at the first bad line and drops the events gathered so far. Lines may come in any time
// order, since at() sorts them. `error` is written only on failure, and empty text gives a valid
// script with no events.
std::optional<ScriptedInput> ScriptedInput::parse(std::string_view text, std::string& error) {
    ScriptedInput script;
    int lineNo = 0;
    size_t start = 0;
    // The `<=` lets the last line be read without a closing newline. For "a\nb" the starts are 0
    // and 2, then 4, which is past the size of 3 and ends the loop. Text that ends in a newline
    // yields one more, empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the one an editor shows.
        ++lineNo;

        std::vector<std::string> w;
        std::string problem;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return std::nullopt;
        };
        if (!tokenize(line, w, problem)) return fail(problem);
        if (w.empty()) continue;

        float t = 0;
        if (!number(w[0], t) || t < 0.0f) return fail("expected a time in seconds (0 or more), got " + quotedWord(w[0]));
        if (w.size() < 2) return fail("expected an event after the time");
        const std::string& kind = w[1];
        // Demands exactly `count` words from index `first` to the end of the line, so surplus
        // words are errors as well. The size is compared before any word is read, and `out` must
        // have room for `count` values.
        auto numbersFrom = [&](size_t first, size_t count, float* out) -> bool {
            if (w.size() != first + count) return false;
            for (size_t i = 0; i < count; ++i)
                if (!number(w[first + i], out[i])) return false;
            return true;
        };

        if (kind == "key") {
            if (w.size() != 4 || (w[2] != "down" && w[2] != "up")) return fail("expected: key down|up NAME");
            const std::optional<Key> k = keyFromName(w[3]);
            if (!k || *k == Key::None) return fail("unknown key " + quotedWord(w[3]));
            script.at(t, InputEvent::keyChange(*k, w[2] == "down"));
        } else if (kind == "touch") {
            if (w.size() < 3) return fail("expected: touch down|move|up|cancel ID X Y");
            const std::string& what = w[2];
            float v[3] = {};
            using T = InputEvent::Type;
            T type;
            if (what == "down") type = T::TouchDown;
            else if (what == "move") type = T::TouchMove;
            else if (what == "up") type = T::TouchUp;
            else if (what == "cancel") type = T::TouchCancel;
            else return fail("unknown touch event " + quotedWord(what) + " (down, move, up or cancel)");
            // A cancel takes just the finger id and leaves the position at 0, 0. "1.0 touch down 0
            // 1170 540" is six words, with three numbers from index 3.
            const bool ok = type == T::TouchCancel ? numbersFrom(3, 1, v) : numbersFrom(3, 3, v);
            if (!ok) return fail(type == T::TouchCancel ? "expected: touch cancel ID" : "expected: touch " + what + " ID X Y");
            // The id was read as a float, so 2.5 has to be refused here rather than cut to 2. The
            // range test also comes before the cast to int, which is undefined for values an int
            // cannot hold.
            if (v[0] < 0 || v[0] > kMaxFingerId || v[0] != std::floor(v[0]))
                return fail("a finger id is a whole number from 0 to " + std::to_string(kMaxFingerId));
            script.at(t, InputEvent::touch(type, static_cast<int>(v[0]), {v[1], v[2]}));
        } else if (kind == "tap") {
            float v[2] = {};
            if (!numbersFrom(2, 2, v)) return fail("expected: tap X Y");
            script.tap(t, {v[0], v[1]});
        } else if (kind == "click") {
            if (w.size() != 3 || w[2].empty()) return fail("expected: click NAME (an interface object; quote names with spaces)");
            script.click(t, w[2]);
        } else if (kind == "axis") {
            float v = 0;
            if (w.size() != 4 || !number(w[3], v)) return fail("expected: axis NAME VALUE (quote names with spaces)");
            if (v < -1.0f || v > 1.0f) return fail("an axis value lies in -1..1");
            script.axis(t, w[2], v);
        } else if (kind == "tilt") {
            float v[3] = {};
            if (!numbersFrom(2, 3, v)) return fail("expected: tilt X Y Z (g)");
            script.tilt(t, {v[0], v[1], v[2]});
        } else if (kind == "pad") {
            // The word count and the third word together pick the form: "pad down South" makes
            // four words with its time, "pad axis LeftX -0.4" makes five. A line with a word too
            // few or too many falls through to the message that shows both forms.
            if (w.size() == 4 && (w[2] == "down" || w[2] == "up")) {
                const std::optional<PadControl> c = padControlFromName(w[3]);
                if (!c || *c == PadControl::None) return fail("unknown pad button " + quotedWord(w[3]));
                script.pad(t, *c, w[2] == "down");
            } else if (w.size() == 5 && w[2] == "axis") {
                static constexpr std::pair<std::string_view, GamepadAxis> kAxes[] = {
                    {"LeftX", GamepadAxis::LeftX}, {"LeftY", GamepadAxis::LeftY}, {"RightX", GamepadAxis::RightX},
                    {"RightY", GamepadAxis::RightY}, {"LeftTrigger", GamepadAxis::LeftTrigger},
                    {"RightTrigger", GamepadAxis::RightTrigger}};
                // Names must match exactly, including upper and lower case.
                const auto* found = std::find_if(std::begin(kAxes), std::end(kAxes), [&](const auto& a) { return a.first == w[3]; });
                if (found == std::end(kAxes))
                    return fail("unknown pad axis " + quotedWord(w[3]) + " (LeftX, LeftY, RightX, RightY, LeftTrigger or RightTrigger)");
                float v = 0;
                if (!number(w[4], v) || v < -1.0f || v > 1.0f) return fail("a pad axis value lies in -1..1");
                script.padAxis(t, found->second, v);
            } else {
                return fail("expected: pad down|up BUTTON, or pad axis NAME VALUE");
            }
        } else if (kind == "release") {
            if (w.size() != 3 || w[2] != "all") return fail("expected: release all");
            script.releaseAll(t);
        } else {
            return fail("unknown event " + quotedWord(kind) + " (key, touch, tap, click, axis, tilt, pad or release)");
        }
    }
    return script;
}

std::optional<ScriptedInput> ScriptedInput::load(const std::string& path, std::string& error) {
    // What the path names is checked before it is opened: a folder opens as a stream that reads
    // nothing (a run with no input), a pipe or a device may never end (/dev/zero reads zeros for
    // ever, a FIFO blocks until someone writes), and a huge file is refused by its size, unread.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": cannot be opened (" + openFailure(errno) + ")";
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + ": is a folder, not a script file";
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        const char* what = S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISFIFO(st.st_mode)                     ? "a pipe"
                           : S_ISSOCK(st.st_mode)                     ? "a socket"
                                                                      : "something other than a file";
        error = path + ": is " + std::string(what) + ", not a regular file; an input script is read from a file";
        return std::nullopt;
    }
    const std::string limit = "larger than the " + std::to_string(kMaxScriptBytes >> 20) + " MiB an input script may be";
    // st_size is signed, so it is cast to compare it with the unsigned limit.
    if (static_cast<unsigned long long>(st.st_size) > kMaxScriptBytes) {
        error = path + ": is " + std::to_string(st.st_size) + " bytes, " + limit;
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // Opening can still fail after stat() succeeded: stat() needs no read permission on the file
    // itself, and the file may vanish in between.
    if (!in) {
        error = path + ": cannot be opened (" + openFailure(errno) + ")";
        return std::nullopt;
    }
    // The size may change between the check and the read: never more than the limit and one byte.
    std::string text;
    text.resize(kMaxScriptBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read early, which is the normal case, so the text is
    // cut to the number of bytes that actually arrived.
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = path + ": " + limit;
        return std::nullopt;
    }
    std::optional<ScriptedInput> s = parse(text, error);
    if (!s) error = path + ": " + error;
    return s;
}

}  // namespace cs
