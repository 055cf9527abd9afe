#include "TextureGenerator.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace cs::textures {

namespace {

// Integer hash → 0..1; the basis of every noise below.
float hash(int x, int y, unsigned seed) {
    // Unsigned arithmetic wraps round on overflow by definition, so large or negative coordinates
    // are fine.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly; both 0 and 1 can occur.
    return (h & 0xffffff) / static_cast<float>(0xffffff);
}

// Value noise that tiles with `period` cells, so textures repeat without seams.
float valueNoise(float x, float y, int period, unsigned seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // The second modulo step handles negative cells, where % gives a negative result: with period
    // 4, -1 becomes 3.
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    // Eases the blend so its slope is zero at cell borders, which hides the grid. A quarter of the
    // way across gives 0.156 instead of 0.25.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = hash(wrap(x0), wrap(y0), seed), b = hash(wrap(x0 + 1), wrap(y0), seed);
    const float c = hash(wrap(x0), wrap(y0 + 1), seed), d = hash(wrap(x0 + 1), wrap(y0 + 1), seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Octaves of value noise over the unit square (u, v in 0..1), 0..1.
float fbm(float u, float v, int baseCells, int octaves, unsigned seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o) {
        // The period equals the cell count of the octave, so every octave tiles over the unit
        // square and so does the sum. Each octave has its own seed, so the layers do not repeat
        // one another.
        sum += amp * valueNoise(u * cells, v * cells, cells, seed + o * 101u);
        norm += amp;
        amp *= 0.5f;
        cells *= 2;
    }
    // Dividing by the summed amplitudes keeps the result in 0..1 for any number of octaves from
    // one up.
    return sum / norm;
}

// Edges may be given in falling order for a ramp that goes down: smoothstep(1.0, 0.9, r) is 1 up
// to r = 0.9 and 0 from r = 1. They must differ, or the division is by zero.
float smoothstep(float e0, float e1, float x) {
    const float t = mathf::clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Passes the pixel centre as u and v, so a width of 4 gives u = 0.125 to 0.875 and never exactly 0
// or 1. Row 0 is the top, so v grows downwards.
TexturePtr fill(int w, int h, const std::function<Color(float u, float v, int x, int y)>& f) {
    TexturePtr t = Texture::create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) t->setPixel(x, y, f((x + 0.5f) / w, (y + 0.5f) / h, x, y));
    return t;
}

// The sharp rim: spokes, the hub and the barrel inside the tyre's sidewall, in polar coordinates
// about the centre (r = 1 at the tyre's edge).
Color rimColor(float r, float angleDeg) {
    const Color metal{0.8f, 0.81f, 0.84f, 1};
    const Color rubber{0.045f, 0.045f, 0.05f, 1};
    if (r > 0.72f) {
        // Sidewall: black rubber with a slightly lighter bulge in the middle.
        const float bulge = smoothstep(0.72f, 0.86f, r) * smoothstep(1.0f, 0.86f, r);
        return rubber * (1.0f + 0.6f * bulge);
    }
    if (r > 0.66f) return metal * 0.9f;                       // lip of the rim
    if (r > 0.62f) return Color{0.12f, 0.12f, 0.13f, 1};      // the barrel seen past the lip
    if (r < 0.12f) return r < 0.05f ? Color{0.25f, 0.25f, 0.27f, 1} : metal;  // centre cap and hub
    // Five spokes, each 26° wide at the hub tapering to 14° at the barrel.
    const float a = std::fmod(angleDeg + 360.0f, 72.0f) - 36.0f;
    // Gives 13° at r = 0.12 and 7° at r = 0.62, half of the widths named above.
    const float halfWidth = 13.0f - 6.0f * (r - 0.12f) / 0.5f;
    // Fades over 3° across the spoke's side, which avoids jagged edges.
    const float edge = smoothstep(halfWidth + 1.5f, halfWidth - 1.5f, std::fabs(a));
    const Color spoke = metal * (0.88f + 0.12f * std::cos(a * kDeg2Rad * 4));
    // Between the spokes: the dark brake disc with a red caliper near the top.
    const bool caliper = r > 0.38f && r < 0.58f && angleDeg > 50 && angleDeg < 110;
    const Color gap = caliper ? Color{0.55f, 0.04f, 0.03f, 1} : Color{0.09f, 0.09f, 0.1f, 1};
    return Color::lerp(gap, spoke, edge).withAlpha(1);
}

}  // namespace

// The noise has whole cell counts, so the texture tiles. Grey stays between about 0.16 and 0.38,
// since each term only shifts it slightly.
TexturePtr asphalt(int size, unsigned seed) {
    TexturePtr t = fill(size, size, [&](float u, float v, int x, int y) {
        // A mid-dark grey binder with soft wear, fine light aggregate and a few dark tar specks.
        const float wear = fbm(u, v, 4, 4, seed);
        const float grain = hash(x, y, seed + 7);
        const float fine = fbm(u, v, 32, 2, seed + 3);
        float g = 0.24f + 0.05f * wear + 0.035f * (fine - 0.5f) + 0.03f * (grain - 0.5f);
        // The per-pixel hash is spread evenly, so about 3% of the pixels turn light and 2% dark.
        if (grain > 0.97f) g += 0.06f;
        if (grain < 0.02f) g -= 0.05f;
        return Color{g, g * 1.005f, g * 1.02f, 1};
    });
    t->name = "asphalt";
    return t;
}

// One factor k scales all three channels, so the noise changes brightness and leaves the hue
// alone. It ranges from 0.675 to 1.175.
TexturePtr grass(int size, unsigned seed) {
    TexturePtr t = fill(size, size, [&](float u, float v, int x, int y) {
        const float n = fbm(u, v, 6, 5, seed);
        const float blade = hash(x, y, seed + 3);
        const float k = 0.75f + 0.35f * n + 0.15f * (blade - 0.5f);
        return Color{0.20f * k, 0.36f * k, 0.12f * k, 1};
    });
    t->name = "grass";
    return t;
}

TexturePtr concrete(int size, unsigned seed) {
    TexturePtr t = fill(size, size, [&](float u, float v, int x, int y) {
        const float n = fbm(u, v, 4, 5, seed);
        float g = 0.52f + 0.14f * n + 0.04f * (hash(x, y, seed) - 0.5f);
        // Expansion joints at the edges of each slab.
        const float joint = std::min({u, v, 1 - u, 1 - v});
        // Each edge darkens its own strip, so two tiles side by side form one joint of double
        // width. At 256 pixels a strip is two pixels wide.
        if (joint < 0.006f) g *= 0.6f;
        return Color{g, g, g * 0.98f, 1};
    });
    t->name = "concrete";
    return t;
}

TexturePtr checker(int size, int squares) {
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        // With 8 squares, u = 0.3 and v = 0.6 fall in cells 2 and 4, whose even sum gives the
        // light colour. An even count is needed for the pattern to repeat without a seam.
        const bool odd = (static_cast<int>(u * squares) + static_cast<int>(v * squares)) % 2 == 1;
        return odd ? Color{0.15f, 0.15f, 0.15f, 1} : Color{0.9f, 0.9f, 0.9f, 1};
    });
    t->name = "checker";
    return t;
}

