/*
 * Checks the model catalogue against expected values written out by hand: the list and its order,
 * each model's entry, and how a board reply, a file path and the program-wide model settings are
 * derived from it. A model name is the key throughout: a reply yields a name, the lookup turns the
 * name into an entry or null, and the entry supplies the converter kind, firmware and window. The
 * last test writes the shared globals, so it resets them before it starts.
 */
#include "base/core/Catalogue.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"

#include <gtest/gtest.h>

using Catalogue::ConverterKind;
using Catalogue::EvaluationWindow;

// The vectors are compared element by element, so a missing, extra or moved model fails. The order
// is not alphabetical: the D models stand before the B models, and E before C.
TEST(Catalogue, ListsTheFourteenModelsInTableOrder) {
    const std::vector<std::string> expected = {
        "RKT70A1", "RKT70A2", "RKT70D1", "RKT70D2", "RKT70B1", "RKT70B2", "RKT70E1",
        "RKT70E2", "RKT70C1", "RKT70C2", "RKT70C3", "RKT70F1", "RKT70F2", "RKT70F3"};
    EXPECT_EQ(Catalogue::modelList(), expected);
}

// One expected catalogue row. The text members point at string literals, which live for the whole
// program, so copies of a row stay valid while the tests run.
struct EntryCase {
    const char* name;
    ConverterKind kind;
    const char* firmware;
    EvaluationWindow window;
    bool fFamily;
};

// A parameterized test needs a fixture of its own: GoogleTest does not let it share a suite name
// with the plain tests of the Catalogue suite.
class CatalogueEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CatalogueEntry, HasKindFirmwareWindowAndFamily) {
    const EntryCase& c = GetParam();
    const Catalogue::ModelEntry* e = Catalogue::lookup(c.name);
    // Ends this case on a missing model, before the checks below dereference the pointer.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, c.name);
    // The code is what follows the five characters "RKT70": "RKT70F1" gives "F1".
    EXPECT_EQ(e->code, std::string(c.name).substr(5));
    EXPECT_EQ(e->kind, c.kind);
    EXPECT_EQ(e->firmwareFile, c.firmware);
    EXPECT_EQ(e->window, c.window);
    EXPECT_EQ(e->fFamily, c.fFamily);
}

// The rows are independent of the list test above, so a new model needs a line in both. The lambda
// uses the model name as the test name, which must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueEntry,
    ::testing::Values(EntryCase{"RKT70A1", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70A2", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70D1", ConverterKind::SigmaDelta, "\\ASM\\SD_MOTH.hex",
                                EvaluationWindow::SD_MOTH, false},
                      EntryCase{"RKT70D2", ConverterKind::SigmaDelta, "\\ASM\\SD_MOTH.hex",
                                EvaluationWindow::SD_MOTH, false},
                      EntryCase{"RKT70B1", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70B2", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70E1", ConverterKind::SigmaDelta, "\\ASM\\SD_MOTH.hex",
                                EvaluationWindow::SD_MOTH, false},
                      EntryCase{"RKT70E2", ConverterKind::SigmaDelta, "\\ASM\\SD_MOTH.hex",
                                EvaluationWindow::SD_MOTH, false},
                      EntryCase{"RKT70C1", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70C2", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70C3", ConverterKind::SAR, "\\ASM\\SAR_MOTH.hex",
                                EvaluationWindow::SAR_MOTH, false},
                      EntryCase{"RKT70F1", ConverterKind::SigmaDelta, "\\ASM\\FXX_SDmoth.hex",
                                EvaluationWindow::SD_MOTH, true},
                      EntryCase{"RKT70F2", ConverterKind::SigmaDelta, "\\ASM\\FXX_SDmoth.hex",
                                EvaluationWindow::SD_MOTH, true},
                      EntryCase{"RKT70F3", ConverterKind::SigmaDelta, "\\ASM\\FXX_SDmoth.hex",
                                EvaluationWindow::SD_MOTH, true}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// Near misses give null: blanks are not trimmed, a prefix or a longer name does not match, and
// "RKT70G1" has the right form but no entry.
TEST(Catalogue, LookupIsExactAndCaseSensitive) {
    for (const char* name : {"rkt70c2", "RKT70c2", " RKT70C2", "RKT70C2 ", "RKT70C", "RKT70", "",
                             "Tarvix Select", "RKT70C22", "RKT70G1"})
        EXPECT_EQ(Catalogue::lookup(name), nullptr) << '"' << name << '"';
}

TEST(Catalogue, NameFromReplyTakesCharactersSixAndSeven) {
    EXPECT_EQ(Catalogue::nameFromReply("XXXXXC2YYYYY21xxxxxxxxxxx"), "RKT70C2");
    // Characters 1 to 5 play no part.
    EXPECT_EQ(Catalogue::nameFromReply("RKT70C2"), "RKT70C2");
    EXPECT_EQ(Catalogue::nameFromReply("ABCDEC2"), "RKT70C2");
    const Catalogue::ModelEntry* e = Catalogue::lookup(Catalogue::nameFromReply(".....C2..."));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, "RKT70C2");
    EXPECT_EQ(Catalogue::kindText(e->kind), "SAR");
    EXPECT_EQ(e->firmwareFile, "\\ASM\\SAR_MOTH.hex");
    EXPECT_EQ(e->window, EvaluationWindow::SAR_MOTH);
    // A code the table lacks gives a name that finds nothing.
    EXPECT_EQ(Catalogue::lookup(Catalogue::nameFromReply(".....Z9...")), nullptr);
    // The code must stand exactly at characters 6 and 7: one place early,
    // "....C2..." names "RKT702." and finds nothing.
    EXPECT_EQ(Catalogue::nameFromReply("....C2..."), "RKT702.");
    EXPECT_EQ(Catalogue::lookup(Catalogue::nameFromReply("....C2...")), nullptr);
}

TEST(Catalogue, FirmwarePathKeepsTheEntryTextAndOpensWithPlatformSeparators) {
    const Catalogue::ModelEntry* e = Catalogue::lookup("RKT70F1");
    ASSERT_NE(e, nullptr);
    // The entry's text begins with its own backslash, so the folder is passed without a trailing
    // separator.
    const std::string path = Catalogue::firmwarePath("/opt/moth", *e);
    EXPECT_EQ(path, "/opt/moth\\ASM\\FXX_SDmoth.hex");
#ifndef _WIN32
    EXPECT_EQ(Catalogue::openablePath(path), "/opt/moth/ASM/FXX_SDmoth.hex");
#endif
}

TEST(Catalogue, SetCurrentModelFollowsTheFFamily) {
    global::resetAll();
    Catalogue::setCurrentModel("RKT70F2");
    EXPECT_EQ(global::ModelName, "RKT70F2");
    EXPECT_TRUE(global::FxxModel);
    // Going from an F model to a D model shows that the flag is cleared as well as set.
    Catalogue::setCurrentModel("RKT70D1");
    EXPECT_EQ(global::ModelName, "RKT70D1");
    EXPECT_FALSE(global::FxxModel);
    // A name the lookup does not find is still stored as given, with the family flag false.
    Catalogue::setCurrentModel("rkt70f2");
    EXPECT_EQ(global::ModelName, "rkt70f2");
    EXPECT_FALSE(global::FxxModel);
}
