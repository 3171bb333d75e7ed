// Typed text in the port box read as the port it names.
#include "shell/TypedPort.h"
#include "support/QStringPrint.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

const QStringList kItems = {"Select COM Port ", "COM 1", "COM 2", "COM 3",
                            "/dev/ttyUSB0 - FT232R USB UART"};
// What the system lists now: one of them not yet in the list, which the list reads only as it
// opens.
const QList<SerialDevice> kDevices = {{"/dev/ttyUSB0", "FT232R USB UART", "ttyUSB0"},
                                      {"/dev/ttyACM3", "Pico", "ttyACM3"}};

struct TypedCase {
    const char* name;
    QString text;
    TypedPort::Kind kind;
    int item = -1;
    QString device = {};
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedText : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, NamesItsPort) {
    const TypedCase& c = GetParam();
    const TypedPort port = typedPort(c.text, kItems, kDevices);
    EXPECT_EQ(port.kind, c.kind);
    EXPECT_EQ(port.item, c.item);
    EXPECT_EQ(port.device, c.device);
}

using Kind = TypedPort::Kind;

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedText,
    ::testing::Values(
        TypedCase{"AnItem", "COM 2", Kind::Item, 2},
        TypedCase{"AnItemInOtherCaseWithoutItsBlank", "com2", Kind::Item, 2},
        TypedCase{"AnItemWithBlanksAround", "  COM 3 ", Kind::Item, 3},
        TypedCase{"ADeviceItemsText", "/dev/ttyUSB0 - FT232R USB UART", Kind::Item, 4},
        TypedCase{"TheFirstItemNamesNoPort", "select com port", Kind::None},
        TypedCase{"AComPortBeyondTheList", "COM 9", Kind::None},
        TypedCase{"ADeviceListedByItsPath", "/dev/ttyACM3", Kind::Device, -1, "/dev/ttyACM3"},
        TypedCase{"ADeviceListedByItsName", "ttyACM3", Kind::Device, -1, "/dev/ttyACM3"},
        TypedCase{"ADeviceListedByItsListText", "/dev/ttyACM3 - Pico", Kind::Device, -1,
                  "/dev/ttyACM3"},
        TypedCase{"ADeviceThatIsThere", "/dev/null", Kind::Device, -1, "/dev/null"},
        TypedCase{"APathWhereNothingIs", "/dev/moth-no-such-device", Kind::None},
        TypedCase{"ARelativePath", "dev/null", Kind::None},
        TypedCase{"AFileThatIsNoDevice", "/etc/passwd", Kind::None},
        TypedCase{"Blank", "   ", Kind::None}),
    [](const auto& info) { return std::string(info.param.name); });

// A link is taken as typed when it leads to a device: the serial control follows it to lock the
// device itself. A link to nothing names nothing.
TEST(TypedLink, NamesTheDeviceItLeadsTo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString toDevice = dir.filePath("ttyBoard");
    const QString toNothing = dir.filePath("ttyGone");
    ASSERT_TRUE(QFile::link("/dev/null", toDevice));
    ASSERT_TRUE(QFile::link(dir.filePath("nothing"), toNothing));
    EXPECT_EQ(typedPort(toDevice, kItems, kDevices).device, toDevice);
    EXPECT_EQ(typedPort(toNothing, kItems, kDevices).kind, Kind::None);
}

} // namespace
