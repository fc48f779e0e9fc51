#include "StartWindow.h"

#include "AboutWindow.h"
#include "onewire/PortIo.h"
#include "onewire/SerialChannel.h"
#include "program/WindowPlacement.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"
#include "ui/TextField.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

using store::Status;
using ui::setGeometryTwips;

namespace app {

namespace {

const char* const HelpCaption = QT_TRANSLATE_NOOP("app::StartWindow", "Help");
const char* const HelpCloseCaption = QT_TRANSLATE_NOOP("app::StartWindow", "X Help");

constexpr int FixedColWidth = 600;
constexpr int GridMargin = 120;

QStringList helpLines() {
    const QString indent(18, u' ');
    return {StartWindow::tr(" In dit scherm kunt U een lezer toevoegen of verwijderen-"),
            QString(58, u'_'),
            QStringLiteral(" "),
            StartWindow::tr("Kolom 1 [Click] = Programmeersleutel voor deze lezer laden"),
            indent + StartWindow::tr("Rood kruis wil zeggen dat de gegevens gewijzigd zijn en de lezer dus opnieuw "
                                     "geprogrammeerd"),
            indent + StartWindow::tr("moet worden om met de programmagegevens overeen te stemmen"),
            StartWindow::tr("Kolom 2 [Click] = Programma gaat naar Sleutel scherm en geeft de naam van deze lezer "
                            "boven zijn kolom"),
            StartWindow::tr("Kolom 3 [dbl Click] = wijzigen/ invoeren naam of lokatie van de lezer"),
            StartWindow::tr("Kolom 4 geeft na het aanmaken van een Programmeersleutel, het aantal sleutels voor deze "
                            "lezer"),
            StartWindow::tr("Kolom 5 [dbl Click] = wijzigen/ invoeren Unieke HexCode van de Lezer (6 hexcijfers)"),
            StartWindow::tr("Kolom 6 [Click] = Led werking (normaal= intern)"),
            StartWindow::tr("Kolom 7 [Click] = bij 'Tijd' valt het relais na de ingestelde tijd [kolom 8] weer af"),
            indent + StartWindow::tr("bij 'Puls' : eerste keer aanbieden sleutel = aan, tweede keer = uit"),
            StartWindow::tr("Kolom 8 [Click] = wijzigen/ invoeren Relais tijd"),
            StartWindow::tr("Kolom 9 =Datum ")};
}

} // namespace

StartWindow::StartWindow(program::Program& program, QWidget* parent) : QWidget(parent), m_program(program) {
    setObjectName(QStringLiteral("startfrm"));
    setWindowTitle(store::readOnlyReason().isEmpty() ? tr("Torvane Lezers ") : tr("Torvane Lezers  (alleen lezen)"));
    ui::useDesignFont(this);
    createControls();
    setTabOrder();
    m_readers = std::make_unique<readers::ReaderGrid>(program, *fg2, *txtedit, *List1, *wiscmd);
    connect(wiscmd, &QPushButton::clicked, m_readers.get(), &readers::ReaderGrid::wiscmd_Click);
    connect(locatiebtn, &QPushButton::clicked, this, &StartWindow::locatiebtn_Click);
    connect(persoonbtn, &QPushButton::clicked, this, &StartWindow::persoonbtn_Click);
    connect(optiebtn, &QPushButton::clicked, this, &StartWindow::optiebtn_Click);
    connect(CmdHelp, &QPushButton::clicked, this, &StartWindow::CmdHelp_Click);
    connect(cancelbtn, &QPushButton::clicked, this, &StartWindow::cancelbtn_Click);
    connect(overzichtenbtn, &QPushButton::clicked, this, &StartWindow::overzichtenbtn_Click);
    connect(rondebtn, &QPushButton::clicked, this, &StartWindow::rondebtn_Click);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &StartWindow::onFocusWindowChanged);
    showModal = [](QDialog& dialog) { dialog.exec(); };
    m_program.mainWindow = this;
}

StartWindow::~StartWindow() {
    if (m_program.mainWindow == this)
        m_program.mainWindow = nullptr;
}

