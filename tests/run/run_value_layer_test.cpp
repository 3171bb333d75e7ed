// The run value lies below both families: nothing in sar/ or sigmadelta/ reaches for the
// analysis, and run/ itself stands on the catalogue alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The #include lines of every source under a folder of the program, with their file.
std::vector<std::pair<fs::path, std::string>> includesUnder(const char* folder) {
    std::vector<std::pair<fs::path, std::string>> out;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(MOTH_SOURCE_DIR) / folder)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#include \"", 0) == 0)
                out.emplace_back(entry.path(), line);
    }
    return out;
}

TEST(RunValueLayer, TheFamiliesIncludeNothingOfTheAnalysis) {
    for (const char* folder : {"sar", "sigmadelta"}) {
        const auto includes = includesUnder(folder);
        // Every folder includes something of its own: the walk found the sources.
        ASSERT_FALSE(includes.empty()) << folder;
        for (const auto& [file, line] : includes)
            EXPECT_EQ(line.find("\"analysis/"), std::string::npos) << file << ": " << line;
    }
}

TEST(RunValueLayer, TheRunValueStandsOnTheCatalogueAlone) {
    const auto includes = includesUnder("run");
    ASSERT_FALSE(includes.empty());
    for (const auto& [file, line] : includes) {
        const bool own = line.find("\"run/") != std::string::npos;
        const bool catalogue = line.find("/core/Catalogue.h\"") != std::string::npos;
        EXPECT_TRUE(own || catalogue) << file << ": " << line;
    }
}

} // namespace
