/*
 * Builds the start-up window and turns what the user picks into the program's serial port and
 * current model. The constructor lays out the controls, then selects the port list's prompt. A
 * port picked from the list reaches MSComm1 at once through usePortItem, while typed text is
 * worked out by takeTypedPort when Next is pressed. Next then records the model and opens the
 * evaluation window that its catalogue entry calls for. List positions 0 to 3 have fixed meanings
 * that several methods rely on.
 */
#include "shell/MainWindow.h"

#include "base/core/Catalogue.h"
#include "link/core/BootPackets.h"
#include "platform/ComboBox.h"
#include "platform/Design.h"
#include "platform/MessageBox.h"
#include "platform/Program.h"
#include "platform/SerialControl.h"
#include "platform/SessionDriver.h"
#include "platform/Timer.h"
#include "platform/Twips.h"
#include "shell/Help.h"
#include "shell/Logo.h"
#include "shell/TypedPort.h"
#include "shell/Windows.h"
#include "shell/core/CurrentModel.h"
#include "shell/core/Global.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

namespace {
// Created on first use and shared by the whole program, so the procedure can be set before a
// window exists.
std::function<void()>& downloadProcedure() {
    static std::function<void()> procedure;
    return procedure;
}
const QColor kBlue(0, 0, 255);
const QColor kDarkBlue(0, 0, 192);
} // namespace

MainWindow::MainWindow() {
    setWindowTitle("MOTH");
    setObjectName("MOTH");
    MSComm1_ = new SerialControl(this);
    MSComm1_->setObjectName("MSComm1");
    Timer1_ = new Timer(this);
    Timer1_->setObjectName("Timer1");
    connect(Timer1_, &Timer::fired, this, &MainWindow::Timer1_Timer);
    // After Timer1_Timer's connection, so that a session sees TimerExpired set.
    Driver_ = new SessionDriver(*MSComm1_, *Timer1_, global::TimerExpired, this);
    buildControls();
    Form_Load();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    QWidget* client = Design::clientArea(this, 9300, 4665);

    using Kind = Design::Row::Kind;
    QStringList models;
    for (const std::string& name : Catalogue::modelList())
        models << QString::fromStdString(name);
    // The names are the keys for the find calls below. ComSelect's four items must match
    // kFirstDeviceItem, and their order counts too: usePortItem takes the position as the COM
    // number, so "COM 2" has to stay at index 2.
    const Design::Row rows[] = {
        {.kind = Kind::Picture,
         .name = "Picture1",
         .left = 720,
         .top = 120,
         .width = 2775,
         .height = 975,
         .align = Qt::AlignLeft | Qt::AlignTop,
         .accessibleName = "MOTH logo"},
        {.kind = Kind::Label,
         .name = "Label7",
         .text = "Tarvix",
         .left = 3960,
         .top = 240,
         .width = 4215,
         .height = 735,
         .font = Design::font("Arial", 27.75, true),
         .colour = kBlue},
        // Code 0xD2 of the Symbol character set is the registered-trademark sign.
        {.kind = Kind::Label,
         .name = "Label9",
         .text = QString(QChar(0x00AE)),
         .left = 8160,
         .top = 120,
         .width = 375,
         .height = 495,
         .font = Design::font("Symbol", 20.25, true),
         .colour = kBlue,
         .accessibleName = "registered trademark"},
        {.kind = Kind::Label,
         .name = "Label8",
         .text = "Mixed-signal Operations Test Harness (MOTH) v6.04",
         .left = 960,
         .top = 1200,
         .width = 7095,
         .height = 975,
         .font = Design::font("Arial", 20.25, true),
         .colour = kBlue,
         .align = Qt::AlignHCenter | Qt::AlignTop},
        {.kind = Kind::ProgressBar,
         .name = "ProgressBar",
         .left = 360,
         .top = 2280,
         .width = 4935,
         .height = 375,
         .accessibleName = "Download progress",
         .hidden = true},
        {.kind = Kind::ReadOnly,
         .name = "TarvixText",
         .left = 5760,
         .top = 2160,
         .width = 3135,
         .height = 495,
         .font = Design::font("Arial", 15.75, false, true),
         .colour = kDarkBlue,
         .background = Design::kLightGrey,
         .accessibleName = "Identified chip"},
        {.kind = Kind::Button,
         .name = "DownloadButton",
         .text = "&Download",
         .left = 1200,
         .top = 2880,
         .width = 2535,
         .height = 735,
         .font = Design::font("Arial", 12, true),
         .background = Design::kLightGrey},
        {.kind = Kind::Button,
         .name = "NextButton",
         .text = "&Next",
         .left = 5400,
         .top = 2880,
         .width = 2535,
         .height = 735,
         .font = Design::font("Arial", 12, true),
         .background = Design::kLightGrey},
        {.kind = Kind::EditList,
         .name = "ComSelect",
         .left = 1200,
         .top = 3960,
         .width = 2535,
         .height = 330,
         .font = Design::font("Arial", 8.25),
         .items = {"Select COM Port ", "COM 1", "COM 2", "COM 3"},
         .accessibleName = "COM port"},
        {.kind = Kind::EditList,
         .name = "TarvixCombobox",
         .left = 5400,
         .top = 3960,
         .width = 2535,
         .height = 330,
         .font = Design::font("Arial", 8.25),
         .items = models,
         .accessibleName = "Chip model"},
    };
    const Design::Table design(client, rows);

    // The casts from find are not checked at run time, so each must fit the Kind of its row: Label
    // and Picture give a QLabel, EditList a ComboBox. A row's kind cannot change without its cast.
    Picture1_ = static_cast<QLabel*>(design.find("Picture1"));
    Picture1_->setPixmap(mothLogo());
    static_cast<QLabel*>(design.find("Label8"))->setWordWrap(true);

    ProgressBar_ = static_cast<QProgressBar*>(design.find("ProgressBar"));
    ProgressBar_->setTextVisible(false);

    TarvixText_ = static_cast<QLineEdit*>(design.find("TarvixText"));

    DownloadButton_ = static_cast<QPushButton*>(design.find("DownloadButton"));
    connect(DownloadButton_, &QPushButton::clicked, this, &MainWindow::DownloadButton_Click);

    NextButton_ = static_cast<QPushButton*>(design.find("NextButton"));
    connect(NextButton_, &QPushButton::clicked, this, &MainWindow::NextButton_Click);

    ComSelect_ = static_cast<ComboBox*>(design.find("ComSelect"));
    connect(ComSelect_, &ComboBox::Click, this, &MainWindow::ComSelect_Click);
    // The devices are listed when the list opens, so it shows those plugged in at that moment;
    // until then it holds the design's items only.
    connect(ComSelect_, &ComboBox::PopupAboutToShow, this, &MainWindow::refreshPortList);

    TarvixCombobox_ = static_cast<ComboBox*>(design.find("TarvixCombobox"));
    // A prompt, not a choice: it is plain text, and NextButton_Click would take it as a model name
    // like any other.
    TarvixCombobox_->setText("Tarvix Select");

    setTabOrder(DownloadButton_, NextButton_);
    setTabOrder(NextButton_, ComSelect_);
    setTabOrder(ComSelect_, TarvixCombobox_);
    setTabOrder(TarvixCombobox_, TarvixText_);
    DownloadButton_->setFocus();

    QMenu* Menu_file = menuBar()->addMenu("&File");
    Menu_file->setObjectName("Menu_file");
    QAction* Menu_exit = Menu_file->addAction("&Exit");
    Menu_exit->setObjectName("Menu_exit");
    connect(Menu_exit, &QAction::triggered, this, &MainWindow::Menu_exit_Click);

    // The same Help menu as the evaluation windows (the user guide and About), and Index, the
    // guide's contents, where the reset message sends the user ("Help-->Index").
    QMenu* Menu_help = menuBar()->addMenu("&Help");
    Menu_help->setObjectName("Menu_help");
    Menu_help->addAction("&Index")->setObjectName("HelpIndex");
    Menu_help->addAction("&Help")->setObjectName("HelpHelp");
    Menu_help->addAction("A&bout")->setObjectName("HelpAbout");
    Help::connectMenu(this);
}

