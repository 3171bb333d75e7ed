// The man pages against the programs they describe: every option a program's --help prints is
// described in its page (for moth-cli, under its subcommand), and every option the page describes
// is one the program takes. A new option, or one renamed or removed, fails here until the page
// says so.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Options = std::set<QString>;

const QString kManFolder = QStringLiteral(MOTH_TESTS_DIR "/../packaging/man/");

QString readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// What `program args` prints on standard output; empty when it did not end with 0.
QString helpOf(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(MOTH_BIN_DIR "/") + program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One .SH section, or one .SS subsection of it, as a reader sees it: its text, and the tags of
// its .TP paragraphs (the line that names what the paragraph describes).
struct Section {
    QString heading;
    QString sub;
    QStringList tags;
    QString text;
};

// The words of a request line, quotes taken off ("a b" is one word).
QStringList requestWords(const QString& line) {
    QStringList words;
    QString word;
    bool quoted = false, any = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any)
                words << word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words << word;
    return words;
}

QString plainText(QString roff) {
    roff.replace(QRegularExpression(QStringLiteral(R"(\\f[BIRP])")), QString());
    roff.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    roff.replace(QStringLiteral("\\&"), QString());
    roff.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    return roff;
}

// The sections of a man page source, its font requests (.B, .BR, .BI ...) turned into the text
// they print.
std::vector<Section> sectionsOf(const QString& source) {
    std::vector<Section> sections(1);
    bool tagNext = false;
    for (const QString& line : source.split(QLatin1Char('\n'))) {
        QString text;
        if (line.startsWith(QLatin1Char('.'))) {
            const qsizetype space = line.indexOf(QLatin1Char(' '));
            const QString request = line.mid(1, space < 0 ? -1 : space - 1);
            const QStringList words = requestWords(space < 0 ? QString() : line.mid(space + 1));
            if (request == QLatin1String("SH")) {
                sections.push_back({plainText(words.join(' ')), {}, {}, {}});
                continue;
            }
            if (request == QLatin1String("SS")) {
                sections.push_back({sections.back().heading, plainText(words.join(' ')), {}, {}});
                continue;
            }
            if (request == QLatin1String("TP")) {
                tagNext = true;
                continue;
            }
            static const QRegularExpression oneFont(QStringLiteral("^[BI]$"));
            static const QRegularExpression twoFonts(QStringLiteral("^[BIR][BIR]$"));
            if (oneFont.match(request).hasMatch())
                text = words.join(' ');
            else if (twoFonts.match(request).hasMatch())
                text = words.join(QString());
            else
                continue; // .PP, .RS, .nf and the like print no text
        } else {
            text = line;
        }
        text = plainText(text);
        Section& s = sections.back();
        if (tagNext)
            s.tags << text;
        tagNext = false;
        s.text += text + QLatin1Char('\n');
    }
    return sections;
}

// The options a tag names at its start: "-p, --port DEV" names -p and --port.
Options tagOptions(const QString& tag) {
    Options found;
    for (QString word : tag.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.endsWith(QLatin1Char(',')))
            word.chop(1);
        if (!word.startsWith(QLatin1Char('-')))
            break;
        found.insert(word);
    }
    return found;
}

Options describedIn(const std::vector<Section>& sections, const QString& heading,
                    const QString& sub) {
    Options found;
    for (const Section& s : sections)
        if (s.heading == heading && (sub.isNull() || s.sub == sub))
            for (const QString& tag : s.tags)
                for (const QString& o : tagOptions(tag))
                    found.insert(o);
    return found;
}

