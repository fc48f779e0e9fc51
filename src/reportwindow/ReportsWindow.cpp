/*
 * Shows a site's data as one of four overviews and sends the shown table to a printer, a PDF or a
 * CSV file; key holders also go out to and come in from CSV here. Data runs from the files through
 * reload into m_site, through tableOf into a table, and through refreshView into the model, whose
 * cells are made when the view asks for them. The two combo boxes hold the choice, so code that
 * fills them blocks their signals and then refreshes once. Printing and PDF work on a copy of the
 * site, because the window goes on answering while a worker draws.
 */
#include "ReportsWindow.h"

#include "PageRun.h"
#include "access/SleutelFrm.h"
#include "backupwindow/BackupWindows.h"
#include "keyholders/PersoonFrm.h"
#include "reports/Printing.h"
#include "site/Import.h"
#include "site/KeyHolderCsv.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"
#include "store/TextCodec.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"

#include <QBrush>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

namespace reportwindow {

namespace {

// The window openReports brings back instead of making a second one. The constructor sets it and
// closeEvent clears it; as a QPointer it also turns null when the window is destroyed some other
// way.
QPointer<ReportsWindow> s_current;

// Only marked for translation here, since a constant is set before a translator can be installed;
// tr(Caption) looks up the text at each use.
const char* const Caption = QT_TRANSLATE_NOOP("reportwindow::ReportsWindow", "Overzichten");
// Sheets of paper a printer gets without asking first. A PDF of any length takes seconds and no
// paper, so it never asks.
constexpr int LongPrint = 50;
// How many refusal reasons a message box names before it only counts the rest.
constexpr int ReasonsShown = 15;

} // namespace

// ---- the model

void TableModel::setTable(reports::Table table) {
    // The reset makes attached views drop their indexes and ask again for counts, headers and
    // visible cells. The table must change between the two calls, or a view could ask with rows of
    // the old one.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

// A valid parent is a cell, and cells of a table have no children, so both counts answer 0 for it.
int TableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.rowCount;
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The cell text is made on each call and not kept, so a view asks only for what it paints and
    // a large matrix costs nothing for its hidden part.
    if (role == Qt::DisplayRole)
        return m_table.cell(index.row(), index.column());
    // With two fixed columns, columns 0 and 1 name the key holder and column 2 is the first
    // reader. Tables without fixed columns have no reader cells, so they get no colours or
    // centring.
    const bool readerCell = m_table.fixedColumns > 0 && index.column() >= m_table.fixedColumns;
    if (role == Qt::TextAlignmentRole && readerCell)
        return int(Qt::AlignCenter);
    if (role == Qt::BackgroundRole && readerCell) { // the access matrix's own colours
        const QString access = m_table.cell(index.row(), index.column());
        if (!access.isEmpty())
            return QBrush(ui::toQColor(access == QStringLiteral("1") ? ui::ColorGreen : ui::ColorBlue));
    }
    // "2" has the blue background, on which the text is drawn white; "1" on green keeps the
    // default text colour.
    if (role == Qt::ForegroundRole && readerCell && m_table.cell(index.row(), index.column()) == QStringLiteral("2"))
        return QBrush(Qt::white);
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The position of the reader in the legend, counted from 0. With two fixed columns, section 4
    // gives 2, the legend line of the third reader; the name columns give a negative number and
    // get no tooltip.
    const int reader = section - m_table.fixedColumns;
    // value() gives an empty string when the legend has no such line, where an index out of range
    // would not be allowed.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && m_table.fixedColumns > 0 && reader >= 0)
        return m_table.legend.value(reader);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_table.columnCount() ? reports::headerText(m_table, section) : QString();
}

// ---- the window

ReportsWindow::ReportsWindow(program::Program& program, QWidget* parent)
    : QWidget(parent, Qt::Window), m_program(program) {
    setObjectName(QStringLiteral("overzichten"));
    setWindowTitle(tr(Caption));
    ui::useDesignFont(this);
    createControls();
    // An empty answer means the user cancelled, and each caller stops on it. The suggested name
    // counts only when saving; opening a file ignores it.
    chooseFile = [this](const QString& caption, const QString& suggested, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(this, caption, suggested, filter)
                    : QFileDialog::getOpenFileName(this, caption, QString(), filter);
    };
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    // Puts back the placement that closeEvent stored.
    m_placement.restore(this);
    s_current = this;
}

ReportsWindow::~ReportsWindow() = default;

void ReportsWindow::createControls() {
    const auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    m_weergave = new QComboBox(this);
    m_weergave->setObjectName(QStringLiteral("weergave"));
    // The order must be that of reports::View, because view() and showView convert between the
    // index and the enum by a plain cast. Another view needs its entry at the same position in
    // both.
    m_weergave->addItems({tr("Per lezer"), tr("Per sleutelhouder"), tr("Gemarkeerde lezers"), tr("Toegangsmatrix")});
    m_keuze = new QComboBox(this);
    m_keuze->setObjectName(QStringLiteral("keuze"));
    m_keuze->setMinimumContentsLength(30);
    // A plain list model: 32,767 key holders are set in one go, not made into items one by one.
    m_keuze->setModel(new QStringListModel(m_keuze));
    m_notities = new QLabel(this);
    m_notities->setObjectName(QStringLiteral("notities"));
    m_notities->setWordWrap(true);
    m_model = new TableModel(this);
    m_tabel = new QTableView(this);
    m_tabel->setObjectName(QStringLiteral("tabel"));
    m_tabel->setModel(m_model);
    m_tabel->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabel->verticalHeader()->hide();
    m_tabel->horizontalHeader()->setStretchLastSection(true);

    m_afdrukcmd = button("afdrukcmd", tr("Afdrukken"));
    m_pdfcmd = button("pdfcmd", tr("Opslaan als PDF"));
    m_csvcmd = button("csvcmd", tr("Opslaan als CSV"));
    m_exportcmd = button("exportcmd", tr("Sleutelhouders exporteren"));
    m_importcmd = button("importcmd", tr("Sleutelhouders importeren"));
    m_cancelcmd = button("cancelcmd", tr("Sluiten"));

    auto* top = new QHBoxLayout;
    top->addWidget(m_weergave);
    top->addWidget(m_keuze, 1);
    top->addStretch();
    top->addWidget(m_cancelcmd);

    auto* viewActions = new QHBoxLayout;
    viewActions->addWidget(m_afdrukcmd);
    viewActions->addWidget(m_pdfcmd);
    viewActions->addWidget(m_csvcmd);
    viewActions->addStretch();

    // The actions on the site's data: the key-holder CSV first, room for more after them.
    auto* beheer = new QGroupBox(tr("Gegevens"), this);
    beheer->setObjectName(QStringLiteral("beheer"));
    m_beheerLayout = new QHBoxLayout(beheer);
    m_beheerLayout->setAlignment(Qt::AlignLeft); // so buttons appended later line up after these
    m_beheerLayout->addWidget(m_exportcmd);
    m_beheerLayout->addWidget(m_importcmd);
    backupwindow::addButtons(m_program, this, m_beheerLayout);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_notities);
    layout->addWidget(m_tabel, 1);
    layout->addLayout(viewActions);
    layout->addWidget(beheer);

