// The main window's port box as the user types into it: the port named is the one Download,
// Next and the evaluation windows open, and text that names no port opens nothing.
#include "platform/ComboBox.h"
#include "platform/SerialControl.h"
#include "sar/SarWindow.h"
#include "shell/DownloadButton.h"
#include "shell/MainWindow.h"
#include "shell/Windows.h"
#include "support/BoardSim.h"
#include "support/MessageRecorder.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrint.h"
#include "support/SarRunWait.h"
#include "support/UserPick.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

const QByteArray kIdentify("\x21\x5A\x00\xA6", 4);

// Two boards: the last port picked from the list leads to one, the text typed to the other.
class PortBox : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        moth().setSerialDeviceSource([this] { return devices; });
        moth().show();
    }
    MainWindow& moth() { return Windows::MOTH(); }

    // The board behind COM 3, picked from the list before the user types over the choice.
    void pickComThree(BoardSim& board) {
        ASSERT_TRUE(board.ok());
        board.attachAsCom(3);
        userPick(moth().ComSelect(), 3);
    }
    void type(const QString& text) {
        moth().ComSelect().setText(text);
        ASSERT_EQ(moth().ComSelect().ListIndex(), -1);
    }
    void download() {
        moth().DownloadButton_Click();
        EXPECT_TRUE(waitUntil([] { return !DownloadProcedure::running(); }, 10000));
    }
    QStringList messages() const {
        QStringList m;
        for (const auto& s : MessageRecorder::shown())
            m << s.title + ": " + s.text;
        return m;
    }

public:
    // The cases below make their texts in the test's folder and its list of devices.
    QTemporaryDir dir;
    QList<SerialDevice> devices;
};

struct NamingCase {
    const char* name;
    // The text that names the board, made from its device path and the test's folder.
    std::function<QString(const QString& device, PortBox& test)> text;
};

