/*
 * Formats numbers and times as text, quotes outside text for messages, and reads floats back from
 * words. The whole-number and fixed-point texts share one rounding step, so the later conversion
 * to digits only prints a value already rounded. Lap times go through whole milliseconds instead.
 * Nothing here keeps state between calls, and non-finite input yields a zero text or a failed
 * parse.
 */
#include "Format.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cs::format {
namespace {

double roundHalfAway(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // Nudge by a few ulps so that 2.675 written in decimal rounds the way it reads.
    const double scaled = v * scale;
    // 1.005 × 100 comes out just under 100.5; the nudge lifts it past the half, so it rounds to
    // 101 and gives 1.01.
    const double r = std::round(scaled + std::copysign(std::fabs(scaled) * 4e-16, scaled));
    return r / scale;
}

}  // namespace

std::string n0(double value) {
    if (!std::isfinite(value)) return "0";
    const double r = roundHalfAway(value, 0);
    const bool negative = r < 0;
    std::string digits = std::to_string(static_cast<long long>(std::fabs(r)));
    std::string out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    // The first group takes the odd digits: "12345" has lead 2, so the comma goes in before index
    // 2.
    const int lead = static_cast<int>(digits.size() % 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (static_cast<int>(i) - lead) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string f0(double value) { return fixed(value, 0); }

std::string fixed(double value, int decimals) {
    if (!std::isfinite(value)) return "0";
    if (decimals < 0) decimals = 0;
    double r = roundHalfAway(value, decimals);
    if (r == 0.0) r = 0.0;  // no "-0"
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    return buf;
}

std::string lapTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // Rounding before splitting lets the carry reach every part: 59.9996 s becomes 60000 ms and
    // reads "01:00.00".
    const auto ms = static_cast<long long>(std::llround(seconds * 1000.0));
    const long long minutes = (ms / 60000) % 60;
    const long long secs = (ms / 1000) % 60;
    const long long hundredths = (ms % 1000) / 10;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld.%02lld", minutes, secs, hundredths);
    return buf;
}

std::string quoted(std::string_view text, size_t longest) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (size_t i = 0; i < text.size() && i < longest; ++i) {
        // Unsigned, so that bytes from 0x80 up index kHex within 0..15.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    if (text.size() > longest) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool parseFloat(std::string_view word, float& out) {
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // from_chars rejects a leading plus, so it is skipped here.
    if (first != last && *first == '+') ++first;
    if (first == last) return false;
#if defined(__cpp_lib_to_chars)
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && std::isfinite(out);
#else
    // A word has no spaces for strtof to skip, so it reads what from_chars would.
    if (*first == ' ' || *first == '\t' || *first == '\n') return false;
    const std::string text(first, last);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success.
    errno = 0;
    out = std::strtof(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
#endif
}

}  // namespace cs::format