    // Connected after the combo box got its items, so filling it does not refresh a half-built
    // window. fillChoice keeps m_keuze quiet, so a change of view makes one refresh and not two.
    connect(m_weergave, &QComboBox::currentIndexChanged, this, [this] {
        fillChoice();
        refreshView();
    });
    connect(m_keuze, &QComboBox::currentIndexChanged, this, &ReportsWindow::refreshView);
    connect(m_afdrukcmd, &QPushButton::clicked, this, &ReportsWindow::afdrukcmd_Click);
    connect(m_pdfcmd, &QPushButton::clicked, this, &ReportsWindow::pdfcmd_Click);
    connect(m_csvcmd, &QPushButton::clicked, this, &ReportsWindow::csvcmd_Click);
    connect(m_exportcmd, &QPushButton::clicked, this, &ReportsWindow::exportcmd_Click);
    connect(m_importcmd, &QPushButton::clicked, this, &ReportsWindow::importcmd_Click);
    connect(m_cancelcmd, &QPushButton::clicked, this, &QWidget::close);
}

reports::View ReportsWindow::view() const {
    return reports::View(m_weergave->currentIndex());
}

void ReportsWindow::reload() {
    if (m_program.DataDir().isEmpty() || m_program.SubDir.trimmed().isEmpty())
        m_site = site::Site(); // no site chosen: nothing to show, nothing read from elsewhere
    else
        report(m_site.load(m_program.DataDir()));
    // The choice is kept by position, not by name: the fifth key holder stays chosen even if the
    // record now holds another name. When the new list is too short for it, fillChoice's own
    // outcome stands.
    const int choice = m_keuze->currentIndex();
    fillChoice();
    if (choice >= 0 && choice < m_keuze->count()) {
        const QSignalBlocker quiet(m_keuze);
        m_keuze->setCurrentIndex(choice);
    }
    refreshView();
    // From here the window counts as up to date, until event() sees it lose the activation again.
    m_stale = false;
}

