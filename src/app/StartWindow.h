#pragma once

#include "program/Program.h"
#include "program/WindowPlacement.h"
#include "readers/ReaderGrid.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {
class Grid;
}

namespace app {

// The main window `startfrm`: the reader list of the active data set, the buttons to the other
// windows, the help list, and the program's start and end.
class StartWindow : public QWidget, public program::MainWindowLink {
    Q_OBJECT
public:
    explicit StartWindow(program::Program& program, QWidget* parent = nullptr);
    ~StartWindow() override;

    QPushButton* locatiebtn;
    QPushButton* persoonbtn;
    QPushButton* optiebtn;
    QPushButton* CmdHelp;
    QPushButton* cancelbtn;
    QPushButton* overzichtenbtn;
    QPushButton* rondebtn;
    QLabel* lblLocatie;
    QPushButton* wiscmd;
    ui::Grid* fg2;
    QLineEdit* txtedit;
    QListWidget* List1;
    QListWidget* Helplst;

    readers::ReaderGrid& readers() { return *m_readers; }

    // Start-up: settings, geometry, the data folders and files, the serial port. Shows the window.
    void Form_Load();
    // Set by start-up when it has just made "bestanden" (before its lock): a new one has no site.
    bool baseIsNew = false;
    // Runs each time the window becomes active after another window of the program.
    void Form_Activate();
    void Form_Resize();
    // Shut-down: stores the settings (normal window state only), withdraws port access, closes the port.
    void Form_Unload();

    void locatiebtn_Click();
    void persoonbtn_Click();
    void optiebtn_Click();
    void CmdHelp_Click();
    void cancelbtn_Click();
    void overzichtenbtn_Click();
    void rondebtn_Click();

    // How a modal dialog is shown; tests replace it to look at the dialog instead of waiting.
    std::function<void(QDialog&)> showModal;

    // MainWindowLink
    QWidget* widget() override { return this; }
    int currentReaderNumber() override;
    int readerRowCount() override;
    void setUsable(bool usable) override;
    void activate() override;
    void reloadReaders() override;
    void setLocationLabel(const QString& text) override;

signals:
    // The window has closed and stored its settings; the program ends.
    void unloaded();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void restoreColumnWidths();
    bool findBaseFolder();
    void openPort();
    void openLocations(bool modal);
    bool openDataSet();
    void noteTrailingBytes();
    bool succeeded(const store::Status& status);
    void onFocusWindowChanged(class QWindow* window);
    bool closeOtherWindows();

    program::Program& m_program;
    // Opened at its design size (client area 11175 x 7905) when nothing is stored.
    program::WindowPlacement m_placement{m_program, settings::MainWindow};
    std::unique_ptr<readers::ReaderGrid> m_readers;
    bool m_unloaded = false;
    QSet<QString> m_trailingNoted; // file and length of the trailing bytes already named
    // Which kind of window had the focus before this one: activation after a message box or
    // after another program is not an activation within the program.
    enum class Focus { None, This, MessageBox, Other };
    Focus m_focus = Focus::None;
    Focus m_previousFocus = Focus::None;
};

} // namespace app