// Averages copies of the sharp rim turned through blurDegrees, centred on its resting angle. Zero
// or less gives the sharp rim from a single sample.
TexturePtr rim(float blurDegrees, int size) {
    // One sample per 2° of blur, so 24° takes 12. The minimum of 3 keeps a small blur from showing
    // as a double image.
    const int samples = blurDegrees <= 0.0f ? 1 : std::max(3, static_cast<int>(blurDegrees / 2.0f));
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        const float dx = u * 2 - 1, dy = v * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (r > 1.0f) return Color{0.05f, 0.05f, 0.06f, 1};
        const float angle = std::atan2(dy, dx) * kRad2Deg;
        Color sum{0, 0, 0, 0};
        for (int i = 0; i < samples; ++i) {
            // For 24° the offsets run from -12° to +12°. The single-sample case is split off
            // because samples - 1 would be zero.
            const float off = samples == 1 ? 0.0f : (i / float(samples - 1) - 0.5f) * blurDegrees;
            sum = sum + rimColor(r, angle + off);
        }
        // Alpha is set outright, so the rim is opaque whatever the sum held.
        return (sum * (1.0f / samples)).withAlpha(1);
    });
    t->wrap = TextureWrap::Clamp;
    t->name = blurDegrees <= 0 ? "rimSharp" : "rimBlurred";
    return t;
}