void StartWindow::createControls() {
    const auto button = [this](const char* name, const QString& caption, int l, int t, int w, int h) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        setGeometryTwips(b, l, t, w, h);
        return b;
    };
    setGeometryTwips(this, 0, 0, 11175, 7905);
    locatiebtn = button("locatiebtn", tr("Locaties"), 120, 120, 975, 375);
    persoonbtn = button("persoonbtn", tr("Sleutelhouders"), 1200, 120, 1215, 375);
    optiebtn = button("optiebtn", tr("Versie"), 2520, 120, 975, 375);
    CmdHelp = button("CmdHelp", tr(HelpCaption), 3840, 120, 735, 375);
    cancelbtn = button("cancelbtn", tr("Einde"), 4800, 120, 975, 375);
    overzichtenbtn = button("overzichtenbtn", tr("Overzichten"), 7440, 120, 1215, 375);
    rondebtn = button("rondebtn", tr("Programmeerronde"), 7440, 540, 1695, 375);
    wiscmd = button("wiscmd", tr("Verwijderen"), 9840, 240, 1035, 255);
    wiscmd->setEnabled(false);

    lblLocatie = new QLabel(this);
    lblLocatie->setObjectName(QStringLiteral("lblLocatie"));
    QFont bold = lblLocatie->font();
    bold.setBold(true);
    lblLocatie->setFont(bold);
    // Up to the button "Overzichten"; a longer name is elided, whole in the tooltip.
    setGeometryTwips(lblLocatie, 5880, 240, 1455, 255);

    fg2 = new ui::Grid(this);
    fg2->setObjectName(QStringLiteral("fg2"));
    setGeometryTwips(fg2, 120, 960, 7215, 6855);
    fg2->setCols(readers::ReaderGrid::ColumnCount);
    fg2->setRows(2);
    fg2->setFixedRows(1);
    fg2->setFixedCols(2);

    txtedit = new QLineEdit(this);
    txtedit->setObjectName(QStringLiteral("txtedit"));
    txtedit->setMaxLength(20);
    setGeometryTwips(txtedit, 4800, 1440, 1215, 285);
    txtedit->hide();

    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the list is only as wide as its cell
    setGeometryTwips(List1, 5040, 2760, 1215, 225);
    List1->hide();

    Helplst = new QListWidget(this);
    Helplst->setObjectName(QStringLiteral("Helplst"));
    setGeometryTwips(Helplst, 240, 1560, 10575, 3375);
    Helplst->hide();
}

