/*
 * Shows the active site's backups and its change log in two windows, and supplies the buttons that
 * open them or make a backup. At most one window of each kind is held, in s_restore and s_log;
 * openWindow makes it or brings it forward, and closing deletes it, which empties the pointer.
 * Both windows fetch their data in reload(), which runs on opening and on every activation, so
 * also when a message box in front of them closes. A restore goes from the chosen row through a
 * confirmation to site::restore, after which the readers and the list are read again.
 */
#include "BackupWindows.h"

#include "access/SleutelFrm.h"
#include "changelog/Logboek.h"
#include "keyholders/PersoonFrm.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/Records.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

namespace backupwindow {

namespace {

// Only marked for translation here; tr() looks it up at each use, when the translator is in place.
// The context named must stay that of HerstelFrm, or its tr() would not find the text.
const char* const RestoreTitle = QT_TRANSLATE_NOOP("backupwindow::HerstelFrm", "Reservekopie terugzetten");

// A QPointer turns null when its window is deleted, so a null here means that the window is not
// open.
QPointer<HerstelFrm> s_restore;
QPointer<LogboekFrm> s_log;

// The active site's data folder, empty while none is chosen.
QString siteDir(program::Program& program) {
    return program.SubDir.trimmed().isEmpty() ? QString() : program.DataDir();
}

// The header texts also set the number of columns, which fitColumns and the log's filter go by.
// Uniform row heights let the view measure one row for all, which helps with a long log.
QTreeWidget* list(QWidget* parent, const char* name, const QStringList& header) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setHeaderLabels(header);
    l->header()->setStretchLastSection(true);
    return l;
}

// Every column as wide as its widest text, so dates, times and reasons show whole; the last one
// also fills what room is left.
void fitColumns(QTreeWidget* list) {
    for (int c = 0; c < list->columnCount(); ++c)
        list->resizeColumnToContents(c);
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// What the site holds now, for the confirmation: "autonoom.bst (3 lezers)" and so on.
QString fileWithCount(const QString& dir, const QString& file) {
    // The counts come from the site's own files in `dir`, not from the backup. A file that is
    // neither the readers' nor the key holders' is given by name alone.
    const QString path = dir + file;
    if (file == store::ReaderFileName)
        return HerstelFrm::tr("%1 (%2 lezers)")
            .arg(file)
            .arg(store::RecordFile::count(path, store::AutonoomRecord::Length));
    if (file == store::KeyHolderFileName)
        return HerstelFrm::tr("%1 (%2 sleutelhouders)")
            .arg(file)
            .arg(store::RecordFile::count(path, store::SleutelRecord::Length));
    return file;
}

// Serves both window classes, which need the same constructor arguments and a reload(). A window
// that is already open keeps the Program it was made with.
template <class W> W* openWindow(QPointer<W>& current, program::Program& program) {
    if (!current) {
        current = new W(program, program.mainWindow ? program.mainWindow->widget() : nullptr);
        // Closing then deletes the window and empties `current`, so the next call builds a new
        // one. Without this a closed window would live on hidden.
        current->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Filled before it is shown, so that it does not first appear empty. The activation below can
    // lead to a second reload through event().
    current->reload();
    current->show();
    current->raise();
    current->activateWindow();
    return current;
}

} // namespace

// ---- the restore window

HerstelFrm::HerstelFrm(program::Program& program, QWidget* parent) : QWidget(parent, Qt::Window), m_program(program) {
    setObjectName(QStringLiteral("herstelfrm"));
    setWindowTitle(tr(RestoreTitle));
    ui::useDesignFont(this);
    m_lijst = list(this, "reservekopielijst",
                   {tr("Datum"), tr("Tijd"), tr("Soort"), tr("Lezers"), tr("Sleutelhouders"), tr("Reden")});
    m_herstelcmd = button(this, "herstelcmd", tr("Terugzetten"));
    QPushButton* cancelcmd = button(this, "cancelcmd", tr("Sluiten"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_herstelcmd);
    buttons->addStretch();
    buttons->addWidget(cancelcmd);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lijst);
    layout->addLayout(buttons);
    connect(m_herstelcmd, &QPushButton::clicked, this, &HerstelFrm::herstelcmd_Click);
    connect(cancelcmd, &QPushButton::clicked, this, &QWidget::close);
    // The signal's item and column are dropped: the handler goes by the current row, as it does
    // for the button.
    connect(m_lijst, &QTreeWidget::itemDoubleClicked, this, &HerstelFrm::herstelcmd_Click);
    // Done last, when the layout is in place; closeEvent stores what is restored here.
    m_placement.restore(this);
}

// Rows and m_backups are filled in the same order and must stay so, because herstelcmd_Click uses
// the row's index to find the backup. Sorting the rows on their own would restore the wrong one.
void HerstelFrm::reload() {
    const QString dir = siteDir(m_program);
    m_backups = dir.isEmpty() ? QList<backup::BackupInfo>() : backup::listBackups(dir);
    m_lijst->clear();
    for (const backup::BackupInfo& b : m_backups)
        m_lijst->addTopLevelItem(new QTreeWidgetItem(
            {b.time.toString(QStringLiteral("dd-MM-yyyy")), b.time.toString(QStringLiteral("HH:mm:ss")),
             backup::kindText(b.kind), QString::number(b.readers), QString::number(b.keyHolders), b.reason}));
    fitColumns(m_lijst);
    // Each reload puts the choice back on the first row, also one caused by returning to the
    // window.
    if (!m_backups.isEmpty())
        m_lijst->setCurrentItem(m_lijst->topLevelItem(0));
    m_herstelcmd->setEnabled(!m_backups.isEmpty());
}

QString HerstelFrm::confirmation(const backup::BackupInfo& chosen) const {
    const QString dir = m_program.DataDir();
    const QString source = backup::backupsDir(dir) + chosen.name + u'/';
    QStringList replaced, removed;
    for (const QString& file : backup::siteFiles()) {
        if (QFileInfo::exists(source + file))
            replaced << fileWithCount(dir, file);
        else if (QFileInfo::exists(dir + file))
            removed << file;
    }
    // These counts are the backup's own; those in the list of replaced files are the site's
    // present ones, so the user can compare the two.
    QString text = tr("De reservekopie van %1 om %2 (%3: %4 lezers, %5 sleutelhouders) terugzetten?\n\n")
                       .arg(chosen.time.toString(QStringLiteral("dd-MM-yyyy")),
                            chosen.time.toString(QStringLiteral("HH:mm:ss")), backup::kindText(chosen.kind))
                       .arg(chosen.readers)
                       .arg(chosen.keyHolders);
    text += tr("Vervangen worden: %1.").arg(replaced.join(QStringLiteral(", ")));
    if (!removed.isEmpty())
        text += tr("\nVerwijderd wordt: %1 (de reservekopie heeft het niet).").arg(removed.join(QStringLiteral(", ")));
    return text + tr("\n\nEerst wordt een automatische reservekopie van de huidige toestand gemaakt.");
}

void HerstelFrm::herstelcmd_Click() {
    // With no current row the index is -1, as can happen on a double click or call while the list
    // is empty.
    const int i = m_lijst->indexOfTopLevelItem(m_lijst->currentItem());
    if (i < 0 || i >= m_backups.size())
        return;
    // Tested before the confirmation, so nobody is asked to agree to a restore that is then
    // refused.
    if (accessmatrix::currentMatrix() || keyholders::currentEditor()) {
        report(tr("Sluit eerst het venster sleutelhouders en de gegevens van de sleutelhouder: zolang "
                  "die open zijn, wordt er niets teruggezet."),
               true);
        return;
    }
    // A copy, not a reference: when the question box closes, the window is activated again and
    // reload() replaces m_backups while `chosen` is still needed.
    const backup::BackupInfo chosen = m_backups[i];
    if (m_program.messages().askYesNo(this, tr(RestoreTitle), confirmation(chosen)) != ui::MessageService::Button::Yes)
        return;
    backup::RestoreResult r;
    // `r` receives the outcome of the restore, while the returned value tells about its log line;
    // the two are handled apart.
    m_program.noteLogged(site::restore(m_program.DataDir(), chosen.name, &r).logged);
    // Readers and list are read again whether or not the restore worked, and before the outcome is
    // told. The automatic backup made first can then already stand in the list.
    if (program::MainWindowLink* main = m_program.mainWindow)
        main->reloadReaders();
    reload();
    if (!r.status)
        report(r.status.message(), true);
    else
        report(tr("De reservekopie is teruggezet. De toestand ervoor staat in de reservekopie %1.").arg(r.safetyBackup),
               false);
}

void HerstelFrm::report(const QString& text, bool problem) {
    m_program.messages().report(this, tr(RestoreTitle), text,
                                problem ? ui::MessageService::Icon::Exclamation
                                        : ui::MessageService::Icon::Information);
}

// Backups made or removed elsewhere show up as soon as the user comes back. The event still goes
// to QWidget, which does its own work on it.
bool HerstelFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        reload();
    return QWidget::event(event);
}

// The placement is stored here because the window is deleted once the close is accepted.
void HerstelFrm::closeEvent(QCloseEvent* event) {
    m_placement.store(this);
    event->accept();
}

// ---- the log window

LogboekFrm::LogboekFrm(program::Program& program, QWidget* parent) : QWidget(parent, Qt::Window), m_program(program) {
    setObjectName(QStringLiteral("logboekfrm"));
    setWindowTitle(tr("Logboek"));
    ui::useDesignFont(this);
    m_filtertxt = new QLineEdit(this);
    m_filtertxt->setObjectName(QStringLiteral("filtertxt"));
    m_filtertxt->setPlaceholderText(tr("Filter"));
    m_lijst =
        list(this, "logboeklijst", {tr("Tijd"), tr("Gebruiker"), tr("Handeling"), tr("Onderwerp"), tr("Details")});
    QPushButton* cancelcmd = button(this, "cancelcmd", tr("Sluiten"));
    auto* top = new QHBoxLayout;
    top->addWidget(m_filtertxt);
    top->addStretch();
    top->addWidget(cancelcmd);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lijst);
    connect(m_filtertxt, &QLineEdit::textChanged, this, &LogboekFrm::filtertxt_Change);
    connect(cancelcmd, &QPushButton::clicked, this, &QWidget::close);
    m_placement.restore(this);
}