void ReportsWindow::showView(reports::View view, int choice) {
    {
        // The view goes first, because fillChoice reads it to decide what to list. Both combo
        // boxes are quiet, so the only refresh is the one at the end.
        const QSignalBlocker quiet(m_weergave);
        m_weergave->setCurrentIndex(int(view));
    }
    fillChoice();
    {
        const QSignalBlocker quiet(m_keuze);
        // Choices count from 1 and indexes from 0. In a list of three, choice 0 gives index 0 and
        // choice 9 gives index 2. The inner max keeps the upper bound at 0 for an empty list, as
        // std::clamp needs bounds in order.
        m_keuze->setCurrentIndex(std::clamp(choice - 1, 0, std::max(m_keuze->count() - 1, 0)));
    }
    refreshView();
}

// The readers or the key holders to choose from, by number and name.
void ReportsWindow::fillChoice() {
    // No refresh follows from the new list, so whoever calls this must call refreshView
    // afterwards.
    const QSignalBlocker quiet(m_keuze);
    const bool readers = view() == reports::View::Reader, holders = view() == reports::View::Holder;
    m_keuze->setVisible(readers || holders);
    QStringList items;
    if (readers)
        for (int n = 1; n <= m_site.readerCount(); ++n)
            items << QStringLiteral("%1  %2").arg(n).arg(store::shownText(m_site.reader(n).LezerNaam()));
    if (holders) { // names read in place: a list of 32,767 makes no record copies
        items.reserve(m_site.holderCount());
        for (int k = 1; k <= m_site.holderCount(); ++k)
            items << QString::number(k) + QStringLiteral("  ") +
                         store::shownText(store::decodeText(m_site.holderData(k) + store::SleutelRecord::NaamOffset,
                                                            store::SleutelRecord::NaamWidth));
    }
    // The cast holds because createControls gave the combo box a QStringListModel. For the views
    // without a choice this sets an empty list, which leaves no current index.
    static_cast<QStringListModel*>(m_keuze->model())->setStringList(items);
}