void MainWindow::setDownloadProcedure(std::function<void()> procedure) {
    downloadProcedure() = std::move(procedure);
}

void MainWindow::setSerialDeviceSource(SerialDeviceSource source) {
    deviceSource_ = std::move(source);
}

// The state of the box is read before the items are touched, because the chosen path is item data
// and goes with its item. Typed text and an earlier chosen device are kept apart, as both can be
// there at once.
void MainWindow::refreshPortList() {
    const QList<SerialDevice> devices = deviceSource_ ? deviceSource_() : QList<SerialDevice>{};
    const bool typed = ComSelect_->ListIndex() == -1;
    const QString typedText = ComSelect_->Text();
    const int current = ComSelect_->lastSelectedIndex();
    // A device is remembered by its path because its index can change with what is plugged in.
    // Items 0 to 3 give an empty string, which skips the steps for a chosen device below.
    const QString chosen =
        current >= kFirstDeviceItem ? ComSelect_->itemData(current).toString() : QString();

    // Rebuilding the items raises no Click: the serial control keeps what was chosen.
    while (ComSelect_->count() > kFirstDeviceItem)
        ComSelect_->removeItem(kFirstDeviceItem);
    bool chosenPresent = false;
    for (const SerialDevice& d : devices) {
        ComSelect_->addItem(serialDeviceText(d), d.path);
        chosenPresent = chosenPresent || d.path == chosen;
    }
    // A chosen device that has gone (an adapter pulled out) stays chosen and listed as gone:
    // switching to another device behind the user's back could talk to the wrong board, and the
    // next opening names the missing device in its failure. Plugged in again under the same
    // path, it is listed as before and still chosen.
    if (!chosen.isEmpty() && !chosenPresent)
        ComSelect_->addItem(chosen + " - not present", chosen);
    // findData looks the path up afresh, at its new index or at the entry just added as not
    // present.
    if (!chosen.isEmpty())
        ComSelect_->showItem(ComSelect_->findData(chosen));
    // Typed text goes back last, so the box ends up with it and not with the chosen device.
    if (typed)
        ComSelect_->setText(typedText);
    showPortDevices();
}

