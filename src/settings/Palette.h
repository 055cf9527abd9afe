#pragma once
// The colours that carry a meaning: ahead and behind in a race, locked and open in the garage, the
// warning sign and the brake lights. Two palettes: the game's own, and one safe for colour-blind
// players ("ColourBlindPalette" 1 in the preference store). Everything that tells something by
// colour asks here, so the switch reaches every cue at once:
//
//     gapLabel->setColor(cueColor(lead ? Cue::Ahead : Cue::Behind));
//     Palette::onPaletteChanged.subscribe(this, &LapDelta::OnPaletteChanged);
//
// Colour is never the only cue: every place that uses one also shows a sign, a word or an icon.

#include <optional>
#include <string_view>

#include "core/foundation/Vec.h"
#include "core/scene/Event.h"

namespace cs {

enum class Cue { Ahead, Behind, Locked, Open, Warning, Brake };

inline constexpr Cue kAllCues[] = {Cue::Ahead, Cue::Behind, Cue::Locked, Cue::Open, Cue::Warning, Cue::Brake};

class Palette {
public:
    /// The colour-blind palette is chosen.
    [[nodiscard]] static bool colourBlind();
    /// Chooses the palette, stores and saves the choice, and raises onPaletteChanged if it changed.
    static void setColourBlind(bool on);

    static inline Event onPaletteChanged;
};

/// The cue as text or as a mark on the dashboard's dark panels: 4.5:1 or better over the darkest
/// road and the brightest sky. What labels, icons and the live lap delta use.
[[nodiscard]] Color cueColor(Cue cue);
/// The cue as a plate or a light (the wrong-way sign, the brake lights); put text on it in inkOn().
[[nodiscard]] Color cueFill(Cue cue);
/// Either palette, whatever is chosen (for previews and tests).
[[nodiscard]] Color cueColor(Cue cue, bool colourBlind);
[[nodiscard]] Color cueFill(Cue cue, bool colourBlind);
/// Black or white, whichever reads better on `fill` (its alpha ignored).
[[nodiscard]] Color inkOn(Color fill);
/// WCAG contrast ratio of two opaque colours, 1..21.
[[nodiscard]] float contrastRatio(Color a, Color b);

/// "Ahead", "Behind", "Locked", "Open", "Warning", "Brake"; nothing for any other name.
[[nodiscard]] std::optional<Cue> cueNamed(std::string_view name);
[[nodiscard]] std::string_view cueName(Cue cue);

}  // namespace cs
