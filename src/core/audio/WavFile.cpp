/*
 * Converts between float samples and RIFF WAVE files: writeWav() saves a finished clip, readWav()
 * parses a file into one, and WavWriter streams a recording whose length is not known beforehand.
 * Both writers produce 16-bit PCM through the same header builder, while the reader also takes 8,
 * 24 and 32-bit PCM and 32-bit float. WavWriter puts down a header with a zero size in open(),
 * appends samples in write() and returns to fill in the size in close(). A failed write is
 * remembered and reported only by close().
 */
#include "core/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace cs {

namespace {

// Checked against the file's size before the buffer is allocated, so a huge file costs no memory.
constexpr std::uintmax_t kMaxWavBytes = 64u << 20;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// WAVE numbers are little-endian, so the low byte goes first whatever the machine: 0x1234 becomes
// 34 12.
void put16(std::vector<unsigned char>& out, std::uint16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}
// Byte by byte: GCC 12 at -O2 misreads a four-byte range insert as an overflow.
void putTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// The bytes are widened to unsigned before shifting; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The 44-byte header of a 16-bit PCM file holding `dataBytes` of samples.
std::vector<unsigned char> pcmHeader(int channels, int rate, std::uint32_t dataBytes) {
    std::vector<unsigned char> out;
    putTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes less 8 gives 36.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, kFormatPcm);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame. For 44100 Hz stereo these are 176400 and 4.
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    putTag(out, "data");
    put32(out, dataBytes);
    return out;
}

// What a RIFF size field can count, less the header.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

}  // namespace

bool writeWav(const AudioClip& clip, const std::filesystem::path& path, std::string* error) {
    const int channels = clip.channels();
    const int rate = clip.sampleRate();
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples().size() * 2);
    std::vector<unsigned char> out = pcmHeader(channels, rate, dataBytes);
    out.reserve(44 + dataBytes);
    for (float s : clip.samples()) {
        // Clamping first keeps the rounded value within 16 bits. The scale is symmetric, so -1.0
        // becomes -32767 and -32768 is never written. readWav() divides by 32768, so a full-scale
        // sample comes back very slightly lower.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        put16(out, static_cast<std::uint16_t>(v));
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) {
        if (error) *error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> readWav(const std::filesystem::path& path, std::string& error, std::string name) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<AudioClip> {
        error = path.string() + ": " + why;
        return nullptr;
    };
    std::error_code ec;
    // The error_code form reports a missing file through `ec` instead of throwing.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return fail("cannot be read");
    if (size > kMaxWavBytes) return fail("larger than 64 MiB");
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!f || !f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return fail("cannot be read");
    // The length test comes first, so the tag comparisons never read past a short or empty file.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");

    std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    std::uint32_t rate = 0;
    // Points into `bytes`, which must stay unchanged until the samples are decoded. Decoding waits
    // until the walk is over, so the format chunk may also come after the data.
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    // Each chunk is a tag, a size and a body; unknown ones are skipped. The condition guarantees a
    // full chunk head, so `available` below cannot go negative.
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        const std::uint32_t chunkSize = get32(chunk + 4);
        const size_t body = pos + 8;
        const size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at chunk + 24, the 8-byte head plus 16 bytes of body, so a
            // shorter chunk has to be refused.
            if (chunkSize < 16 || chunkSize > available) return fail("damaged format chunk");
            format = get16(chunk + 8);
            channels = get16(chunk + 10);
            rate = get32(chunk + 12);
            blockAlign = get16(chunk + 20);
            bits = get16(chunk + 22);
            // The extensible form keeps the real encoding in the first two bytes of its sub-format
            // field, 24 bytes into the body. A body of 40 bytes is needed to hold that field
            // whole.
            if (format == kFormatExtensible && chunkSize >= 40) format = get16(chunk + 32);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            dataSize = std::min<size_t>(chunkSize, available);  // some writers leave the size unset
        }
        // Chunks start on even offsets, so an odd size is followed by a padding byte: a 5-byte
        // body advances by 6.
        pos = body + chunkSize + (chunkSize & 1u);
        if (pos < body) break;  // size overflow
    }
    if (!format) return fail("has no format chunk");
    if (!data) return fail("has no sound data");
    if (channels != 1 && channels != 2) return fail("has " + std::to_string(channels) + " channels (1 or 2 are playable)");
    const bool pcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool flt = format == kFormatFloat && bits == 32;
    if (!pcm && !flt) return fail("uses an unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)");
    const size_t bytesPerSample = bits / 8u;
    // Samples must be tightly packed, as the decoding steps by bytesPerSample alone. 24-bit
    // stereo, for example, needs a block of 6.
    if (blockAlign != bytesPerSample * channels) return fail("damaged format chunk (block size)");

    // Rounds down to whole frames: 10 bytes of 16-bit stereo are 5 samples, of which 4 are kept.
    const size_t count = dataSize / bytesPerSample / channels * channels;
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * bytesPerSample;
        float v = 0;
        if (flt) {
            const std::uint32_t u = get32(p);
            // Copies the bit pattern, which is the defined way to view an integer's bits as a
            // float.
            std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
            // 8-bit WAVE samples are unsigned around 128: 0 becomes -1.0 and 128 becomes silence.
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<std::int16_t>(get16(p))) / 32768.0f;
        } else if (bits == 24) {
            std::int32_t s = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
            // Extends the 24-bit sign: 0xFFFFFF is 16777215, less 16777216 gives -1.
            if (s & 0x800000) s -= 0x1000000;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<std::int32_t>(get32(p))) / 2147483648.0f;
        }
        samples[i] = v;
    }
    if (name.empty()) name = path.stem().string();
    std::string why;
    auto clip = AudioClip::create(std::move(name), channels, static_cast<int>(rate), std::move(samples), &why);
    if (!clip) return fail(why);
    return clip;
}


