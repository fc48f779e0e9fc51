#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace sim {
struct SimulatedLink;
}

namespace simwindow {

// "Gesimuleerde Probe": the keys of the simulated adapter, one of them held against it at a
// time, and the decoded memory of the programming key last held there.
class SimProbeWindow : public QWidget {
    Q_OBJECT
public:
    explicit SimProbeWindow(sim::SimulatedLink& sim, QWidget* parent = nullptr);

    QListWidget* sleutellst;
    QPushButton* aanbiedcmd; // hold the chosen key against the adapter
    QPushButton* wegneemcmd; // take it away
    QPushButton* nieuwcmd;   // a ROM-only key with a random serial number
    QLabel* probelbl;        // what is on the adapter
    QLabel* geheugenlbl;     // whose memory is shown
    QPlainTextEdit* geheugentxt;

    // The bus number of the key in list row `row`, and the row of a bus number.
    int keyAt(int row) const { return m_keys.value(row, -1); }
    int rowOf(int key) const { return int(m_keys.indexOf(key)); }

    void present(int key); // any other key leaves the adapter
    void takeAway();
    int addNewKey(); // returns its bus number
    // The list marks and, when no transfer is running and it changed, the memory view.
    void refresh();

private:
    int addKey(const QString& name, quint8 family, quint64 serial);
    QString itemText(int row) const;
    void showMemory();

    sim::SimulatedLink& m_sim;
    QList<int> m_keys; // bus numbers, in list order
    QStringList m_names;
    int m_memoryKey = -1; // the programming key whose memory is shown
    QByteArray m_shownMemory;
    int m_newKeys = 0;
    QTimer* m_watch;
};

// Shows the window beside `mainWindow`, and lets the programming window's modal wait keep the
// simulated adapter within reach.
SimProbeWindow* openSimProbeWindow(sim::SimulatedLink& sim, QWidget* mainWindow);

} // namespace simwindow
