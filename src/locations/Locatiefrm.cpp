#include "Locatiefrm.h"

#include "program/Program.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/Folders.h"
#include "store/Numbers.h"
#include "store/RecordFile.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"
#include "ui/TextField.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace locations {

namespace {

const char* const Title = QT_TRANSLATE_NOOP("locations::Locatiefrm", "Locaties");
constexpr int Columns = 10;
constexpr int MapColumn = 9;
constexpr int MapWidth = store::LocatieRecord::field("Map").width;

// Columns 1 to 9 and the record fields they show; the record keeps its fields in another order.
struct Field {
    const char* header;
    int width;
    QString (store::LocatieRecord::*get)() const;
    void (store::LocatieRecord::*set)(const QString&);
};
using R = store::LocatieRecord;
const Field Fields[Columns - 1] = {
    {"Locatie", R::field("Locatie").width, &R::Locatie, &R::setLocatie},
    {"Adres", R::field("Adres").width, &R::Adres, &R::setAdres},
    {"Plaats", R::field("Plaats").width, &R::Plaats, &R::setPlaats},
    {"Telefoonnr.", R::field("Telefoonnr").width, &R::Telefoonnr, &R::setTelefoonnr},
    {"Contactpersoon", R::field("Contactpersoon").width, &R::Contactpersoon, &R::setContactpersoon},
    {"Mobielnr.", R::field("Mobielnr").width, &R::Mobielnr, &R::setMobielnr},
    {"Fax nummer", R::field("Faxnummer").width, &R::Faxnummer, &R::setFaxnummer},
    {"Internet", R::field("Internet").width, &R::Internet, &R::setInternet},
    {"Map", MapWidth, &R::Map, &R::setMap},
};

QString numberText(int n) {
    return QStringLiteral(" %1").arg(n);
}

} // namespace

Locatiefrm::Locatiefrm(program::Program& program, QWidget* parent) : QWidget(parent, Qt::Window), m_program(program) {
    setObjectName(QStringLiteral("Locatiefrm"));
    setWindowTitle(tr("Locaties "));
    ui::useDesignFont(this);

    txtedit = new QLineEdit(this);
    txtedit->setObjectName(QStringLiteral("txtedit"));
    txtedit->hide();
    txtedit->installEventFilter(this);

    wiscmd = new QPushButton(tr("Wissen"), this);
    wiscmd->setObjectName(QStringLiteral("wiscmd"));
    ui::setGeometryTwips(wiscmd, 120, 3120, 1215, 255);
    wiscmd->setEnabled(false);
    connect(wiscmd, &QPushButton::clicked, this, &Locatiefrm::wiscmd_Click);

    fg1 = new ui::Grid(this);
    fg1->setObjectName(QStringLiteral("fg1"));
    ui::setGeometryTwips(fg1, 120, 120, 9135, 2895);
    fg1->setFixedRows(1);
    fg1->setFixedCols(1);
    connect(fg1, &ui::Grid::KeyPress, this, &Locatiefrm::FG1_KeyPress);
    connect(fg1, &ui::Grid::DblClick, this, &Locatiefrm::FG1_DblClick);
    connect(fg1, &ui::Grid::LeaveCell, this, &Locatiefrm::FG1_LeaveCell);
    connect(fg1, &ui::Grid::MouseDown, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { FG1_MouseDown(x, y); });
    connect(fg1, &ui::Grid::Click, this, &Locatiefrm::FG1_Click);

    setTabOrder(txtedit, wiscmd);
    setTabOrder(wiscmd, fg1);
    Form_Load();
}

QString Locatiefrm::locationFile() const {
    return m_program.baseDir() + store::LocationFileName;
}

void Locatiefrm::report(const QString& text) {
    m_program.messages().report(this, tr(Title), text, ui::MessageService::Icon::Exclamation);
}

void Locatiefrm::Form_Load() {
    fg1->setCols(Columns);
    for (int i = 0; i < Columns; ++i)
        fg1->setColWidth(i, m_program.setting(settings::LocationGridColumn, i));
    m_placement.restore(this);
    txtedit->clear();

    // Found whatever its letter case (and then renamed to lower case), else created holding
    // the fresh working record: one record of zero bytes.
    const store::Status status = site::ensureLocationFile(m_program.baseDir());
    if (!status)
        report(status.message());
}

bool Locatiefrm::event(QEvent* event) {
    // A message box of this window closing hands the focus back; that is no new activation, and
    // a reload then would change the rows under the handler that showed the box.
    if (event->type() == QEvent::WindowActivate && m_busy == 0)
        Form_Activate();
    return QWidget::event(event);
}