// Finishes a recording left open, so its header still gets the right size. An error has nowhere to
// go from here; callers who need it must call close() themselves.
WavWriter::~WavWriter() {
    std::string ignored;
    if (isOpen()) close(ignored);
}

bool WavWriter::open(const std::filesystem::path& path, int channels, int sampleRate, std::string& error) {
    // A recording still in progress is completed before its path and counters are overwritten.
    if (isOpen()) close(error);
    path_ = path;
    channels_ = std::clamp(channels, 1, 2);
    rate_ = sampleRate;
    dataBytes_ = 0;
    peak_ = 0;
    clipped_ = 0;
    full_ = failed_ = false;
    file_.open(path, std::ios::binary | std::ios::trunc);
    // A placeholder with a size of zero: it reserves the 44 bytes that close() writes over.
    const std::vector<unsigned char> header = pcmHeader(channels_, rate_, 0);
    if (!file_ || !file_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()))) {
        file_.close();
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

void WavWriter::write(const float* samples, std::size_t count) {
    if (!isOpen() || failed_ || count == 0) return;
    // Keeps only whole frames, so the channels cannot swap places in a later call: 5 stereo
    // samples become 4.
    count -= count % static_cast<std::size_t>(channels_);
    // The number of samples, at two bytes each, that the 32-bit size fields can still count.
    // Anything beyond is dropped and marked in full_, and the part that fits is still written.
    std::uint64_t room = (kMaxDataBytes - dataBytes_) / 2;
    room -= room % static_cast<std::uint64_t>(channels_);
    if (count > room) {
        count = static_cast<std::size_t>(room);
        full_ = true;
    }
    std::vector<unsigned char> out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // NaN and infinities become silence; they would spoil the peak and have no defined
        // rounding.
        const float v = std::isfinite(samples[i]) ? samples[i] : 0.0f;
        // Measured before the clamp, so the peak shows how far the input went over full scale.
        peak_ = std::max(peak_, std::fabs(v));
        if (std::fabs(v) > 1.0f) ++clipped_;
        put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
    // Only bytes from a successful write are counted. After a failure, later calls return at once.
    if (!file_.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()))) failed_ = true;
    else dataBytes_ += out.size();
}

bool WavWriter::close(std::string& error) {
    if (!isOpen()) return true;
    const std::vector<unsigned char> header = pcmHeader(channels_, rate_, static_cast<std::uint32_t>(dataBytes_));
    // The header has a fixed length, so rewriting it at the start leaves the samples untouched.
    // The size fits 32 bits because write() stops at kMaxDataBytes.
    file_.seekp(0);
    // The flush pushes buffered bytes out now, so that a full disk, say, shows up in the result.
    const bool ok = !failed_ && file_.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size())) &&
                    file_.flush();
    file_.close();
    if (!ok) error = path_.string() + ": the recording could not be written in full";
    return ok;
}

double WavWriter::seconds() const {
    // Two bytes per sample: 176400 bytes of 44100 Hz stereo are 1.0 s. A rate of zero gives 0
    // instead of a division by zero.
    return rate_ > 0 ? static_cast<double>(dataBytes_) / (2.0 * channels_ * rate_) : 0.0;
}

}  // namespace cs
