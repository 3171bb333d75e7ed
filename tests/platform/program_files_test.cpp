// Where the program finds its images and its guide: beside the executable
// first, then in the installed data folder <prefix>/share/moth.
#include "platform/ProgramFiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One folder arrangement: the flags say where ASM is made, and the expected text is relative to
// the temporary prefix.
struct Layout {
    const char* name;
    bool besideExecutable; // <prefix>/bin/ASM exists
    bool inDataFolder;     // <prefix>/share/moth/ASM exists
    const char* expected;  // "bin", "share/moth" or "" (found nowhere)
};

// GoogleTest finds this by argument-dependent lookup, so a failure prints the case's name instead
// of the struct's raw bytes.
void PrintTo(const Layout& c, std::ostream* os) {
    *os << c.name;
}

class ProgramFilesLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(ProgramFilesLayout, TheExecutablesFolderComesFirstThenTheDataFolder) {
    const Layout& c = GetParam();
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath("bin"));
    if (c.besideExecutable)
        ASSERT_TRUE(root.mkpath("bin/ASM"));
    // mkpath makes missing parents too, so share/moth itself exists only in the cases that set
    // this flag.
    if (c.inDataFolder)
        ASSERT_TRUE(root.mkpath("share/moth/ASM"));
    // A file of that name elsewhere in the prefix must not count.
    ASSERT_TRUE(root.mkpath("share/ASM"));

    const QString bin = root.filePath("bin");
    const QString found = ProgramFiles::folderHolding(bin, "ASM");
    // filePath with an empty name would give the prefix itself, so a case that expects nothing
    // gets a null string instead.
    const QString expected = *c.expected ? root.filePath(c.expected) : QString();
    // Both sides are cleaned so that a result spelled like bin/../share/moth still equals
    // share/moth.
    EXPECT_EQ(QDir::cleanPath(found), QDir::cleanPath(expected));
}

// Only the case with both folders pins the order. The names become part of the test names, so they
// must be unique, with no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Layouts, ProgramFilesLayout,
                         ::testing::Values(Layout{"BuildTree", true, false, "bin"},
                                           Layout{"Installed", false, true, "share/moth"},
                                           Layout{"BothPreferTheExecutablesFolder", true, true,
                                                  "bin"},
                                           Layout{"Neither", false, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFiles, FindsFilesInsideFoldersAsWellAsFolders) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QDir root(prefix.path());
    ASSERT_TRUE(root.mkpath("bin"));
    ASSERT_TRUE(root.mkpath("share/moth/doc"));
    QFile guide(root.filePath("share/moth/doc/guide.html"));
    ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
    guide.close();

    const QString bin = root.filePath("bin");
    // The answer is the folder the relative name starts from, share/moth, not the doc folder that
    // holds the file.
    EXPECT_EQ(QDir::cleanPath(ProgramFiles::folderHolding(bin, "doc/guide.html")),
              QDir::cleanPath(root.filePath("share/moth")));
    // The doc folder exists here, so a match on the leading folder alone would fail this check.
    EXPECT_TRUE(ProgramFiles::folderHolding(bin, "doc/other.html").isEmpty());
    EXPECT_EQ(QDir::cleanPath(ProgramFiles::installedDataFolder(bin)),
              QDir::cleanPath(root.filePath("share/moth")));
}

// The firmware images: beside the executable, then the user's data folder
// (XDG_DATA_HOME honoured, ~/.local/share without it), then the installed one.
TEST(ProgramFiles, FirmwareFoldersGoFromTheProgramToTheUserToTheInstalledOne) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    // None of these folders is created: the list holds candidates, whether or not they exist.
    const QString bin = prefix.filePath("bin");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", prefix.filePath("data").toLocal8Bit());
    // The environment is shared by the whole process. EXPECT lets a failed check run on to the
    // restoring lines below, where ASSERT would return early.
    EXPECT_EQ(ProgramFiles::firmwareFolders(bin),
              QStringList({bin, prefix.filePath("data/moth"), prefix.filePath("share/moth")}));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", prefix.filePath("home").toLocal8Bit());
    // value(1) yields an empty string when the list is too short, where indexing would be out of
    // range.
    EXPECT_EQ(ProgramFiles::firmwareFolders(bin).value(1),
              prefix.filePath("home/.local/share/moth"));
    qputenv("HOME", savedHome);
    // A null array means the variable was unset before, which differs from set but empty.
    if (savedData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

} // namespace