// Makes a see-through grey veil to lay over a rim. The amount moves it from separate wedges at low
// values to an even cover at 1, and zero or less leaves it fully transparent.
TexturePtr spinBlur(float amount, int spokes, int size) {
    const int n = std::max(spokes, 1);
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        const float dx = u * 2 - 1, dy = v * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        if (amount <= 0.0f || r > 0.98f) return Color{1, 1, 1, 0};
        // Spokes smeared round the axle: at a little blur they still show as soft wedges, at a
        // strong blur they melt into an even veil, darker than the rim (the gaps between the
        // spokes are averaged in) with faint rings where the spoke edges ran.
        const float angle = std::atan2(dy, dx);
        // A whole number of waves fits round the circle, so there is no seam where atan2 jumps
        // from 180° to -180°.
        const float wedge = 0.5f + 0.5f * std::cos(angle * static_cast<float>(n));
        const float spread = mathf::clamp01(amount);
        // At amount 0.45 the cover is 0.79 on a wedge and 0.57 between wedges; at 1 it is 0.9
        // everywhere.
        const float cover = mathf::lerp(0.3f + 0.4f * wedge * wedge, 0.9f, spread);
        const float rings = 0.94f + 0.06f * std::cos(r * 60.0f);
        // Fades out at the outer edge and towards the hub, which stays uncovered inside r = 0.12.
        const float edge = smoothstep(0.98f, 0.9f, r) * smoothstep(0.12f, 0.26f, r);
        const float shade = mathf::lerp(0.8f, 0.55f, spread) * (0.85f + 0.15f * (0.5f - 0.5f * dy));  // lit from above
        return Color{shade, shade, shade, mathf::clamp01(cover * rings * edge)};
    });
    t->wrap = TextureWrap::Clamp;
    t->name = amount <= 0 ? "spinBlurNone" : (amount < 1 ? "spinBlurSoft" : "spinBlurStrong");
    return t;
}

TexturePtr flame(int size) {
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        // A tongue of fire seen side on: hot white core, orange body, ragged blue-violet fringe.
        const float dx = u * 2 - 1, dy = v * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float n = fbm(u, v, 4, 3, 23);
        // Noise shifts the radius by up to 0.225 either way before the falloff, which makes the
        // outline ragged.
        const float body = smoothstep(1.0f, 0.15f, r + (n - 0.5f) * 0.45f);
        const float core = std::exp(-r * r * 9.0f);
        const Color c{1.0f, 0.35f + 0.6f * core, 0.08f + 0.7f * core * core, 1};
        // Scales colour as well as alpha, so the flame darkens as it thins out.
        return Color{c.r * body, c.g * body, c.b * body, body};
    });
    t->wrap = TextureWrap::Clamp;
    t->name = "flame";
    return t;
}

