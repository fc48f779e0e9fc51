#pragma once

#include "onewire/Link.h"
#include "store/Status.h"

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace program {
class Program;
}

namespace programming {

// The programming window "probfrm": waits for a programming key on the adapter and writes the
// reader's image from "autonoom.hex" into it, page by page. Opened modally by Sleutel_Laden.
//
// A transfer runs inside one Timer2 tick; its waits on the bus let the event loop run. Meanwhile
// "Opnieuw" and the port settings button are disabled and refused, and closing the window waits
// until the transfer has ended: the window then closes as the user asked, after a verified key
// with Prog_Ok as when it closes itself, after a failure without.
class ProgrammingWindow : public QDialog {
    Q_OBJECT
public:
    enum class State { Waiting, Refused, Transferring, Done, Failed };

    // The window writes `keyImage` (the 512 bytes built when it was asked for) into the key,
    // whatever "autonoom.hex" holds by the time the key arrives.
    ProgrammingWindow(program::Program& program, const QByteArray& keyImage, QWidget* parent = nullptr);
    // Takes the image from "autonoom.hex" as it is when the window opens.
    explicit ProgrammingWindow(program::Program& program, QWidget* parent = nullptr);
    ~ProgrammingWindow() override;

    State state() const { return m_state; }
    // Told after every transfer: whether it succeeded, else why not.
    std::function<void(bool ok, const QString& why)> transferred;
    quint32 label4Colour() const { return m_label4Colour; } // 0x00BBGGRR
    bool closePending() const { return m_closePending; }
    QString keyRomCode() const { return m_keyRomCode; } // RomCode of the key last found

    // Handlers, public so tests can drive the timers without waiting for them.
    void Timer2_Timer();
    void Timer3_Timer();
    void ladercmd_Click();
    void Command1_Click();
    void controlebtn_Click(); // "Sleutel controleren": the next key is read and checked, not written

    void done(int result) override; // every way of closing the window comes here

protected:
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void probed(const onewire::ProbeResult& probe); // the answer to Timer2's look for a key
    void transfer();
    void pageWritten(int page, bool written);
    void transferEnded(bool ok, const QString& why);
    void adapterProblem(const QString& message);
    void showFailed(const QString& why);
    void setLabel4Colour(quint32 colour);

    void showProbe(const onewire::ProbeResult& probe); // what a DOW_ProbeKey step found

    program::Program& m_program;
    QByteArray m_keyImage;
    store::Status m_imageStatus = store::Status::ok(); // why there is no image to write
    State m_state = State::Waiting;
    quint32 m_label4Colour = 0;
    bool m_closePending = false;
    QString m_keyRomCode;
    bool m_unloaded = false;
    bool m_checkNext = false;   // the next programming key is checked
    bool m_needRemoval = false; // a checked key is on the Probe: no transfer until it has left
    // While a transfer runs, a page write the link gives up on hides the progress at once.
    QMetaObject::Connection m_pageGaveUp;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QProgressBar* ProgressBar1;
    QLabel* imgNotConnected;
    QPushButton* ladercmd;
    QPushButton* Command1;
    QPushButton* controlebtn;
    QTimer* Timer2;
    QTimer* Timer3;
};

} // namespace programming
