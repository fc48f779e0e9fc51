#pragma once

#include "onewire/Link.h"
#include "program/Program.h"
#include "store/Records.h"
#include "store/Status.h"
#include "ui/MessageService.h"

#include "program/WindowPlacement.h"

#include <QWidget>

class QCheckBox;
class QEventLoop;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace accessmatrix {
class SleutelFrm;
}

namespace keyholders {

// The key-holder editor "Personalia ": one key holder's person data, validity and key code,
// with a new key holder, deletion, and capturing a key from the adapter. Not modal; opened
// from the access matrix, it hands back to it, and reopens it when it was closed meanwhile.
//
// A search by key (opened while the matrix's " Zoeken" is disabled) waits for the key with the
// event loop running. The window is deleted only once that wait has ended.
class PersoonFrm : public QWidget {
    Q_OBJECT
public:
    explicit PersoonFrm(program::Program& program, QWidget* parent = nullptr);
    ~PersoonFrm() override;

    // Opening. In a search the window shows itself and the wait starts from the event loop,
    // so the matrix's button handler that opened it has returned before anything waits.
    void Form_Load();

    // The buttons' and the timer's handlers, public so tests can drive them step by step.
    void Applycmd_Click();
    void Newcmd_Click();
    void wiscmd_Click();
    void romcmd_Click();
    void Timer1_Timer();
    void romFound(const onewire::ProbeResult& key); // the answer to Timer1's ROM read
    void adapterProblem(const QString& text);
    // Another site is about to become the active one: typed changes are offered for storing into
    // this window's site, then the window closes. False when storing them failed (the window stays).
    bool leaveSite();

    int currentRecord() const { return CurrentRecord; }
    bool waiting() const { return m_wait != nullptr; } // inside the search wait

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Nested;

    void searchOpening();
    void zoeken();
    void afterSearch();
    void loadRecord();
    void showStoredKey(bool goOnWithSpeed);
    void Verifieren();
    void Form_Unload();
    void endSearch();

    void startCapture();
    void stopCapture();
    bool otherWindowModal() const;
    void restartSpeed();

    bool searchMode() const;
    void enableZoek();
    accessmatrix::SleutelFrm* matrix();

    bool record_save();
    QStringList shownValues() const;
    bool hasUnsavedChanges() const;
    bool offerToSave();
    bool siteStillActive();

    store::Status readHolder(int n);
    QString holderPath() const;
    bool keyCodeAccepted(const store::SleutelRecord& stored, QString* code, bool* changed);
    ui::MessageService::Button ask(const QString& title, const QString& text,
                                   ui::MessageService::Icon icon = ui::MessageService::Icon::Stop,
                                   ui::MessageService::Button defaultButton = ui::MessageService::Button::No);
    void message(const QString& title, const QString& text, ui::MessageService::Icon icon);
    void report(const store::Status& status);

    program::Program& m_program;
    // Tall enough for Romtxt when nothing is stored.
    program::SiteBinding m_site;
    program::WindowPlacement m_placement{m_program, settings::KeyHolderWindow};
    store::SleutelRecord& SleutelBuffer;

    QLabel* m_naamlbl;
    QLineEdit* m_naamtxt;
    QLabel* m_adreslbl;
    QLineEdit* m_adrestxt;
    QLabel* m_wplbl;
    QLineEdit* m_wptxt;
    QLabel* m_tellbl;
    QLineEdit* m_teltxt;
    QLabel* m_moblbl;
    QLineEdit* m_mobtxt;
    QCheckBox* m_geldigchk;
    QLabel* m_vlgnrlbl;
    QLabel* m_noROMimg;
    QPushButton* m_wiscmd;
    QPushButton* m_Newcmd;
    QPushButton* m_Applycmd;
    QPushButton* m_romcmd;
    QLineEdit* m_Romtxt;
    QTimer* m_Timer1;

    int CurrentRecord = 0;
    int FoundRecord = 0;
    QStringList m_shownValues;        // what the boxes held when the record was loaded or stored
    store::SleutelRecord m_begunFrom; // the record as it was when the boxes were filled or stored
    QString m_warnedRom;              // the key last warned about while it stays on the adapter
    int m_missedReads = 0;            // poll steps since the last key read
    bool m_closed = false;            // Form_Unload has run
    int m_nested = 0;                 // inside the search wait or a message box
    QEventLoop* m_wait = nullptr;     // the search wait, while it runs
};

// The open key-holder editor, or nullptr.
PersoonFrm* currentEditor();
// Opens the editor as the access matrix asks for it; an editor already open is brought to the
// front (and, for "Nieuw", has its "Nieuw" button pressed) without loading again.
PersoonFrm* openKeyHolderEditor(program::Program& program, program::EditorOpening how);
// Wires program.openKeyHolderEditor to openKeyHolderEditor.
void install(program::Program& program);

} // namespace keyholders