void StartWindow::setTabOrder() {
    const QList<QWidget*> order = {locatiebtn, persoonbtn, optiebtn, cancelbtn, overzichtenbtn, rondebtn,
                                   txtedit,    wiscmd,     List1,    fg2,       CmdHelp,        Helplst};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// ---- start-up ----

void StartWindow::Form_Load() {
    restoreColumnWidths();
    m_placement.restore(this);
    m_program.SubDir = m_program.setting(settings::SubDir).toLower();
    fg2->setCols(8);
    fg2->setColWidth(readers::ReaderGrid::ColRelais, FixedColWidth);
    fg2->setColWidth(readers::ReaderGrid::ColTime, FixedColWidth);
    fg2->setColAlignment(readers::ReaderGrid::ColMark, Qt::AlignCenter);
    txtedit->clear();
    show();
    program::WindowPlacement::keepFrameOnScreen(this);
    if (!findBaseFolder()) {
        openLocations(false);
        return;
    }
    setLocationLabel(m_program.SubDir);
    const bool opened = openDataSet();
    openPort();
    // The readers show at once, also where no window manager activates the window, or where another
    // window (the simulated Probe) takes the focus first; the activation that may follow is not a second one.
    if (opened) {
        m_focus = Focus::This;
        Form_Activate();
    }
}

void StartWindow::restoreColumnWidths() {
    for (int c = 0; c < 6; ++c)
        fg2->setColWidth(c, m_program.setting(settings::ReaderGridColumn, c));
}

// Makes sure "bestanden" is there; false when no site is selected (a new "bestanden" has none).
bool StartWindow::findBaseFolder() {
    bool found = false;
    succeeded(store::ensureSubFolder(m_program.folders().appDir(), QStringLiteral("bestanden"), &found));
    if (!found)
        m_program.SubDir.clear();
    if (baseIsNew)
        m_program.SubDir.clear();
    // A stored name that points outside "bestanden" is no site at all.
    const Status name = store::checkFolderName(m_program.SubDir);
    if (!name) {
        succeeded(Status::fail(name.message() + tr("\nKies een locatie.")));
        m_program.SubDir.clear();
    }
    return !m_program.SubDir.trimmed().isEmpty();
}

void StartWindow::openPort() {
    // OWFS opens its own adapter, at the first look for a key.
    if (m_program.adapterKind() != adapters::Kind::Probe)
        return;
    onewire::SerialChannel& serial = m_program.serial();
    if (const int port = m_program.setting(settings::Port))
        serial.setPortNumber(port);
    quint16 first = 0, last = 0;
    if (m_program.ports().IsWinNT() && onewire::portRange(serial.portNumber(), first, last))
        m_program.ports().EnablePorts(first, last);
    // A port that does not open is no error here: the 1-Wire link finds it closed.
    serial.open();
}

// The data sub-folder and its two files; false (after saying what failed) when one is missing.
bool StartWindow::openDataSet() {
    if (!succeeded(store::ensureSubFolder(m_program.baseDir(), m_program.SubDir)))
        return false;
    const bool ok = succeeded(site::makeSiteFiles(m_program.DataDir()));
    noteTrailingBytes();
    return ok;
}

// Bytes after a file's last whole record are kept but not used: said once for each file and length.
void StartWindow::noteTrailingBytes() {
    const QString dir = m_program.DataDir();
    const QList<std::pair<QString, int>> files = {
        {dir + store::ReaderFileName, store::AutonoomRecord::Length},
        {dir + store::KeyHolderFileName, store::SleutelRecord::Length},
        {dir + store::ImageFileName, store::HexRecord::Length},
        {m_program.baseDir() + store::LocationFileName, store::LocatieRecord::Length}};
    QStringList notes;
    for (const auto& [path, length] : files) {
        const qint64 size = QFileInfo(path).size();
        const QString seen = path + u'\t' + QString::number(size);
        if (size % length == 0 || m_trailingNoted.contains(seen))
            continue;
        m_trailingNoted.insert(seen);
        notes << tr("Het bestand %1 eindigt met %2 bytes die geen heel record van %3 bytes vormen. "
                    "Torvane gebruikt ze niet en laat ze staan; een reservekopie bewaart ze.")
                     .arg(store::fileLabel(QDir::toNativeSeparators(path)))
                     .arg(size % length)
                     .arg(length);
    }
    if (!notes.isEmpty())
        m_program.messages().report(this, tr("Torvane"), notes.join(u'\n'), ui::MessageService::Icon::Information);
}

bool StartWindow::succeeded(const Status& status) {
    if (!status)
        m_program.messages().report(this, tr("Torvane"), status.message(), ui::MessageService::Icon::Exclamation);
    return status.isOk();
}

void StartWindow::openLocations(bool modal) {
    if (m_program.openLocations)
        m_program.openLocations(modal);
    else
        m_program.reportMissingWindow(tr("Locaties"));
}

// ---- activation, resizing ----

void StartWindow::Form_Activate() {
    if (m_program.Prog_Ok) {
        m_program.Prog_Ok = false;
        m_readers->clearProgrammedMark();
    }
    if (!m_program.SubDir.isEmpty())
        m_readers->fg2_laden();
}

void StartWindow::onFocusWindowChanged(QWindow* window) {
    if (!window)
        return;
    if (window == windowHandle()) {
        m_focus = Focus::This;
        return;
    }
    m_focus = Focus::Other;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window && qobject_cast<QMessageBox*>(w))
            m_focus = Focus::MessageBox;
}

bool StartWindow::event(QEvent* event) {
    // Coming back from a message box or from another program reloads nothing, so a half-done
    // edit and the rows in view stay where they are.
    if (event->type() == QEvent::WindowActivate && (m_focus == Focus::None || m_focus == Focus::Other)) {
        m_focus = Focus::This;
        Form_Activate();
    }
    return QWidget::event(event);
}