void ReportsWindow::refreshView() {
    // The notes and the legend are read before the table is moved into the model; after the move
    // only m_model->table() may be used.
    reports::Table table = tableOf(m_site);
    QStringList notes = table.notes;
    // On screen the matrix's reader columns are numbers; their names go above, whole.
    if (!table.legend.isEmpty())
        notes << tr("Lezers: ") + table.legend.join(QStringLiteral(", "));
    m_notities->setText(notes.join(u'\n'));
    m_model->setTable(std::move(table));
    // Narrow columns for the matrix's "1" and "2"; no fitting to contents on a large table.
    const bool matrix = view() == reports::View::Matrix;
    // The widths come after setTable, since the sections must exist before they can be sized. The
    // matrix does not stretch its last column, or the last reader would become far wider than the
    // others.
    QHeaderView* header = m_tabel->horizontalHeader();
    header->setStretchLastSection(!matrix);
    header->setDefaultSectionSize(matrix ? 32 : 120);
    if (matrix)
        m_tabel->setColumnWidth(1, 200);
    // Every column at least as wide as its title.
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    // Only widens: a title that needs 50 pixels makes a matrix column of 32 grow to 50, while a
    // column of 120 stays as it is.
    for (int c = 0; c < m_model->columnCount(); ++c)
        header->resizeSection(c,
                              std::max(header->sectionSize(c),
                                       header->fontMetrics().horizontalAdvance(m_model->table().header[c]) + margins));
    // An empty report can go out too: it says in words that it is empty.
    const bool report = bool(m_model->table().cell);
    // Printing and saving need a table with a cell function, even one without rows. Export and
    // import work on the site's files and so need only a data folder, whatever the view shows.
    m_afdrukcmd->setEnabled(report);
    m_pdfcmd->setEnabled(report);
    m_csvcmd->setEnabled(report);
    m_exportcmd->setEnabled(!m_site.dataDir().isEmpty());
    m_importcmd->setEnabled(!m_site.dataDir().isEmpty());
}

// Everything but letters, digits and hyphens becomes an underscore, so a title cannot bring a path
// separator or colon into the name. Site "Hal A" with title "Lezer 3: Voordeur" gives
// "Hal_A_Lezer_3__Voordeur.pdf"; the dot is added after the replacing and stays.
QString ReportsWindow::suggestedName(const QString& extension) const {
    const QString title = m_model->table().title.isEmpty() ? QStringLiteral("overzicht") : m_model->table().title;
    QString name = m_site.name() + u' ' + title;
    for (QChar& c : name)
        if (!c.isLetterOrNumber() && c != u'-')
            c = u'_';
    return name + u'.' + extension;
}

// 50 pages print without a question and 51 ask first. The count is for A4, as the printer and its
// paper are chosen only afterwards.
bool ReportsWindow::longPrintConfirmed() {
    const int pages = reports::pageCount(m_model->table(), m_site.name());
    if (pages <= LongPrint)
        return true;
    return m_program.messages().askYesNo(
               this, tr("Afdrukken"), tr("Dit overzicht beslaat %1 bladzijden (A4). Toch afdrukken?").arg(pages),
               ui::MessageService::Button::No, ui::MessageService::Icon::Question) == ui::MessageService::Button::Yes;
}

void ReportsWindow::afdrukcmd_Click() {
    if (!longPrintConfirmed())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_model->table().title);
    if (!choosePrinter(printer))
        return;
    const Paper paper = paperOfView();
    // The lambda may use the local printer and paper by reference, because the call returns only
    // after the drawing has ended.
    drawPagesInBackground(this, tr("Afdrukken"), [&](const reports::PageCheck& goOn) {
        // A cancel stops the print job, rather than printing the pages drawn so far.
        const bool whole = reports::printTable(paper.table, paper.site->name(), QDate::currentDate(), printer,
                                               [&](int page, int pages) {
                                                   if (goOn(page, pages))
                                                       return true;
                                                   printer.abort();
                                                   return false;
                                               });
        (void)whole;
    });
}

void ReportsWindow::pdfcmd_Click() {
    const QString path =
        chooseFile(tr("Opslaan als PDF"), suggestedName(QStringLiteral("pdf")), tr("PDF (*.pdf)"), true);
    if (path.isEmpty())
        return;
    QString pdf;
    // Checked before any page is drawn, so a refused target costs no waiting. The PDF goes to the
    // path put in `pdf`, not to the one the user chose.
    if (const store::Status s = store::resolveOutputTarget(path, m_site.dataDir(), pdf); !s) {
        report(s);
        return;
    }
    const Paper paper = paperOfView();
    // Set on the worker thread and read here only once drawPagesInBackground has returned, so the
    // two never touch it at the same time.
    store::Status written = store::Status::ok();
    const bool whole = drawPagesInBackground(this, tr("Opslaan als PDF"), [&](const reports::PageCheck& goOn) {
        written = reports::writePdf(paper.table, paper.site->name(), QDate::currentDate(), pdf, goOn);
    });
    // After a cancel there is nothing to tell: writePdf leaves an earlier file as it was. A PDF
    // that was written also gives no message, since report is silent on success without a text.
    if (whole)
        report(written);
}

