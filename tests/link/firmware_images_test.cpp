/*
 * Runs the checks a download depends on against three real firmware images. The parameterised
 * tests take each entry of the image table in turn, read its file as lines or raw bytes, and
 * examine line ends, records and tag. Where the code bytes matter, the lines go through
 * HexFile::downloadRecords and codeMemory, which lays the resulting writes out by address. A last
 * test compares the raw files with each other.
 */
#include "link/core/HexFile.h"
#include "link/core/HexLines.h"
#include "link/core/SimulatorMarks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct ImageCase {
    const char* file;
    std::string tag;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.file;
}

const ImageCase kImages[] = {
    {"SAR_MOTH.hex", "MOTH SAR FIRMWARE"},
    {"SD_MOTH.hex", "MOTH SD FIRMWARE"},
    {"FXX_SDmoth.hex", "MOTH FXX FIRMWARE"},
};

// MOTH_BIN_DIR has to be a string literal, since it is joined to "/ASM/" at compile time.
std::string imagePath(const char* file) {
    return std::string(MOTH_BIN_DIR "/ASM/") + file;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The code bytes as the download would leave them in the chip, by address.
std::vector<std::uint8_t> codeMemory(const HexFile::HexDownload& download) {
    std::vector<std::uint8_t> memory;
    for (const auto& line : download.lines) {
        // A line without a value could not be sent, so it adds nothing here.
        if (!line)
            continue;
        for (const HexFile::HexRecord& write : *line) {
            const std::size_t end = write.address + write.data.size();
            // Memory grows only as far as the highest write, and gaps read FF: 16 bytes at 0010
            // make the size 32, with 0000 to 000F left at FF.
            if (memory.size() < end)
                memory.resize(end, 0xFF);
            std::copy(write.data.begin(), write.data.end(), memory.begin() + write.address);
        }
    }
    return memory;
}

class FirmwareImage : public testing::TestWithParam<ImageCase> {};

TEST_P(FirmwareImage, PassesTheCheckAndFitsTheCodeSpace) {
    const auto lines = HexLines::readLines(imagePath(GetParam().file));
    ASSERT_TRUE(lines.has_value()) << imagePath(GetParam().file);
    EXPECT_EQ(HexFile::CheckHexFile(*lines, 8192), std::nullopt);
    ASSERT_FALSE(lines->empty());
    EXPECT_EQ(lines->back(), ":00000001FF");

    const auto download = HexFile::downloadRecords(*lines);
    // The last line is counted but not handled, so three lines give a lineCount of 3 and two
    // entries.
    EXPECT_EQ(download.lineCount - 1, static_cast<int>(download.lines.size()));
    for (const auto& line : download.lines) {
        ASSERT_TRUE(line.has_value());
        if (line->empty())
            continue; // the end record
        ASSERT_EQ(line->size(), 1u);
        EXPECT_EQ(line->front().data.size(), 16u) << "record at " << line->front().address;
        EXPECT_LE(line->front().address + line->front().data.size(), 8192u);
    }
    const auto memory = codeMemory(download);
    EXPECT_GE(memory.size(), 2048u);
    // Reset vector: LJMP into the image.
    ASSERT_GE(memory.size(), 3u);
    EXPECT_EQ(memory[0], 0x02);
    // LJMP carries its target high byte first: 02 01 00 jumps to 1 * 256 + 0 = 256, which must lie
    // inside the image.
    EXPECT_LT(memory[1] * 256u + memory[2], memory.size());
}

TEST_P(FirmwareImage, HasCrLfLineEnds) {
    const std::string text = readAll(imagePath(GetParam().file));
    ASSERT_FALSE(text.empty());
    // Eleven characters of end record plus CR and LF make 13.
    EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at offset " << i;
}

TEST_P(FirmwareImage, CarriesOnlyItsOwnTag) {
    const auto lines = HexLines::readLines(imagePath(GetParam().file));
    ASSERT_TRUE(lines.has_value());
    const auto memory = codeMemory(HexFile::downloadRecords(*lines));
    const std::string code(memory.begin(), memory.end());
    // At code address 0040, followed by a 00 byte.
    EXPECT_EQ(code.find(GetParam().tag), 0x40u);
    // A tag of 17 characters at 0040 puts this byte at 0051.
    EXPECT_EQ(code.at(0x40 + GetParam().tag.size()), '\0');
    for (const ImageCase& other : kImages) {
        if (other.tag != GetParam().tag) {
            EXPECT_EQ(code.find(other.tag), std::string::npos) << other.tag;
        }
    }
    // The download tells it by its tag as the simulator's image.
    EXPECT_EQ(SimulatorMarks::tagIn(memory), GetParam().tag);
}

INSTANTIATE_TEST_SUITE_P(Images, FirmwareImage, testing::ValuesIn(kImages), [](const auto& info) {
    std::string name = info.param.file;
    // GoogleTest names allow no dot, so SAR_MOTH.hex becomes SAR_MOTH.
    return name.substr(0, name.find('.'));
});

TEST(FirmwareImages, AreDistinct) {
    std::map<std::string, const char*> seen;
    for (const ImageCase& image : kImages) {
        const std::string text = readAll(imagePath(image.file));
        // The whole text is the key, so emplace fails on a repeated one; two unreadable files,
        // both read as empty, would fail too.
        EXPECT_TRUE(seen.emplace(text, image.file).second) << image.file;
    }
}

} // namespace
