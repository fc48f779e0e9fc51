#pragma once

#include "image/ImageBuilder.h"
#include "onewire/Link.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace program {
class Program;
}

namespace programming {

// "Programmeerronde": every marked reader in turn. For each it waits for a programming key (a
// key must be taken away between two readers), writes and verifies that reader's image, clears
// its mark and logs it through the site, and goes on with the next; a key that fails keeps its
// reader marked and the round goes on. The list shows every reader's state; a reader can be
// skipped, the round stopped, the list of which key went to which door saved as PDF, and any
// programming key checked against the data ("Sleutel controleren").
class RoundWindow : public QDialog {
    Q_OBJECT
public:
    enum class State { WaitingForKey, Writing, WaitingForRemoval, Checking, Finished, Stopped };
    enum class Column { Reader, Name, Code, Status, Key, Time };

    explicit RoundWindow(program::Program& program, QWidget* parent = nullptr);
    ~RoundWindow() override;

    State state() const { return m_state; }
    int current() const { return m_current; } // the row of the reader whose turn it is; -1 after the last
    // Where "Afdrukken (PDF)" saves; by default asked of the user (empty: cancelled).
    std::function<QString()> choosePdfPath;

    // Handlers, public so tests can drive the timer without waiting for it.
    void Timer_Tick();
    void overslaan_Click();
    void stoppen_Click();
    void pdf_Click();
    void controle_Click();

    void done(int result) override;

private:
    struct Row {
        image::MarkedReader reader;
        QString code;
        QString status;
        QString key;
        QDateTime when;
        bool finished = false;
    };
    void load();
    void probed(const onewire::ProbeResult& probe);
    void prepare();
    void write(const QString& serial);
    void written(bool ok, const QString& why);
    void checked(bool ok, const QByteArray& memory, const QString& why);
    void next(bool build = true); // on to the next reader still to do, its image built
    void showRow(int row);
    void showPrompt();

    program::Program& m_program;
    QList<Row> m_rows;
    State m_state = State::WaitingForKey;
    int m_current = -1;
    bool m_checkNext = false;
    bool m_closePending = false;
    bool m_gone = false; // the adapter vanished; said in the prompt until it is back
    bool m_stopped = false; // "Stoppen": a key checked afterwards does not resume the round
    QString m_keySerial;
    image::ImageBuild m_build;
    QByteArray m_image; // the current reader's, built when its turn came

    QLabel* m_prompt;
    QTableWidget* m_list;
    QProgressBar* m_bar;
    QPushButton* m_overslaan;
    QPushButton* m_stoppen;
    QPushButton* m_pdf;
    QPushButton* m_controle;
    QPushButton* m_sluiten;
    QTimer* m_timer;
};

} // namespace programming