TexturePtr confetti(int size) {
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        // A paper chip with a soft edge and a fold line; the particles colour it.
        const float a = smoothstep(0.98f, 0.82f, std::fabs(u * 2 - 1)) * smoothstep(0.98f, 0.7f, std::fabs(v * 2 - 1));
        // One half is slightly darker, so the chip looks creased along its middle.
        const float fold = 0.85f + 0.15f * (u > 0.5f ? 1.0f : 0.0f);
        return Color{fold, fold, fold, a};
    });
    t->wrap = TextureWrap::Clamp;
    t->name = "confetti";
    return t;
}

// White areas leave the car's own colour as it is, because the paint shader multiplies the texture
// by _Color.
TexturePtr livery(Livery kind, int size) {
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        const Color white = Color::white();
        switch (kind) {
            case Livery::Stripes: {
                // Twin racing stripes along the car (v runs along its length).
                const float d = std::fabs(u - 0.5f);
                // Distance from the centre line mirrors the pattern, so each band appears on both
                // sides, with a thin white gap before the narrow outer line.
                if (d > 0.05f && d < 0.11f) return Color{0.08f, 0.08f, 0.1f, 1};
                if (d > 0.12f && d < 0.135f) return Color{0.9f, 0.75f, 0.1f, 1};
                return white;
            }
            case Livery::Checker: {
                // A chequered band across the middle of the body.
                if (v > 0.42f && v < 0.58f) {
                    // The v term reduces to (v - 0.42) * 25, four rows over the band. At u = 0.3
                    // and v = 0.49 the cells are 4 and 1, an odd sum, so the square is dark.
                    const bool odd = (static_cast<int>(u * 16) + static_cast<int>((v - 0.42f) * 32 / 0.16f * 0.125f)) % 2;
                    return odd ? Color{0.05f, 0.05f, 0.05f, 1} : white;
                }
                return white;
            }
            case Livery::Splash: {
                const float n = fbm(u, v, 3, 4, 77);
                // The orange threshold lies above the black one, so black is left as an outline
                // round each orange patch.
                if (n > 0.62f) return Color{0.95f, 0.3f, 0.05f, 1};
                if (n > 0.57f) return Color{0.1f, 0.1f, 0.1f, 1};
                return white;
            }
        }
        return white;
    });
    t->name = kind == Livery::Stripes ? "liveryStripes" : kind == Livery::Checker ? "liveryChecker" : "liverySplash";
    return t;
}

TexturePtr smokePuff(int size) {
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        const float dx = u * 2 - 1, dy = v * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float n = fbm(u, v, 4, 4, 11);
        // Noise bends the radius so the puff is not a plain disc; squaring it below thins the rim
        // further and leaves the full centre alone.
        const float a = smoothstep(1.0f, 0.2f, r + (n - 0.5f) * 0.5f);
        const float shade = 0.85f + 0.15f * n;
        return Color{shade, shade, shade, a * a};
    });
    t->wrap = TextureWrap::Clamp;
    t->name = "smoke";
    return t;
}

TexturePtr rainStreak(int width, int height) {
    TexturePtr t = fill(width, height, [&](float u, float v, int, int) {
        // Bright in a thin core across u, fading towards both ends along v, a little more at the tail.
        const float across = std::exp(-std::pow((u * 2 - 1) * 2.2f, 2.0f));
        // Rises over the first 35% of v and falls over the last 20%.
        const float along = smoothstep(0.0f, 0.35f, v) * smoothstep(1.0f, 0.8f, v);
        const float a = across * along;
        return Color{1, 1, 1, a};
    });
    t->wrap = TextureWrap::Clamp;
    t->name = "rain";
    return t;
}

