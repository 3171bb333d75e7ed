#pragma once

#include "platform/SerialDevices.h"

#include <QMainWindow>

#include <functional>

class ComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class SerialControl;
class SerialLine;
class SessionDriver;
class Timer;

/// The start-up window MOTH. It holds the controls the whole program shares:
/// the program's serial line (the serial control MSComm1, the timer Timer1 and
/// the driver that runs the exchanges with the board on both), which the
/// program's start-up hands it, and the progress bar.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(SerialLine& line);
    ~MainWindow() override;

    SerialLine& line() { return line_; }
    SerialControl& MSComm1();
    Timer& Timer1();
    /// Runs the exchanges with the board on MSComm1 and Timer1, one at a time.
    SessionDriver& Driver();
    QProgressBar& ProgressBar() { return *ProgressBar_; }
    QLineEdit& TarvixText() { return *TarvixText_; }
    ComboBox& ComSelect() { return *ComSelect_; }
    ComboBox& TarvixCombobox() { return *TarvixCombobox_; }
    QPushButton& DownloadButton() { return *DownloadButton_; }
    QPushButton& NextButton() { return *NextButton_; }

    /// The download procedure lives with the serial link; the program's
    /// start-up hands it to the window class.
    static void setDownloadProcedure(std::function<void()> procedure);

    /// Where the port list takes the system's serial devices from (the system itself unless
    /// replaced); read each time the list opens.
    void setSerialDeviceSource(SerialDeviceSource source);
    /// Items of the port list from this index on are serial devices, each holding its path as
    /// item data; before it stand "Select COM Port " and COM 1 to COM 3.
    static constexpr int kFirstDeviceItem = 4;
    /// Lists the serial devices there are now below COM 3, keeping the choice in the box.
    void refreshPortList();
    /// Makes MSComm1 stand for typed text in the port box: the text of an item, a device the
    /// system lists or the path of a device (an item picked from the list has set it already).
    /// False, with nothing changed, for typed text that names no port.
    bool takeTypedPort();
    /// The message for typed text that names no port: the one for no port chosen, and the
    /// text on a line of its own.
    QString typedPortMessage() const;

    void Form_Load();
    void ComSelect_Click();
    void DownloadButton_Click();
    void NextButton_Click();
    void Menu_exit_Click();
    void DisableButtons();
    void EnableButtons();
    bool OpenCommPort();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    /// What choosing item i of the port list does to MSComm1.
    void usePortItem(int i);
    /// Each COM n item's tip names the device it stands for; the box's names the one in use.
    void showPortDevices();

    SerialLine& line_;
    QProgressBar* ProgressBar_;
    QLabel* Picture1_;
    QLineEdit* TarvixText_;
    ComboBox* ComSelect_;
    ComboBox* TarvixCombobox_;
    SerialDeviceSource deviceSource_ = systemSerialDevices;
    QPushButton* DownloadButton_;
    QPushButton* NextButton_;
};