void StartWindow::Form_Resize() {
    const int width = ui::toTwips(this->width()) - ui::toTwips(fg2->x()) - GridMargin;
    const int height = ui::toTwips(this->height()) - ui::toTwips(fg2->y()) - GridMargin;
    const int left = ui::toTwips(fg2->x()), top = ui::toTwips(fg2->y());
    setGeometryTwips(fg2, left, top, width > 0 ? width : ui::toTwips(fg2->width()),
                     height > 0 ? height : ui::toTwips(fg2->height()));
}

void StartWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

// ---- buttons ----

void StartWindow::locatiebtn_Click() {
    // The edit belongs to the data set in view; the location window may switch to another.
    m_readers->Fg2_LeaveCell();
    openLocations(true);
}

void StartWindow::persoonbtn_Click() {
    m_readers->Fg2_LeaveCell();
    if (fg2->rows() > 1)
        fg2->setRow(1);
    m_readers->openAccessMatrix();
}

void StartWindow::overzichtenbtn_Click() {
    m_readers->Fg2_LeaveCell();
    if (m_program.openReports)
        m_program.openReports();
    else
        m_program.reportMissingWindow(tr("Overzichten"));
}

void StartWindow::rondebtn_Click() {
    m_readers->Fg2_LeaveCell();
    if (m_program.openRound)
        m_program.openRound();
    else
        m_program.reportMissingWindow(tr("Programmeerronde"));
}

void StartWindow::optiebtn_Click() {
    AboutWindow about(this);
    showModal(about);
}

void StartWindow::CmdHelp_Click() {
    if (CmdHelp->text() != tr(HelpCloseCaption)) {
        Helplst->clear();
        Helplst->addItems(helpLines());
        Helplst->show();
        Helplst->raise();
        CmdHelp->setText(tr(HelpCloseCaption));
    } else {
        Helplst->clear();
        Helplst->hide();
        CmdHelp->setText(tr(HelpCaption));
    }
}

void StartWindow::cancelbtn_Click() {
    close(); // the pending cell edit is committed on the way out
}

// ---- shut-down ----

// "Einde" and the close box alike: what is typed is stored first, as before a site change; the
// program goes on when that fails.
void StartWindow::closeEvent(QCloseEvent* event) {
    if (!m_unloaded) {
        m_readers->Fg2_LeaveCell();
        if ((m_program.leavingSite && !m_program.leavingSite()) || !closeOtherWindows()) {
            event->ignore();
            return;
        }
    }
    Form_Unload();
    event->accept();
}

// The program's other windows close before it ends, so that an edit still open in one of them is
// kept as its own closing keeps it. False when one of them stays open.
bool StartWindow::closeOtherWindows() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->close())
            return false;
    return true;
}

void StartWindow::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        for (int c = 0; c < 6; ++c)
            m_program.setSetting(settings::ReaderGridColumn, fg2->colWidth(c), c);
        m_placement.store(this);
        m_program.setSetting(settings::SubDir, m_program.SubDir);
        m_program.setSetting(settings::Port, m_program.serial().portNumber());
    }
    if (m_program.ports().IsWinNT()) {
        m_program.ports().DisablePorts(0x3F8, 0x3FF);
        m_program.ports().DisablePorts(0x2F8, 0x2FF);
    }
    if (m_program.serial().isOpen())
        m_program.serial().close();
    m_program.settings().sync();
    emit unloaded();
}

// ---- MainWindowLink ----

int StartWindow::currentReaderNumber() {
    return m_readers->currentReaderNumber();
}

int StartWindow::readerRowCount() {
    return fg2->rows();
}

void StartWindow::setUsable(bool usable) {
    setEnabled(usable);
}

void StartWindow::activate() {
    show();
    raise();
    activateWindow();
    // The activation runs now; the window system's own report of it, when it comes, is not a second one.
    m_focus = Focus::This;
    Form_Activate();
}

// After a site has been chosen: the new data set gets its files as at start-up, so its list
// shows the same "nieuwe lezer" now as after the next start.
void StartWindow::reloadReaders() {
    if (!m_program.SubDir.trimmed().isEmpty())
        openDataSet();
    m_readers->fg2_laden();
}

void StartWindow::setLocationLabel(const QString& text) {
    ui::setElidedText(lblLocatie, text.trimmed()); // a site's name comes padded from its record
}

} // namespace app
