#pragma once
// Textures made in code, so the game ships no image files for its surfaces: road asphalt, grass,
// concrete, sharp and motion-blurred rims, body liveries, smoke puffs, the flare glow and the
// metallic flakes of the car paint. Each is deterministic (same name, same pixels).

#include <string>
#include <string_view>

#include "core/render/Texture.h"

namespace cs::textures {

/// A shared texture by name: "white", "black", "checker", "asphalt", "grass", "concrete",
/// "rimSharp", "rimBlurred", "rimBlurredStrong", "liveryStripes", "liveryChecker", "liverySplash",
/// "smoke", "flare", "flakes", "rain", "spinBlurNone", "spinBlurSoft", "spinBlurStrong", "flame",
/// "confetti". The same texture is handed out while anyone holds it.
/// Unknown names give nullptr. Its pixels are made on its first read (see Texture::deferred).
[[nodiscard]] TexturePtr named(std::string_view name);
/// How many of named()'s textures have had their pixels made in this process.
[[nodiscard]] int madeSoFar();
/// The names named() knows, comma separated, for messages.
[[nodiscard]] std::string knownNames();

[[nodiscard]] TexturePtr asphalt(int size = 256, unsigned seed = 1);
[[nodiscard]] TexturePtr grass(int size = 256, unsigned seed = 2);
[[nodiscard]] TexturePtr concrete(int size = 256, unsigned seed = 3);
[[nodiscard]] TexturePtr checker(int size = 64, int squares = 8);
/// A five-spoke alloy rim seen face on; `blurDegrees` smears it round the axle as a spinning wheel
/// looks (0 sharp, about 20 at speed, 180 a full blur).
[[nodiscard]] TexturePtr rim(float blurDegrees, int size = 256);
/// Body liveries: white where the paint colour shows, with coloured artwork.
enum class Livery { Stripes, Checker, Splash };
[[nodiscard]] TexturePtr livery(Livery kind, int size = 256);
/// A soft white puff with ragged edges in the alpha channel.
[[nodiscard]] TexturePtr smokePuff(int size = 64);
/// A thin white streak fading towards its ends (v runs along it), for rain drawn stretched.
[[nodiscard]] TexturePtr rainStreak(int width = 16, int height = 64);
/// A radial glow with a few rays, for lens flares and light halos.
[[nodiscard]] TexturePtr flareGlow(int size = 128);
/// The veil a wheel's spinning spokes leave, for a see-through disc over the rim: `amount` 0 is
/// fully clear, below 1 soft wedges, 1 an even veil. White with the coverage in alpha.
[[nodiscard]] TexturePtr spinBlur(float amount, int spokes = 5, int size = 128);
/// A tongue of fire with a hot core (premultiplied-looking colour, for additive particles).
[[nodiscard]] TexturePtr flame(int size = 64);
/// A small paper chip, white, for confetti particles tinted by their colour.
[[nodiscard]] TexturePtr confetti(int size = 32);
/// Fine grey noise read by the car paint for its metallic sparkle (linear data).
[[nodiscard]] TexturePtr flakes(int size = 128);

}  // namespace cs::textures