// Called after the items or the port change, because the tips are set here once and do not follow
// by themselves. The first loop covers items 1 to 3, whose index is the COM number; the second
// reads the path kept with each device item.
void MainWindow::showPortDevices() {
    for (int n = 1; n < kFirstDeviceItem; ++n)
        ComSelect_->setItemToolTip(n, SerialControl::devicePath(n));
    for (int i = kFirstDeviceItem; i < ComSelect_->count(); ++i)
        ComSelect_->setItemToolTip(i, ComSelect_->itemData(i).toString());
    ComSelect_->setToolTip(MSComm1_->devicePathInUse());
}

bool MainWindow::takeTypedPort() {
    // Index 0 also passes here, with MSComm1 untouched, so a caller has to rule out the prompt
    // first, as NextButton_Click does.
    if (ComSelect_->ListIndex() != -1)
        return true;
    // The texts are gathered in list order so that port.item can serve as an index of the list:
    // with "com2" typed, typedPort answers item 2 and usePortItem sets COM port 2.
    QStringList items;
    for (int i = 0; i < ComSelect_->count(); ++i)
        items << ComSelect_->itemText(i);
    const TypedPort port = typedPort(ComSelect_->Text(), items,
                                     deviceSource_ ? deviceSource_() : QList<SerialDevice>{});
    switch (port.kind) {
    case TypedPort::Kind::None:
        return false;
    case TypedPort::Kind::Item:
        usePortItem(port.item);
        break;
    case TypedPort::Kind::Device:
        MSComm1_->setDevice(port.device);
        break;
    }
    showPortDevices();
    return true;
}

QString MainWindow::typedPortMessage() const {
    const QString message = QStringLiteral("Error: Please select a COM port.");
    const QString typed = ComSelect_->Text().trimmed();
    if (typed.isEmpty())
        return message;
    return message + QStringLiteral("\r\n\"%1\" is neither an item of the list nor a serial "
                                    "device of this computer.")
                         .arg(typed);
}

void MainWindow::Form_Load() {
    ComSelect_->setListIndex(0);
}

void MainWindow::ComSelect_Click() {
    usePortItem(ComSelect_->ListIndex());
    showPortDevices();
}

// Items 1 to 3 set the number and empty the device path, so that a device chosen earlier no longer
// applies. From item 4 on, the path comes from the item data. Index 0 or -1 matches neither branch
// and leaves MSComm1 with its earlier port.
void MainWindow::usePortItem(int i) {
    if (i >= 1 && i < kFirstDeviceItem) {
        MSComm1_->setCommPort(int16_t(i));
        MSComm1_->setDevice(QString());
    } else if (i >= kFirstDeviceItem) {
        MSComm1_->setDevice(ComSelect_->itemData(i).toString());
    }
}

void MainWindow::DownloadButton_Click() {
    // Calling an empty std::function would throw, so a click does nothing until a procedure is
    // set.
    if (downloadProcedure())
        downloadProcedure()();
}

void MainWindow::NextButton_Click() {
    // Hidden first, so each early return has to show the window again; on success it stays hidden
    // and the evaluation window takes over.
    hide();
    if (ComSelect_->ListIndex() == 0) {
        MessageBox::show("Error: Please select a COM port.", "Warning");
        show();
        return;
    }
    // Typed text is the port it names: the evaluation window's runs use it.
    if (!takeTypedPort()) {
        MessageBox::show(typedPortMessage(), "Warning");
        show();
        return;
    }
    const std::string name = TarvixCombobox_->Text().toStdString();
    // Set before Windows::show, because the evaluation window reads the model and may be created
    // by that call. A name without a catalogue entry is stored as well, before the missing entry
    // brings this window back.
    Catalogue::setCurrentModel(name);
    const Catalogue::ModelEntry* entry = Catalogue::lookup(name);
    if (!entry) {
        show();
        return;
    }
    // Any value other than SAR_MOTH leads to SD_MOTH, so a new EvaluationWindow value would need a
    // branch of its own.
    Windows::show(entry->window == Catalogue::EvaluationWindow::SAR_MOTH ? Windows::Id::SAR_MOTH
                                                                         : Windows::Id::SD_MOTH);
}

void MainWindow::Menu_exit_Click() {
    Program::end();
}

void MainWindow::Timer1_Timer() {
    global::TimerExpired = true;
}

void MainWindow::DisableButtons() {
    DownloadButton_->setEnabled(false);
    NextButton_->setEnabled(false);
}

void MainWindow::EnableButtons() {
    DownloadButton_->setEnabled(true);
    NextButton_->setEnabled(true);
}

// The line settings go in before the port opens. setPortOpen answers with a text that is empty on
// success; a failure's text is not passed on, only false.
bool MainWindow::OpenCommPort() {
    MSComm1_->setSettings(BootPackets::kLineSettings);
    return MSComm1_->setPortOpen(true).isEmpty();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With no other window open, the close box ends the program like Exit.
    event->ignore();
    Program::end();
}