void LogboekFrm::reload() {
    m_lijst->clear();
    const QString dir = siteDir(m_program);
    QList<changelog::LogEntry> entries;
    // Without a site this counts as a good read of nothing, so the window shows an empty list and
    // no message.
    const store::Status s = dir.isEmpty() ? store::Status::ok() : changelog::readLog(dir, entries);
    // Said once: the box's closing activates the window again, which reads the log again.
    if (!s && s.message() != m_lastProblem)
        m_program.messages().report(this, windowTitle(), s.message(), ui::MessageService::Icon::Exclamation);
    // Set after a good read too, so a problem that goes away and comes back is reported again.
    m_lastProblem = s.message();
    QList<QTreeWidgetItem*> items;
    items.reserve(entries.size());
    // Appending puts the newest entry at the end of the file, so the walk goes backwards to show
    // it on top.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        items << new QTreeWidgetItem({it->tijd, it->gebruiker, it->handeling, it->onderwerp, it->details});
    m_lijst->addTopLevelItems(items);
    fitColumns(m_lijst);
    // New rows start out visible, so a filter text that is still in the box has to be applied to
    // them again.
    filtertxt_Change();
}

// Rows are hidden, not removed, so clearing the text brings them back without reading the log. The
// search of a row stops at the first column that matches: "LEZER" shows a row whose subject is
// "lezer 3 (Hal)".
void LogboekFrm::filtertxt_Change() {
    const QString text = m_filtertxt->text();
    for (int i = 0; i < m_lijst->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_lijst->topLevelItem(i);
        bool shown = text.isEmpty();
        for (int c = 0; !shown && c < item->columnCount(); ++c)
            shown = item->text(c).contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
}

bool LogboekFrm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        reload();
    return QWidget::event(event);
}