// The view's table of `site`, with a note when there is nothing to show.
reports::Table ReportsWindow::tableOf(const site::Site& site) const {
    // The index counts from 0 and the choice from 1. With nothing chosen the index is -1, which
    // becomes 0, the value viewTable takes for none.
    reports::Table table = reports::viewTable(site, view(), m_keuze->currentIndex() + 1);
    if (site.dataDir().isEmpty())
        table.notes = QStringList{tr("Er is geen locatie gekozen (knop \"Locaties\" in het hoofdvenster).")};
    else if (!table.cell)
        table.notes << (view() == reports::View::Reader ? tr("Deze locatie heeft geen lezers.")
                                                        : tr("Deze locatie heeft geen sleutelhouders."));
    return table;
}

// The view's table over a copy of the site of its own, which a reload while the pages are drawn
// leaves alone.
ReportsWindow::Paper ReportsWindow::paperOfView() const {
    Paper paper;
    // The copy is made first, so that the table is built over it and not over m_site. The shared
    // pointer keeps the copy at one address when the Paper is returned, and the two must be kept
    // together as long as the table is used.
    paper.site = std::make_shared<const site::Site>(m_site);
    paper.table = tableOf(*paper.site);
    return paper;
}

// Returns false only when the user chose no file. A write that failed still gives true, after
// report has shown the reason.
bool ReportsWindow::saveBytes(const QString& caption, const QString& extension, const QString& filter,
                              const QByteArray& bytes) {
    const QString path = chooseFile(caption, suggestedName(extension), filter, true);
    if (path.isEmpty())
        return false;
    report(store::writeOutputFile(path, m_site.dataDir(), bytes));
    return true;
}

// The bytes are made before the file dialog opens, so the file holds the table as it was at the
// click, even if the window reloads when the dialog closes.
void ReportsWindow::csvcmd_Click() {
    (void)saveBytes(tr("Opslaan als CSV"), QStringLiteral("csv"), tr("CSV (*.csv)"),
                    reports::csvBytes(m_model->table()));
}

void ReportsWindow::exportcmd_Click() {
    const QString path = chooseFile(tr("Sleutelhouders exporteren"),
                                    m_site.name() + QStringLiteral(" sleutelhouders.csv"), tr("CSV (*.csv)"), true);
    if (path.isEmpty())
        return;
    // Read again: the rows shown may be older than the files, or their read may have failed.
    site::Site site;
    if (const store::Status s = site.load(m_program.DataDir()); !s) {
        report(store::Status::fail(s.message() + tr("\nEr is niets geëxporteerd.")));
        return;
    }
    // Writes the key holders of the freshly read site, whatever view or choice is on screen.
    report(store::writeOutputFile(path, site.dataDir(), site::exportKeyHolders(site)));
}