TexturePtr flareGlow(int size) {
    TexturePtr t = fill(size, size, [&](float u, float v, int, int) {
        const float dx = u * 2 - 1, dy = v * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        const float angle = std::atan2(dy, dx);
        const float core = std::exp(-r * r * 40.0f);
        const float halo = std::exp(-r * 3.5f) * 0.5f;
        // The absolute cosine of three times the angle peaks six times round the circle, and the
        // power of 40 narrows the peaks to thin rays.
        const float rays = std::pow(std::fabs(std::cos(angle * 3.0f)), 40.0f) * std::exp(-r * 2.5f) * 0.5f;
        const float ring = std::exp(-std::pow((r - 0.75f) * 18.0f, 2.0f)) * 0.08f;
        // The last factor reaches zero at r = 1, so the square border of the sprite never shows.
        const float i = mathf::clamp01((core + halo + rays + ring) * smoothstep(1.0f, 0.9f, r));
        return Color{i, i, i, i};
    });
    t->wrap = TextureWrap::Clamp;
    t->srgb = false;
    t->name = "flare";
    return t;
}

TexturePtr flakes(int size) {
    TexturePtr t = fill(size, size, [&](float, float, int x, int y) {
        // Three seeds give independent channels, which the paint shader maps from 0..1 to -1..1 as
        // a random tilt.
        const float a = hash(x, y, 5), b = hash(x, y, 6), c = hash(x, y, 8);
        return Color{a, b, c, 1};
    });
    // These are directions rather than colours, so they must be read as stored, without sRGB
    // decoding.
    t->srgb = false;
    t->name = "flakes";
    return t;
}

namespace {

std::atomic<int> g_made{0};

struct Generator {
    const char* name;
    TexturePtr (*make)();
};

// Lambdas wrap the makers because a function pointer cannot carry their default arguments. rim()
// gives every blurred rim the same name, so the strong one is renamed to match its entry.
const Generator kGenerators[] = {
    {"white", [] { auto t = Texture::create(4, 4, Color::white()); t->name = "white"; return t; }},
    {"black", [] { auto t = Texture::create(4, 4, Color::black()); t->name = "black"; return t; }},
    {"checker", [] { return checker(); }},
    {"asphalt", [] { return asphalt(); }},
    {"grass", [] { return grass(); }},
    {"concrete", [] { return concrete(); }},
    {"rimSharp", [] { return rim(0.0f); }},
    {"rimBlurred", [] { auto t = rim(24.0f); t->name = "rimBlurred"; return t; }},
    {"rimBlurredStrong", [] { auto t = rim(72.0f); t->name = "rimBlurredStrong"; return t; }},
    {"liveryStripes", [] { return livery(Livery::Stripes); }},
    {"liveryChecker", [] { return livery(Livery::Checker); }},
    {"liverySplash", [] { return livery(Livery::Splash); }},
    {"smoke", [] { return smokePuff(); }},
    {"flare", [] { return flareGlow(); }},
    {"flakes", [] { return flakes(); }},
    {"rain", [] { return rainStreak(); }},
    {"spinBlurNone", [] { return spinBlur(0.0f); }},
    {"spinBlurSoft", [] { return spinBlur(0.45f); }},
    {"spinBlurStrong", [] { return spinBlur(1.0f); }},
    {"flame", [] { return flame(); }},
    {"confetti", [] { return confetti(); }},
};

}  // namespace

TexturePtr named(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<Texture>, std::less<>> cache;
    std::lock_guard lock(mutex);
    if (auto it = cache.find(name); it != cache.end())
        if (TexturePtr t = it->second.lock()) return t;
    for (const Generator& g : kGenerators)
        if (name == g.name) {
            // Made on first read: most textures a scene names are only ever drawn, and a headless
            // run draws none.
            TexturePtr t = Texture::deferred(g.name, [make = g.make] {
                g_made.fetch_add(1, std::memory_order_relaxed);
                return make();
            });
            cache[std::string(name)] = t;
            return t;
        }
    return nullptr;
}

int madeSoFar() { return g_made.load(std::memory_order_relaxed); }

// Lists the names in table order, for messages about an unknown name.
std::string knownNames() {
    std::string out;
    for (const Generator& g : kGenerators) {
        if (!out.empty()) out += ", ";
        out += g.name;
    }
    return out;
}

}  // namespace cs::textures