void PrintTo(const NamingCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedPortNames : public PortBox, public ::testing::WithParamInterface<NamingCase> {};

// The board typed is the one identified; the one picked before hears nothing.
TEST_P(TypedPortNames, TheDeviceDownloadOpens) {
    BoardSim picked;
    pickComThree(picked);
    BoardSim typed({"--no-identify"});
    ASSERT_TRUE(typed.ok());
    type(GetParam().text(typed.devicePath(), *this));
    download();
    EXPECT_TRUE(waitUntil([&] { return typed.received() == kIdentify; }, 3000))
        << typed.received().toHex(' ').toStdString();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    EXPECT_TRUE(MessageRecorder::shown()[0].text.startsWith("Error: Could not RESET the device"));
    EXPECT_TRUE(picked.received().isEmpty());
    EXPECT_FALSE(moth().MSComm1().PortOpen());
    EXPECT_TRUE(moth().DownloadButton().isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedPortNames,
    ::testing::Values(NamingCase{"ItsPath", [](const QString& device, PortBox&) { return device; }},
                      NamingCase{"ALinkToIt",
                                 [](const QString& device, PortBox& t) {
                                     const QString link = t.dir.filePath("ttyBoard");
                                     EXPECT_TRUE(QFile::link(device, link));
                                     return link;
                                 }},
                      NamingCase{"ItsNameAsTheSystemListsIt",
                                 [](const QString& device, PortBox& t) {
                                     t.devices = {{device, "FT232R USB UART", "ttyBoard7"}};
                                     return QString("ttyBoard7");
                                 }},
                      NamingCase{"AnItemOfTheList",
                                 [](const QString& device, PortBox&) {
                                     qputenv("MOTH_COM2", QFile::encodeName(device));
                                     return QString("com 2");
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    QString text;
    QString secondLine; // empty: the message alone
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class TypedTextOfNoPort : public PortBox, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(TypedTextOfNoPort, GetsThePortMessageAndOpensNothing) {
    const RefusedCase& c = GetParam();
    BoardSim picked;
    pickComThree(picked);
    const QString before = moth().MSComm1().devicePathInUse();
    type(c.text);
    const QString message =
        "Warning: Error: Please select a COM port." +
        (c.secondLine.isEmpty() ? QString() : "\r\n\"" + c.text.trimmed() + "\" " + c.secondLine);

    download();
    EXPECT_EQ(messages(), QStringList{message});
    EXPECT_TRUE(moth().DownloadButton().isEnabled());

    MessageRecorder::clear();
    moth().TarvixCombobox().setText("RKT70C2");
    moth().NextButton_Click();
    EXPECT_EQ(messages(), QStringList{message});
    EXPECT_TRUE(moth().isVisible());
    EXPECT_FALSE(Windows::exists(Windows::Id::SAR_MOTH));

    EXPECT_EQ(moth().MSComm1().devicePathInUse(), before);
    EXPECT_FALSE(moth().MSComm1().PortOpen());
    EXPECT_TRUE(picked.received().isEmpty());
}

const QString kNoPort = "is neither an item of the list nor a serial device of this computer.";

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedTextOfNoPort,
    ::testing::Values(RefusedCase{"AComPortBeyondTheList", "COM 9", kNoPort},
                      RefusedCase{"AWindowsName", "COM7", kNoPort},
                      RefusedCase{"APathWhereNothingIs", "/dev/ttyUSB9", kNoPort},
                      RefusedCase{"AFileThatIsNoDevice", "/etc/passwd", kNoPort},
                      RefusedCase{"TheFirstItemTyped", "Select COM Port ", kNoPort},
                      RefusedCase{"NothingButBlanks", "  ", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Next takes the typed device for the evaluation windows: the SAR window's run goes to it.
TEST_F(PortBox, TheSarRunAfterNextUsesTheTypedDevice) {
    BoardSim picked({"--start", "firmware"});
    pickComThree(picked);
    BoardSim typed({"--start", "firmware"});
    ASSERT_TRUE(typed.ok());
    type(typed.devicePath());
    moth().TarvixCombobox().setText("RKT70C2");
    moth().NextButton_Click();
    ASSERT_TRUE(Windows::exists(Windows::Id::SAR_MOTH));
    auto& sar = dynamic_cast<SarWindow&>(Windows::get(Windows::Id::SAR_MOTH));
    sar.NumSamples().setText("100");
    sar.RunButton_Click();
    ASSERT_TRUE(waitForSarRun());
    EXPECT_TRUE(typed.events().contains("57600 block 1"))
        << typed.events().join(" | ").toStdString();
    EXPECT_TRUE(picked.received().isEmpty());
}

// The sigma-delta window tells the firmware its clock divider as it opens: on the typed device.
TEST_F(PortBox, TheSigmaDeltaWindowAfterNextUsesTheTypedDevice) {
    BoardSim picked({"--start", "firmware-sd"});
    pickComThree(picked);
    BoardSim typed({"--start", "firmware-sd"});
    ASSERT_TRUE(typed.ok());
    type(typed.devicePath());
    moth().TarvixCombobox().setText("RKT70E1");
    moth().NextButton_Click();
    ASSERT_TRUE(Windows::exists(Windows::Id::SD_MOTH));
    EXPECT_TRUE(waitUntil([&] { return typed.events().contains("57600 clock-divider 0"); }, 3000))
        << typed.events().join(" | ").toStdString();
    EXPECT_TRUE(picked.received().isEmpty());
}

// Each COM n item names the device behind it; the box names the device in use.
TEST_F(PortBox, TheItemsTipsNameTheirDevices) {
    qputenv("MOTH_COM2", "/dev/ttyUSB4");
    devices = {{"/dev/ttyACM0", "Pico", "ttyACM0"}};
    moth().ComSelect().showPopup();
    moth().ComSelect().hidePopup();
    EXPECT_EQ(moth().ComSelect().itemToolTip(0), "");
    EXPECT_EQ(moth().ComSelect().itemToolTip(1), "/dev/moth-test-no-such-device");
    EXPECT_EQ(moth().ComSelect().itemToolTip(2), "/dev/ttyUSB4");
    EXPECT_EQ(moth().ComSelect().itemToolTip(4), "/dev/ttyACM0");
    userPick(moth().ComSelect(), 2);
    EXPECT_EQ(moth().ComSelect().toolTip(), "/dev/ttyUSB4");
    type("/dev/null");
    ASSERT_TRUE(moth().takeTypedPort());
    EXPECT_EQ(moth().ComSelect().toolTip(), "/dev/null");
}

// A typed device that is there but will not open as a serial port: the message names it.
TEST_F(PortBox, ADeviceThatWillNotOpenIsNamed) {
    type("/dev/null");
    download();
    ASSERT_EQ(MessageRecorder::shown().size(), 1);
    const QStringList lines = MessageRecorder::shown()[0].text.split("\r\n");
    ASSERT_EQ(lines.size(), 2) << messages().join("\n").toStdString();
    EXPECT_EQ(lines[0], "Com Port Already Open by another host");
    EXPECT_TRUE(lines[1].startsWith("/dev/null would not open (")) << lines[1].toStdString();
}

} // namespace