void ReportsWindow::importcmd_Click() {
    const QString title = tr("Sleutelhouders importeren");
    if (accessmatrix::currentMatrix() || keyholders::currentEditor()) {
        m_program.messages().report(this, title,
                                    tr("Sluit eerst de sleutelhouders en de toegangsmatrix: zolang die open "
                                       "zijn, kunnen er geen sleutelhouders worden ingelezen."),
                                    ui::MessageService::Icon::Exclamation);
        return;
    }
    if (m_site.dataDir().isEmpty())
        return;
    const QString path = chooseFile(title, QString(), tr("CSV (*.csv *.txt);;Alle bestanden (*)"), false);
    if (path.isEmpty())
        return;
    // Planned against the files as they are now; a file that cannot be read stops it.
    const site::ImportResult r =
        site::importKeyHolders(m_program.DataDir(), path, [&](const site::Site& site, const site::ImportPlan& plan) {
            // The answer decides whether the import goes on; anything but Yes stops it before it
            // writes. The numbers come from the plan made for this very file.
            const QString question = tr("%1 nieuwe sleutelhouder(s) toevoegen aan \"%2\"? %3 lezer(s) krijgen "
                                        "de markering voor programmeren.")
                                         .arg(plan.holders.size())
                                         .arg(site.name())
                                         .arg(plan.marked.size());
            return m_program.messages().askYesNo(this, title, question, ui::MessageService::Button::No,
                                                 ui::MessageService::Icon::Question) == ui::MessageService::Button::Yes;
        });
    // The order of these checks matters: an import that failed, was refused or found no key
    // holders writes nothing either. Only once those are ruled out does an unset `written` mean
    // that the user declined.
    if (!r.status) {
        report(r.status);
        return;
    }
    if (!r.plan.ok()) {
        // With 18 refusals the box names the first 15 and adds that there are 3 more, so a bad
        // file cannot make it taller than the screen.
        QStringList reasons = r.plan.refusals.mid(0, ReasonsShown);
        if (r.plan.refusals.size() > ReasonsShown)
            reasons << tr("… en nog %1 andere").arg(r.plan.refusals.size() - ReasonsShown);
        m_program.messages().report(this, title, tr("Er is niets ingelezen:\n") + reasons.join(u'\n'),
                                    ui::MessageService::Icon::Exclamation);
        return;
    }
    if (r.plan.holders.isEmpty()) {
        m_program.messages().report(this, title,
                                    tr("Het bestand bevat geen sleutelhouders; er is niets "
                                       "ingelezen."),
                                    ui::MessageService::Icon::Information);
        return;
    }
    if (!r.written)
        return; // the user said no
    m_program.noteLogged(r.logged);
    // Before the message, so the new key holders and reader marks already show behind it.
    reload();
    report(r.status, tr("Ingelezen: ") + r.plan.summary());
}

// A failure is always shown; a success only when `done` has a text. Callers can therefore pass on
// any status without testing it first.
void ReportsWindow::report(const store::Status& status, const QString& done) {
    if (!status)
        m_program.messages().report(this, tr(Caption), status.message(), ui::MessageService::Icon::Exclamation);
    else if (!done.isEmpty())
        m_program.messages().report(this, tr(Caption), done, ui::MessageService::Icon::Information);
}

bool ReportsWindow::event(QEvent* event) {
    // The files may have changed while another window was in use, so coming back reads them again.
    // Any loss of activation counts, also to a dialog of this window itself.
    if (event->type() == QEvent::WindowActivate && m_stale)
        reload();
    else if (event->type() == QEvent::WindowDeactivate)
        m_stale = true;
    return QWidget::event(event);
}

void ReportsWindow::closeEvent(QCloseEvent* event) {
    if (program::WindowPlacement::isNormal(this))
        m_placement.store(this);
    // Closing only schedules the deletion, so the pointer is cleared here: openReports called in
    // between must make a new window, not bring back one about to go.
    if (s_current == this)
        s_current = nullptr;
    event->accept();
}

ReportsWindow* currentReports() {
    return s_current;
}

// The window deletes itself on closing, so a caller must not keep the pointer beyond that. Only a
// new window is loaded here; an open one reloads through event() when its activation finds it
// stale.
ReportsWindow* openReports(program::Program& program) {
    ReportsWindow* w = s_current;
    if (!w) {
        w = new ReportsWindow(program, program.mainWindow ? program.mainWindow->widget() : nullptr);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->reload();
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

// The main program opens the window through this hook, without needing to know the window's class.
// The hook refers to the program it is stored in, so it must not be copied to another one.
void install(program::Program& program) {
    program.openReports = [&program] { openReports(program); };
}

} // namespace reportwindow
