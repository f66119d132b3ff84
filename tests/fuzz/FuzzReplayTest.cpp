// Every seed and every saved finding of the fuzz targets (fuzz/<target>/corpus, fuzz/<target>/
// regressions) replayed through the same entry points the fuzzers drive, under the sanitizers of
// this build: a finding fixed once stays fixed.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& target, const char* kind) {
    std::vector<fs::path> out;
    const fs::path dir = fs::path(TS_FUZZ_DIR) / target / kind;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) out.push_back(e.path());
    return out;
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzReplayTest, EveryTargetHasSeedsAndADictionary) {
    for (const auto& t : fuzz::Targets()) {
        EXPECT_FALSE(InputsOf(t.name, "corpus").empty()) << t.name;
        EXPECT_TRUE(fs::is_regular_file(fs::path(TS_FUZZ_DIR) / t.name / "dict")) << t.name;
    }
    EXPECT_EQ(fuzz::Find("no such target"), nullptr);
}

TEST(FuzzReplayTest, SeedsAndSavedFindingsRunCleanly) {
    for (const auto& t : fuzz::Targets())
        for (const char* kind : {"corpus", "regressions"})
            for (const auto& input : InputsOf(t.name, kind)) {
                SCOPED_TRACE(input.string());
                const std::string bytes = Bytes(input);
                t.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            }
}

// Inputs nested as deep as 256 KiB lets them: valid JSON, and a reader that copies such a value,
// quotes it in an error line or keeps it as text must not recurse once per level (that overflowed
// the stack).
TEST(FuzzReplayTest, DeepNestingEndsCleanlyInEveryTarget) {
    constexpr std::size_t kBytes = 256u << 10;
    const auto nest = [](std::string head, std::string tail) {
        const std::size_t depth = (kBytes - head.size() - tail.size()) / 2;
        return head + std::string(depth, '[') + std::string(depth, ']') + tail;
    };
    const std::string inputs[] = {
        nest("", ""),                                         // a list of lists
        nest(R"({"ID": 1, "Colors": [)", "]}"),               // a drink's colour
        nest(R"([{"name": )", "}])"),                         // a catalogue entry's name
        nest(R"({"k": )", "}"),                               // a remote value, a translation
        nest(R"({"play": {"EN": )", "}}"),                    // a translation
        nest(R"({"steps": [{"items": [{"model": "Cups/cup_tall", "Colors": [)", "]}]}]})"),
    };
    for (const auto& t : fuzz::Targets())
        for (const auto& input : inputs) {
            SCOPED_TRACE(std::string(t.name) + " " + input.substr(0, 40));
            t.run(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        }
}

} // namespace