// Every --long option named anywhere in a help text.
Options longOptionsIn(const QString& help) {
    Options found;
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])--[a-z0-9][a-z0-9-]*)"));
    for (auto it = option.globalMatch(help); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

Options minus(const Options& a, const Options& b) {
    Options left;
    for (const QString& o : a)
        if (!b.count(o))
            left.insert(o);
    return left;
}

std::string listed(const Options& options) {
    return QStringList(options.begin(), options.end()).join(' ').toStdString();
}

// Help is how a reader gets to the list; a page names it without the list naming itself.
const Options kHelp = {QStringLiteral("-h"), QStringLiteral("--help")};

struct ProgramPage {
    const char* program;
    const char* page;
};

void PrintTo(const ProgramPage& p, std::ostream* os) {
    *os << p.program;
}

class ManPageOptions : public ::testing::TestWithParam<ProgramPage> {};

TEST_P(ManPageOptions, DescribeEveryOptionOfTheHelpAndNoOther) {
    const ProgramPage& c = GetParam();
    const QString help = helpOf(c.program, {QStringLiteral("--help")});
    const Options helped = longOptionsIn(help);
    ASSERT_FALSE(helped.empty()) << c.program << " --help printed:\n" << help.toStdString();
    const QString source = readFile(kManFolder + c.page);
    ASSERT_FALSE(source.isEmpty()) << c.page;
    const Options described = describedIn(sectionsOf(source), QStringLiteral("OPTIONS"), {});

    EXPECT_EQ(listed(minus(helped, described)), "")
        << c.program << " --help prints these options, which " << c.page
        << " does not describe under OPTIONS";
    EXPECT_EQ(listed(minus(minus(described, helped), kHelp)), "")
        << c.page << " describes these options, which " << c.program << " --help does not print";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ManPageOptions,
    ::testing::Values(ProgramPage{"moth", "moth.1.in"},
                      ProgramPage{"moth-board", "moth-board.1.in"}),
    [](const auto& info) {
        return QString::fromLatin1(info.param.program).remove(QLatin1Char('-')).toStdString();
    });

// moth-cli: the subcommands its usage lists, each in the synopsis and with a subsection of
// SUBCOMMANDS that describes the options of its --help, short and long, and no other.
TEST(MothCliManPage, DescribesEverySubcommandWithItsOptions) {
    const QString usage = helpOf(QStringLiteral("moth-cli"), {QStringLiteral("--help")});
    QStringList subcommands;
    static const QRegularExpression named(QStringLiteral(R"(moth-cli ([a-z]+))"));
    for (auto it = named.globalMatch(usage); it.hasNext();)
        subcommands << it.next().captured(1);
    ASSERT_GE(subcommands.size(), 5) << usage.toStdString();

    const std::vector<Section> sections = sectionsOf(readFile(kManFolder + "moth-cli.1.in"));
    QString synopsis;
    for (const Section& s : sections)
        if (s.heading == QLatin1String("SYNOPSIS"))
            synopsis += s.text;
    // As a reader sees it: one filled paragraph.
    synopsis.replace(QLatin1Char('\n'), QLatin1Char(' '));
    ASSERT_FALSE(synopsis.isEmpty());

    static const QRegularExpression optionLine(
        QStringLiteral(R"(^\s+(?:(-[a-zA-Z0-9]), )?(--[a-z0-9][a-z0-9-]*))"),
        QRegularExpression::MultilineOption);
    for (const QString& sub : subcommands) {
        SCOPED_TRACE(sub.toStdString());
        EXPECT_TRUE(synopsis.contains(QLatin1String("moth-cli ") + sub + QLatin1Char(' ')))
            << "the synopsis of moth-cli(1) has no line for " << sub.toStdString();
        const QString help = helpOf(QStringLiteral("moth-cli"), {sub, QStringLiteral("--help")});
        Options helped;
        for (auto it = optionLine.globalMatch(help); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            for (const QString& o : {m.captured(1), m.captured(2)})
                if (!o.isEmpty())
                    helped.insert(o);
        }
        ASSERT_FALSE(helped.empty()) << "moth-cli " << sub.toStdString() << " --help printed:\n"
                                     << help.toStdString();
        helped = minus(helped, kHelp);
        const bool hasSection =
            std::any_of(sections.begin(), sections.end(), [&](const Section& s) {
                return s.heading == QLatin1String("SUBCOMMANDS") && s.sub == sub;
            });
        EXPECT_TRUE(hasSection) << "moth-cli(1) has no subsection " << sub.toStdString()
                                << " under SUBCOMMANDS";
        const Options described = describedIn(sections, QStringLiteral("SUBCOMMANDS"), sub);
        EXPECT_EQ(listed(minus(helped, described)), "")
            << "moth-cli " << sub.toStdString()
            << " --help prints these options, which moth-cli(1) does not describe under "
            << sub.toStdString();
        EXPECT_EQ(listed(minus(described, helped)), "")
            << "moth-cli(1) describes these options under " << sub.toStdString()
            << ", which its --help does not print";
    }
    // No subsection for a subcommand that is gone.
    for (const Section& s : sections) {
        if (s.heading == QLatin1String("SUBCOMMANDS") && !s.sub.isEmpty()) {
            EXPECT_TRUE(subcommands.contains(s.sub)) << s.sub.toStdString();
        }
    }
}

// The simulator's README keeps a table of its options beside the help: the same options.
TEST(MothBoardReadme, TablesTheOptionsOfTheHelp) {
    const QString readme = readFile(QStringLiteral(MOTH_TESTS_DIR "/../sim/README.md"));
    Options tabled;
    static const QRegularExpression row(QStringLiteral(R"(^\| `(--[a-z0-9][a-z0-9-]*))"),
                                        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(readme); it.hasNext();)
        tabled.insert(it.next().captured(1));
    const Options helped = longOptionsIn(helpOf(QStringLiteral("moth-board"), {"--help"}));
    ASSERT_FALSE(helped.empty());
    EXPECT_EQ(listed(minus(helped, tabled)), "")
        << "moth-board --help prints these options, which sim/README.md does not table";
    EXPECT_EQ(listed(minus(minus(tabled, helped), kHelp)), "")
        << "sim/README.md tables these options, which moth-board --help does not print";
}

} // namespace
