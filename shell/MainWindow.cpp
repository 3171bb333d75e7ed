#include "shell/MainWindow.h"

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
#include "shell/Windows.h"
#include "shell/core/Catalogue.h"
#include "shell/core/Global.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

namespace {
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

    Picture1_ = new QLabel(client);
    Design::place(Picture1_, "Picture1", 720, 120, 2775, 975);
    Picture1_->setPixmap(mothLogo());
    Picture1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1_->setAccessibleName("MOTH logo");

    auto* label7 = new QLabel("Tarvix", client);
    Design::place(label7, "Label7", 3960, 240, 4215, 735);
    label7->setFont(Design::font("Arial", 27.75, true));
    Design::setTextColour(label7, kBlue);

    // Code 0xD2 of the Symbol character set is the registered-trademark sign.
    auto* label9 = new QLabel(QString(QChar(0x00AE)), client);
    Design::place(label9, "Label9", 8160, 120, 375, 495);
    label9->setFont(Design::font("Symbol", 20.25, true));
    Design::setTextColour(label9, kBlue);
    label9->setAccessibleName("registered trademark");

    auto* label8 = new QLabel("Mixed-signal Operations Test Harness (MOTH) v6.04", client);
    Design::place(label8, "Label8", 960, 1200, 7095, 975);
    label8->setFont(Design::font("Arial", 20.25, true));
    label8->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label8->setWordWrap(true);
    Design::setTextColour(label8, kBlue);

    ProgressBar_ = new QProgressBar(client);
    Design::place(ProgressBar_, "ProgressBar", 360, 2280, 4935, 375);
    ProgressBar_->setTextVisible(false);
    ProgressBar_->setAccessibleName("Download progress");
    ProgressBar_->hide();

    TarvixText_ = new QLineEdit(client);
    Design::place(TarvixText_, "TarvixText", 5760, 2160, 3135, 495);
    TarvixText_->setFont(Design::font("Arial", 15.75, false, true));
    TarvixText_->setReadOnly(true);
    TarvixText_->setAccessibleName("Identified chip");
    Design::setBackground(TarvixText_, Design::kLightGrey);
    Design::setTextColour(TarvixText_, kDarkBlue);

    DownloadButton_ = new QPushButton("&Download", client);
    Design::place(DownloadButton_, "DownloadButton", 1200, 2880, 2535, 735);
    DownloadButton_->setFont(Design::font("Arial", 12, true));
    Design::setBackground(DownloadButton_, Design::kLightGrey);
    connect(DownloadButton_, &QPushButton::clicked, this, &MainWindow::DownloadButton_Click);

    NextButton_ = new QPushButton("&Next", client);
    Design::place(NextButton_, "NextButton", 5400, 2880, 2535, 735);
    NextButton_->setFont(Design::font("Arial", 12, true));
    Design::setBackground(NextButton_, Design::kLightGrey);
    connect(NextButton_, &QPushButton::clicked, this, &MainWindow::NextButton_Click);

    ComSelect_ = new ComboBox(true, client);
    Design::place(ComSelect_, "ComSelect", 1200, 3960, 2535, 330);
    ComSelect_->setFont(Design::font("Arial", 8.25));
    ComSelect_->addItems({"Select COM Port ", "COM 1", "COM 2", "COM 3"});
    ComSelect_->setAccessibleName("COM port");
    connect(ComSelect_, &ComboBox::Click, this, &MainWindow::ComSelect_Click);
    // The devices are listed when the list opens, so it shows those plugged in at that moment;
    // until then it holds the design's items only.
    connect(ComSelect_, &ComboBox::PopupAboutToShow, this, &MainWindow::refreshPortList);

    TarvixCombobox_ = new ComboBox(true, client);
    Design::place(TarvixCombobox_, "TarvixCombobox", 5400, 3960, 2535, 330);
    TarvixCombobox_->setFont(Design::font("Arial", 8.25));
    for (const std::string& name : Catalogue::modelList())
        TarvixCombobox_->addItem(QString::fromStdString(name));
    TarvixCombobox_->setText("Tarvix Select");
    TarvixCombobox_->setAccessibleName("Chip model");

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

    // The same Help menu as the evaluation windows: the user guide and About.
    QMenu* Menu_help = menuBar()->addMenu("&Help");
    Menu_help->setObjectName("Menu_help");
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

void MainWindow::refreshPortList() {
    const QList<SerialDevice> devices = deviceSource_ ? deviceSource_() : QList<SerialDevice>{};
    const bool typed = ComSelect_->ListIndex() == -1;
    const QString typedText = ComSelect_->Text();
    const int current = ComSelect_->lastSelectedIndex();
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
    if (!chosen.isEmpty())
        ComSelect_->showItem(ComSelect_->findData(chosen));
    if (typed)
        ComSelect_->setText(typedText);
}

void MainWindow::Form_Load() {
    ComSelect_->setListIndex(0);
}

void MainWindow::ComSelect_Click() {
    const int i = ComSelect_->ListIndex();
    if (i >= 1 && i <= 3) {
        MSComm1_->setCommPort(int16_t(i));
        MSComm1_->setDevice(QString());
    } else if (i >= kFirstDeviceItem) {
        MSComm1_->setDevice(ComSelect_->itemData(i).toString());
    }
}

void MainWindow::DownloadButton_Click() {
    if (downloadProcedure())
        downloadProcedure()();
}

void MainWindow::NextButton_Click() {
    hide();
    if (ComSelect_->ListIndex() == 0) {
        MessageBox::show("Error: Please select a COM port.", "Warning");
        show();
        return;
    }
    const std::string name = TarvixCombobox_->Text().toStdString();
    Catalogue::setCurrentModel(name);
    const Catalogue::ModelEntry* entry = Catalogue::lookup(name);
    if (!entry) {
        show();
        return;
    }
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

bool MainWindow::OpenCommPort() {
    MSComm1_->setSettings("9600,N,8,1");
    return MSComm1_->setPortOpen(true).isEmpty();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // With no other window open, the close box ends the program like Exit.
    event->ignore();
    Program::end();
}