void Locatiefrm::Form_Activate() {
    // An edit still open when the user comes back is committed first, so it lands in its own row.
    if (txtedit->isVisible())
        FG1_LeaveCell();
    FG1_laden();
}

void Locatiefrm::FG1_laden() {
    Busy busy(*this);
    m_loading = true;
    txtedit->hide();
    fg1->setRows(2);
    for (int c = 0; c <= 3; ++c)
        fg1->setColAlignment(c, Qt::AlignLeft | Qt::AlignVCenter);

    store::RecordFile file(locationFile(), store::LocatieRecord::Length);
    store::Status status = file.open();
    const int n = status ? file.count() : 0;
    int loaded = 0;
    m_loaded.clear();
    for (int i = 1; i <= n && status; ++i) {
        status = file.read(i, m_record);
        if (!status)
            break;
        m_loaded.append(m_record);
        // Cells are set one by one: a tab inside a field must not shift the columns.
        fg1->addItem(numberText(i));
        const int row = fg1->rows() - 1;
        for (int c = 1; c < Columns; ++c)
            fg1->setTextMatrix(row, c, ui::shownField((m_record.*Fields[c - 1].get)()));
        loaded = i;
    }
    file.close();
    fg1->addItem(numberText(loaded + 1));
    fg1->removeItem(1);
    for (int c = 1; c < Columns; ++c)
        fg1->setTextMatrix(0, c, QString::fromLatin1(Fields[c - 1].header));
    fg1->setRow(0);
    fg1->setCol(3);
    m_loading = false;
    // Closing the message box activates the window again and so reloads; a file that keeps
    // failing is reported once, not in an endless round of boxes.
    const QString error = status ? QString() : status.message();
    if (!error.isEmpty() && error != m_loadError)
        report(error);
    m_loadError = error;
}

// Whether record n is still what the list loaded: a row the list did not load has no record.
bool Locatiefrm::unchangedSinceLoad(int n, const store::LocatieRecord* now) const {
    if (n >= 1 && n <= m_loaded.size())
        return now && now->bytes() == m_loaded[n - 1].bytes();
    return !now;
}

bool Locatiefrm::record_save() {
    Busy busy(*this);
    const int row = fg1->row();
    const int n = int(store::textValue(fg1->textMatrix(row, 0)));
    const site::Result r = site::saveLocation(
        m_program.baseDir(), n, [&](const store::LocatieRecord* now) { return unchangedSinceLoad(n, now); },
        [&](store::LocatieRecord& record) {
            // The record keeps its own reserved fields.
            for (int c = 1; c < Columns; ++c) {
                // The member taken first: GCC 12's UBSan miscompiles the call with the index inline.
                const auto set = Fields[c - 1].set;
                (record.*set)(fg1->textMatrix(row, c));
            }
            m_record = record;
        });
    if (r && n >= 1 && n <= m_loaded.size())
        m_loaded[n - 1] = m_record;
    else if (r && n == m_loaded.size() + 1)
        m_loaded.append(m_record);
    if (!r)
        report(r.status.message());
    return bool(r);
}

bool Locatiefrm::record_wissen(int k) {
    Busy busy(*this);
    const site::Result r = site::deleteLocation(
        m_program.baseDir(), k, [&](const store::LocatieRecord* now) { return unchangedSinceLoad(k, now); });
    if (!r)
        report(r.status.message());
    return bool(r);
}

void Locatiefrm::FG1_KeyPress(QChar key) {
    MSHGridEdit(key.unicode());
}

void Locatiefrm::FG1_DblClick() {
    MSHGridEdit(32);
}

void Locatiefrm::MSHGridEdit(int keyCode) {
    // The number cell is the record number a row is saved under; it is not edited.
    if (fg1->col() == 0)
        return;
    ui::limitToField(txtedit, Fields[fg1->col() - 1].width);
    if (keyCode >= 0 && keyCode <= 32) {
        txtedit->setText(store::shownText(fg1->text()));
        txtedit->setCursorPosition(0);
    } else {
        // Typed, so a character the file cannot hold is refused as in the editor.
        txtedit->clear();
        txtedit->insert(QString(QChar(keyCode)));
    }
    ui::setGeometryTwips(txtedit, ui::toTwips(fg1->x()) + fg1->cellLeft(), ui::toTwips(fg1->y()) + fg1->cellTop(),
                         fg1->cellWidth() - 8, fg1->cellHeight() - 8);
    txtedit->show();
    txtedit->raise();
    txtedit->setFocus();
}

