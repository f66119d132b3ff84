#pragma once
// The parsers of outside input, each behind one entry point that takes any bytes. libFuzzer runs
// them (fuzz/FuzzMain.cpp, built with -DTS_FUZZ=ON); the normal test suite replays every seed and
// every saved finding under fuzz/<target>/ through the same entry points.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

struct FuzzTarget {
    const char* name;  // also the folder fuzz/<name>/ of its seeds, findings and dictionary
    void (*run)(const std::uint8_t* data, std::size_t size);
};

/// Every target, in a fixed order.
const std::vector<FuzzTarget>& Targets();
/// The target of that name, null when there is none.
const FuzzTarget* Find(const std::string& name);

} // namespace fuzz
