// The bootloader's exchanges get the firmware as a checked image: none of
// their sources opens a file or reaches the HEX reader's file functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BootSources, OpenNoFile) {
    const std::filesystem::path core = std::filesystem::path(MOTH_SOURCE_DIR) / "link" / "core";
    std::vector<std::filesystem::path> sources;
    for (const auto& entry : std::filesystem::directory_iterator(core))
        if (entry.path().filename().string().rfind("Boot", 0) == 0)
            sources.push_back(entry.path());
    // BootPackets, BootSessions and BootSteps, header and source each.
    ASSERT_GE(sources.size(), 6u);
    // File access of the standard library and of the HEX reader (<cstdio>
    // alone is number formatting; its file functions are named here).
    const std::vector<std::string> forbidden = {
        "<fstream>",       "<filesystem>",         "fopen",    "ifstream",  "ofstream",
        "std::filesystem", "link/core/HexLines.h", "readFile", "readLines", "FirmwareImage::load",
    };
    for (const auto& path : sources) {
        const std::string text = contentOf(path);
        ASSERT_FALSE(text.empty()) << path;
        for (const std::string& word : forbidden)
            EXPECT_EQ(text.find(word), std::string::npos) << path.filename() << " holds " << word;
    }
}

} // namespace
