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

} // namespace
