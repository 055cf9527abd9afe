// WAV files in and out, and refusal of files that are not playable WAVs.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/audio/WavFile.h"

namespace cs {
namespace {

class WavFileTest : public ::testing::Test {
protected:
    // A new fixture object is built for each test, so each test writes into its own randomly named
    // folder and neither parallel runs nor leftovers from earlier runs can collide.
    WavFileTest() : dir(std::filesystem::temp_directory_path() / ("cs-wav-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(dir);
    }
    ~WavFileTest() override {
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        const auto p = dir / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is returned. Binary mode keeps newline bytes from being translated.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::filesystem::path dir;
};

TEST_F(WavFileTest, StereoClipRoundTripsAt16Bits) {
    std::vector<float> s;
    // Samples are interleaved left then right, 2000 frames in 4000 floats. The channels differ in
    // level and frequency, so swapped or merged channels would fail the comparison below.
    for (int i = 0; i < 2000; ++i) {
        s.push_back(0.8f * std::sin(i * 0.05f));
        s.push_back(-0.5f * std::cos(i * 0.03f));
    }
    auto clip = AudioClip::create("round", 2, 22050, s);
    ASSERT_TRUE(clip);
    const auto path = dir / "round.wav";
    std::string error;
    ASSERT_TRUE(writeWav(*clip, path, &error)) << error;
    auto back = readWav(path, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->name(), "round");
    EXPECT_EQ(back->channels(), 2);
    EXPECT_EQ(back->sampleRate(), 22050);
    ASSERT_EQ(back->samples().size(), s.size());
    for (size_t i = 0; i < s.size(); ++i) ASSERT_NEAR(back->samples()[i], s[i], 1.0f / 16000.0f);  // one step of 16 bits
}

TEST_F(WavFileTest, UnplayableFilesAreRefusedWithAReason) {
    auto header = [](std::uint16_t format, std::uint16_t channels, std::uint16_t bits, std::uint32_t dataBytes) {
        std::string h = "RIFF____WAVEfmt ";
        // Writes the low n bytes of v, lowest first, as WAV fields are little-endian: 44100
        // (0xAC44) becomes 44 AC 00 00.
        auto put = [&](std::uint32_t v, int n) {
            for (int i = 0; i < n; ++i) h.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        put(16, 4);
        put(format, 2);
        put(channels, 2);
        put(44100, 4);
        put(44100u * channels * bits / 8, 4);
        put(channels * bits / 8, 2);
        put(bits, 2);
        h += "data";
        put(dataBytes, 4);
        h += std::string(dataBytes, '\0');
        return h;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each case breaks one thing, so the expected reason can come from that fault alone. The last
    // one passes its length, 24, because the size field holds zero bytes and a plain C string
    // would end at the first of them.
    const Case cases[] = {
        {"text.wav", "hello, not a wave", "not a RIFF WAVE file"},
        {"surround.wav", header(1, 6, 16, 120), "6 channels"},
        {"adpcm.wav", header(2, 1, 4, 16), "unsupported encoding"},
        {"empty.wav", header(1, 1, 16, 0), "has no samples"},
        {"nofmt.wav", std::string("RIFF____WAVEdata\x04\0\0\0abcd", 24), "no format chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(readWav(write(c.name, c.bytes), error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message must also name the file, not just the reason.
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(readWav(dir / "missing.wav", error));
}

TEST(AudioClipTest, BadSampleDataIsRefusedOrCleaned) {
    std::string error;
    EXPECT_FALSE(AudioClip::create("x", 3, 44100, {0, 0, 0}, &error));
    EXPECT_NE(error.find("3 channels"), std::string::npos);
    // Three samples cannot be split into whole stereo frames.
    EXPECT_FALSE(AudioClip::create("x", 2, 44100, {0, 0, 0}, &error));
    EXPECT_FALSE(AudioClip::create("x", 1, 1000, {0}, &error));
    auto clip = AudioClip::create("x", 1, 8000, {NAN, 3.0f, -0.5f});
    ASSERT_TRUE(clip);
    // NaN becomes silence and 3.0 is clamped to 1.0, while the in-range value passes unchanged.
    EXPECT_EQ(clip->samples(), (std::vector<float>{0.0f, 1.0f, -0.5f}));
    EXPECT_FLOAT_EQ(clip->length(), 3.0f / 8000.0f);
}

}  // namespace
}  // namespace cs
