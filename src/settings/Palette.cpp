#include "settings/Palette.h"

#include <cmath>

#include "core/prefs/PreferenceStore.h"
#include "flow/PrefKeys.h"

namespace cs {

namespace {

struct CueColours {
    Color text;  // on the dashboard's dark panels
    Color fill;  // a plate or a light
};

constexpr Color hex(unsigned rgb) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f};
}

// The game's own colours, as they were before the palette could be switched: green for ahead and
// open, a light red for behind, gold for locked, a red plate for the wrong way, red brake lights.
// Green against red and green against gold are the pairs that red-green colour-blind players (about
// one man in twelve) cannot tell apart.
// The light red of behind was #FF8073 until it was found to read at only 3.3:1 on a panel over a
// white sky; it is a paler red now.
const CueColours kStandard[] = {
    {hex(0x6BE36B), hex(0x14803F)},                 // Ahead
    {hex(0xFFB3A8), hex(0xC73A31)},                 // Behind
    {hex(0xFFC83D), hex(0x8C5A00)},                 // Locked
    {hex(0x6BE36B), hex(0x14803F)},                 // Open
    {hex(0xFFB3A8), Color{0.85f, 0.12f, 0.1f, 1}},  // Warning
    {hex(0xFFB3A8), Color{0.7f, 0, 0, 1}},          // Brake
};

// The colour-blind palette is built from the Okabe-Ito colours (Okabe & Ito, "Color Universal
// Design", 2008), chosen and tested to stay apart for protanopes, deuteranopes and tritanopes alike.
// Good news (ahead, open) is on the blue side, bad news and care (behind, locked, warning, brake)
// on the orange side: blue against orange is the axis every common kind of colour blindness keeps.
// The fills are the palette's own blue #0072B2, orange #E69F00 and vermillion #D55E00. The text
// colours are the palette's sky blue #56B4E9 and orange lightened 40 and 35 % towards white (same
// hue, a lighter tone) and its yellow #F0E442 as it is, because the dashboard's panels are
// translucent: only a light colour reads at 4.5:1 on them over a white sky.
const CueColours kColourBlind[] = {
    {hex(0x9AD2F2), hex(0x0072B2)},  // Ahead: sky blue
    {hex(0xEFC15A), hex(0xD55E00)},  // Behind: orange; vermillion plate
    {hex(0xEFC15A), hex(0xE69F00)},  // Locked: orange
    {hex(0x9AD2F2), hex(0x0072B2)},  // Open: sky blue
    {hex(0xF0E442), hex(0xD55E00)},  // Warning: yellow text, vermillion plate
    {hex(0xF0E442), hex(0xD55E00)},  // Brake: vermillion, which protanopes see far brighter than red
};

const CueColours& coloursOf(Cue cue, bool colourBlind) {
    return (colourBlind ? kColourBlind : kStandard)[static_cast<int>(cue)];
}

float luminance(Color c) {
    auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

constexpr std::string_view kCueNames[] = {"Ahead", "Behind", "Locked", "Open", "Warning", "Brake"};

}  // namespace

bool Palette::colourBlind() { return Prefs::getInt(prefkeys::kColourBlindPalette, 0) == 1; }

void Palette::setColourBlind(bool on) {
    const bool was = colourBlind();
    Prefs::setInt(prefkeys::kColourBlindPalette, on ? 1 : 0);
    Prefs::save();
    if (was != on) onPaletteChanged.invoke();
}

Color cueColor(Cue cue, bool colourBlind) { return coloursOf(cue, colourBlind).text; }
Color cueFill(Cue cue, bool colourBlind) { return coloursOf(cue, colourBlind).fill; }
Color cueColor(Cue cue) { return cueColor(cue, Palette::colourBlind()); }
Color cueFill(Cue cue) { return cueFill(cue, Palette::colourBlind()); }

float contrastRatio(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color inkOn(Color fill) {
    fill.a = 1;
    return contrastRatio(Color::white(), fill) >= contrastRatio(Color::black(), fill) ? Color::white() : Color::black();
}

std::optional<Cue> cueNamed(std::string_view name) {
    for (Cue c : kAllCues)
        if (kCueNames[static_cast<int>(c)] == name) return c;
    return std::nullopt;
}

std::string_view cueName(Cue cue) { return kCueNames[static_cast<int>(cue)]; }

}  // namespace cs