void LogboekFrm::closeEvent(QCloseEvent* event) {
    m_placement.store(this);
    event->accept();
}

// ---- the way in

void makeHandBackup(program::Program& program, QWidget* parent) {
    const QString title = HerstelFrm::tr("Reservekopie maken");
    const QString dir = siteDir(program);
    // Told here instead of leaving the button dead, as the buttons stay enabled without a site.
    if (dir.isEmpty()) {
        program.messages().report(parent, title, HerstelFrm::tr("Er is geen locatie gekozen."),
                                  ui::MessageService::Icon::Exclamation);
        return;
    }
    QString name;
    // `name` is filled in by makeBackup and is used below to say where the backup is.
    const site::Result made = site::makeBackup(dir, backup::Kind::Hand, &name);
    if (!made) {
        program.messages().report(parent, title, made.status.message(), ui::MessageService::Icon::Exclamation);
        return;
    }
    program.noteLogged(made.logged);
    // An open restore window need not be activated after this, so it is told to list the backups
    // again.
    if (s_restore)
        s_restore->reload();
    program.messages().report(
        parent, title,
        HerstelFrm::tr("De reservekopie staat in %1.").arg(store::fileLabel(backup::backupsDir(dir) + name)),
        ui::MessageService::Icon::Information);
}

HerstelFrm* openRestore(program::Program& program) {
    return openWindow(s_restore, program);
}

LogboekFrm* openLog(program::Program& program) {
    return openWindow(s_log, program);
}

// Can be used for any parent and layout. The connections end with `parent`, but the lambdas hold
// `program` by reference, so it has to outlive the buttons.
void addButtons(program::Program& program, QWidget* parent, QBoxLayout* layout) {
    QPushButton* make = button(parent, "reservekopiecmd", HerstelFrm::tr("Reservekopie maken"));
    QPushButton* restore = button(parent, "terugzetcmd", HerstelFrm::tr("Reservekopie terugzetten"));
    QPushButton* log = button(parent, "logboekcmd", HerstelFrm::tr("Logboek"));
    layout->addWidget(make);
    layout->addWidget(restore);
    layout->addWidget(log);
    QObject::connect(make, &QPushButton::clicked, parent, [&program, parent] { makeHandBackup(program, parent); });
    QObject::connect(restore, &QPushButton::clicked, parent, [&program] { openRestore(program); });
    QObject::connect(log, &QPushButton::clicked, parent, [&program] { openLog(program); });
}

} // namespace backupwindow