bool Locatiefrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtedit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) { // the edit is dropped, the cell keeps its text
            txtedit->hide();
            fg1->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            txtEdit_KeyPress(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Locatiefrm::txtEdit_KeyPress(QKeyEvent*) {
    FG1_LeaveCell();
}

void Locatiefrm::FG1_LeaveCell() {
    if (m_loading)
        return;
    Busy busy(*this);
    if (txtedit->isVisible()) {
        fg1->setText(txtedit->text());
        txtedit->hide();
        fg1->setFocus();
    }
    const int row = fg1->row();
    if (row < 1 || !record_save())
        return;
    // A stored new-site row gets a new empty row behind it; after a failed save the row stays
    // the new-site row, so no record number is skipped.
    if (row == fg1->rows() - 1) {
        fg1->addItem(numberText(fg1->rows()));
        fg1->setFocus();
    }
}

void Locatiefrm::FG1_MouseDown(int x, int y) {
    m_numberColumn = x < fg1->colWidth(0);
    m_header = y < fg1->cellHeight();
}

void Locatiefrm::FG1_Click() {
    if (m_numberColumn && !m_header)
        chooseSite();
    else
        enableWissen();
}

void Locatiefrm::enableWissen() {
    const int row = fg1->row();
    wiscmd->setEnabled(fg1->col() == 1 && row >= 1 && row < fg1->rows() - 1);
}

void Locatiefrm::wiscmd_Click() {
    Busy busy(*this);
    const int row = fg1->row();
    const QString prompt = tr("Wissen regel ") + numberText(row);
    if (m_program.messages().askYesNo(this, tr("Locatie gegevens weggooien"), prompt) ==
        ui::MessageService::Button::Yes) {
        // The reload that follows rebuilds every row, the removed one included.
        if (record_wissen(row))
            FG1_laden();
    }
    wiscmd->setEnabled(false);
}

void Locatiefrm::chooseSite() {
    Busy busy(*this);
    FG1_LeaveCell();
    const int row = fg1->row();
    if (fg1->textMatrix(row, MapColumn).trimmed().isEmpty()) {
        // A name that cannot be a folder name is not stored as the site's folder either.
        const QString fromName = fg1->textMatrix(row, 1).left(MapWidth);
        if (const store::Status s = store::checkFolderName(fromName); !s) {
            report(s.message() + tr("\nVul bij Map een mapnaam in. De locatie is niet gekozen."));
            return;
        }
        fg1->setTextMatrix(row, MapColumn, fromName);
        if (!record_save())
            return;
    }
    const QString folder = fg1->textMatrix(row, MapColumn).left(MapWidth);
    if (folder.trimmed().isEmpty()) {
        enableWissen();
        return;
    }
    // The folder must lie inside "bestanden" and exist before the data set switches to it.
    store::Status status = store::checkFolderName(folder);
    if (status)
        status = store::ensureSubFolder(m_program.baseDir(), folder);
    if (!status) {
        report(status.message() + tr("\nDe locatie is niet gekozen."));
        return;
    }
    // The windows of the site in use let go of it first.
    if (m_program.folders().dataDir(folder) != m_program.DataDir() && m_program.leavingSite && !m_program.leavingSite())
        return;
    program::MainWindowLink* main = m_program.mainWindow;
    if (main)
        main->setLocationLabel(fg1->textMatrix(row, 1));
    m_program.SubDir = folder;
    m_program.noteLogged(site::chooseSite(m_program.DataDir(), fg1->textMatrix(row, 1), folder).logged);
    if (main)
        main->setUsable(true);
    close();
    if (main) {
        main->reloadReaders();
        main->activate();
    }
}

void Locatiefrm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A window of its own: putting the main window out of use (while the access matrix is open)
    // would otherwise disable it along with its parent.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        setEnabled(true);
}

void Locatiefrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int width = std::max(0, ui::toTwips(frameGeometry().width()) - 400);
    fg1->resize(ui::toPixels(width), ui::toPixels(ui::fittedGridHeight(this, fg1)));
}

void Locatiefrm::closeEvent(QCloseEvent* event) {
    Form_Unload();
    QWidget::closeEvent(event);
}

void Locatiefrm::Form_Unload() {
    // An edit still open is kept, as leaving the cell would keep it.
    if (txtedit->isVisible())
        FG1_LeaveCell();
    if (m_placement.store(this))
        for (int i = 0; i < Columns; ++i)
            m_program.setSetting(settings::LocationGridColumn, fg1->colWidth(i), i);
    m_program.setSetting(settings::SubDir, m_program.SubDir);
    if (m_program.mainWindow)
        m_program.mainWindow->setUsable(true);
}

} // namespace locations
