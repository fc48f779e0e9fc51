#include "ReaderGrid.h"

#include "program/Program.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/Numbers.h"
#include "store/RecordFile.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"
#include "ui/TextField.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

using store::AutonoomRecord;
using store::Status;

namespace readers {

namespace {

constexpr double MarkPoints = 20;
// Both limits come from the record layout, so the editor cannot take more than the field stores.
constexpr int NameLength = store::AutonoomRecord::field("LezerNaam").width;
constexpr int CodeLength = store::AutonoomRecord::field("LezerKode").width;
const QString HexDigits = QStringLiteral("0123456789ABCDEF");

// The LED and relay words: shown in the program's language, stored and understood in Dutch.
const char* const OptionWords[] = {
    QT_TRANSLATE_NOOP("readers::ReaderGrid", "Intern"), QT_TRANSLATE_NOOP("readers::ReaderGrid", "Extern"),
    QT_TRANSLATE_NOOP("readers::ReaderGrid", "Extern Invers"), QT_TRANSLATE_NOOP("readers::ReaderGrid", "Houd"),
    QT_TRANSLATE_NOOP("readers::ReaderGrid", "Tijd")};

QString shownOption(const QString& dutch) {
    return ReaderGrid::tr(dutch.toUtf8().constData());
}

// Undoes shownOption by translating each known word and comparing. Text that matches none, such as
// an empty cell, comes back as it is.
QString storedOption(const QString& shown) {
    for (const char* word : OptionWords)
        if (ReaderGrid::tr(word) == shown)
            return QString::fromUtf8(word);
    return shown;
}

// What a code cell may hold, however the text got into the editor (typed, pasted or dropped).
QString codeText(const QString& text) {
    // Filters first and cuts afterwards, so dropped characters do not use up the length: "12 g-3f"
    // becomes "123F".
    QString code;
    for (QChar c : text.toUpper())
        if (HexDigits.contains(c))
            code += c;
    return code.left(CodeLength);
}

} // namespace

ReaderGrid::ReaderGrid(program::Program& program, ui::Grid& grid, QLineEdit& editor, QListWidget& list,
                       QPushButton& wis)
    : m_program(program), fg2(grid), txtedit(editor), List1(list), wiscmd(wis) {
    connect(&fg2, &ui::Grid::MouseDown, this, &ReaderGrid::fg2_MouseDown);
    connect(&fg2, &ui::Grid::Click, this, &ReaderGrid::fg2_Click);
    connect(&fg2, &ui::Grid::DblClick, this, &ReaderGrid::Fg2_DblClick);
    connect(&fg2, &ui::Grid::LeaveCell, this, &ReaderGrid::Fg2_LeaveCell);
    connect(&fg2, &ui::Grid::Scroll, this, &ReaderGrid::fg2_Scroll);
    // A pick with the mouse or a move with the keyboard both take the entry.
    connect(&List1, &QListWidget::itemSelectionChanged, this, &ReaderGrid::List1_Click);
    connect(&List1, &QListWidget::itemClicked, this, &ReaderGrid::List1_Click);
    txtedit.installEventFilter(this);
}

// The last row is the new-reader row. With 5 rows, row 0 is the title, rows 1 to 3 are readers and
// row 4 is the new one, which only isEditRow accepts.
bool ReaderGrid::isReaderRow(int row) const {
    return m_editable && row >= 1 && row <= fg2.rows() - 2;
}

bool ReaderGrid::isEditRow(int row) const {
    return m_editable && row >= 1 && row <= fg2.rows() - 1;
}

// Read from the cell and not from the row index, because sorting moves rows away from their record
// numbers.
int ReaderGrid::currentReaderNumber() const {
    return int(store::textValue(fg2.textMatrix(fg2.row(), ColNumber)));
}

void ReaderGrid::report(const QString& text) {
    m_program.messages().report(fg2.window(), tr("Torvane"), text, ui::MessageService::Icon::Exclamation);
}

// ---- loading ----

void ReaderGrid::fg2_laden() {
    // Has to come before the grid is cleared: an open edit is written into the current row and
    // saved from its cells.
    closeEditors();
    // From here to the end, a LeaveCell or Scroll signal raised by the filling saves nothing and
    // appends no row.
    Loading = true;
    fg2.setVisible(false);
    fg2.clear();
    fg2.setRows(2);
    fg2.setCols(ColumnCount);
    writeTitles();
    const Status s = loadRows();
    m_editable = s.isOk();
    if (m_editable) {
        m_loadError.clear();
        fg2.setCol(ColMark);
        // The number counts on the blank row 1 still being there: title, blank row and 3 readers
        // make 5 rows, so the new reader gets 4. Only then is the blank row removed.
        fg2.addItem(QStringLiteral(" \t") + QString::number(fg2.rows() - 1));
        fg2.removeItem(1);
    } else {
        // Without the file's rows a new-reader row could overwrite a record that is there, so the
        // grid stays empty and takes no edits until a load succeeds.
        fg2.setRows(2);
        if (s.message() != m_loadError)
            report(s.message() + tr("\nDe lezerslijst blijft leeg tot het bestand weer te lezen is."));
        m_loadError = s.message();
    }
    fg2.setRow(1);
    fg2.setVisible(true);
    fg2.setRow(1);
    fg2.setFocus();
    Loading = false;
}

void ReaderGrid::writeTitles() {
    // The order must follow the Column enum, as the loop below uses the column as index.
    const QStringList titles = {QString(), QString(),    tr("LezerNaam"), tr("aantalsleutels"), tr("lezerkode"),
                                tr("LED"), tr("Relais"), tr("Tijd"),      tr("Datum")};
    fg2.setColAlignment(ColMark, Qt::AlignCenter);
    for (int c = 0; c < ColumnCount; ++c)
        fg2.setTextMatrix(0, c, titles[c]);
    for (int c : {ColCode, ColLed, ColRelais})
        fg2.setColAlignment(c, Qt::AlignHCenter | Qt::AlignTop);
}

Status ReaderGrid::loadRows() {
    const QString dir = m_program.DataDir();
    if (dir.isEmpty())
        return Status::fail(tr("Er is geen geldige locatie gekozen."));
    m_loaded.clear();
    store::RecordFile file(dir + store::ReaderFileName, AutonoomRecord::Length);
    Status s = file.open();
    const int n = s ? file.count() : 0;
    AutonoomRecord r;
    // Records count from 1, so record i lands at m_loaded[i - 1]. The first failed read ends the
    // loop, and fg2_laden then cuts off the rows already added.
    for (int i = 1; s && i <= n; ++i) {
        s = file.read(i, r);
        if (s) {
            m_loaded.append(r);
            addReaderRow(i, r);
        }
    }
    return s;
}

void ReaderGrid::addReaderRow(int number, const AutonoomRecord& r) {
    // While Prog_Ok is set, a record stored with X is shown without its mark.
    const bool marked = r.Gewijzigd() == QStringLiteral("X") && !m_program.Prog_Ok;
    const QStringList cells = {marked ? QStringLiteral("X") : QStringLiteral(" "),
                               QString::number(number),
                               ui::shownField(r.LezerNaam()),
                               QString::number(r.AantalSleutels()),
                               ui::shownField(r.LezerKode()),
                               shownOption(store::werking::ledText(r.Werking())),
                               shownOption(store::werking::relaisText(r.Werking())),
                               QString::number(r.RelaisTijd()),
                               ui::shownField(r.Datum())};
    // Cell by cell rather than as tab-separated text: a tab inside a stored name stays in its cell.
    fg2.addItem(QString());
    const int row = fg2.rows() - 1;
    for (int c = 0; c < ColumnCount; ++c)
        fg2.setTextMatrix(row, c, cells[c]);
    markCell(row);
}

// Sets only the look of the cell. Each loaded row gets it, marked or not, and the text is set by
// the caller.
void ReaderGrid::markCell(int row) {
    fg2.setCellAlignmentAt(row, ColMark, Qt::AlignCenter);
    fg2.setCellForeColorAt(row, ColMark, ui::ColorRed);
    fg2.setCellFontSizeAt(row, ColMark, MarkPoints);
}

// ---- mouse and clicks ----

void ReaderGrid::fg2_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    HeaderHit = false;
    Col1Hit = false;
    // With a mark column 300 wide and a number column 500 wide, x = 200 is a hit in column 0, x =
    // 400 one in column 1, and x = 900 in neither.
    if (x < fg2.colWidth(ColMark) + fg2.colWidth(ColNumber)) {
        Col0Hit = true;
        if (x > fg2.colWidth(ColMark)) {
            Col1Hit = true;
            Col0Hit = false;
        }
    }
    if (y < fg2.cellHeight())
        HeaderHit = true;
}

void ReaderGrid::fg2_Click() {
    // The programming window is modal, so the rest of this click runs after it has closed.
    if (Col0Hit)
        Sleutel_Laden();
    const int col = fg2.col();
    // A title click sorts; it opens no list over the title.
    if ((col == ColLed || col == ColRelais || col == ColTime) && !HeaderHit && isEditRow(fg2.row()))
        openList(col);
    else
        List1.hide();
    if (HeaderHit)
        sortRows();
    if (Col1Hit && !HeaderHit) {
        // Saves an open edit before the matrix opens, and on the new-reader row adds the next one
        // below it.
        Fg2_LeaveCell();
        openAccessMatrix();
        return;
    }
    wiscmd.setEnabled(fg2.col() == ColName && isReaderRow(fg2.row()));
}

void ReaderGrid::sortRows() {
    if (!m_editable || fg2.rows() < 3)
        return;
    // The new-reader row stays last, so it keeps the next record number at the bottom.
    const int last = fg2.rows() - 1;
    QStringList newRow;
    for (int c = 0; c < fg2.cols(); ++c)
        newRow << fg2.textMatrix(last, c);
    fg2.removeItem(last);
    if (Col1Hit) {
        fg2.setCol(ColNumber);
        // As numbers, 10 comes after 9; as text it would come before 2.
        fg2.sort(ui::Grid::SortMode::Numeric);
    } else {
        fg2.sort(ui::Grid::SortMode::Generic);
    }
    fg2.addItem(newRow.join(u'\t'));
}

void ReaderGrid::Sleutel_Laden() {
    // Cleared before any return, so one press starts programming at most once.
    Col0Hit = false;
    // The title and the new-reader row have no reader record to program.
    if (!isReaderRow(fg2.row()))
        return;
    if (m_program.programReader)
        m_program.programReader(currentReaderNumber());
    else
        m_program.reportMissingWindow(tr("Programmeersleutel"));
}

void ReaderGrid::openAccessMatrix() {
    // Checked before the main window is put out of use; otherwise it would be left disabled with
    // no matrix opened.
    if (!m_program.openAccessMatrix) {
        m_program.reportMissingWindow(tr("Sleutelhouders"));
        return;
    }
    if (m_program.mainWindow)
        m_program.mainWindow->setUsable(false);
    m_program.openAccessMatrix();
}

// ---- the drop-down list ----

void ReaderGrid::placeOverCell(QWidget& widget, int heightTwips) {
    // The position is the grid's own place in its parent plus the cell's place in the grid, so the
    // widget must have the same parent as the grid. The grid's pixels are turned into twips first,
    // to match the cell's measures.
    ui::setGeometryTwips(&widget, ui::toTwips(fg2.x()) + fg2.cellLeft(), ui::toTwips(fg2.y()) + fg2.cellTop(),
                         fg2.cellWidth() - 8, heightTwips);
    widget.raise();
}

void ReaderGrid::openList(int col) {
    const int row = fg2.row();
    // Remembers the folder this edit belongs to, which closeEditors compares before it saves
    // anything.
    m_editDir = m_program.DataDir();
    // Shows which row the list belongs to; List1_Click puts the fixed colour back.
    fg2.setCellBackColorAt(row, ColNumber, ui::ColorBlue);
    // Filling the list and preselecting an entry also change its selection, which must not reach
    // List1_Click as a pick.
    const QSignalBlocker block(List1);
    List1.clear();
    const int h = fg2.cellHeight();
    if (col == ColLed) {
        List1.addItems({tr("Intern"), tr("Extern"), tr("Extern Invers")});
        placeOverCell(List1, 5 * h);
    } else if (col == ColRelais) {
        List1.addItems({tr("Houd"), tr("Tijd")});
        placeOverCell(List1, 2 * h);
    } else {
        for (int i = 1; i <= 60; ++i)
            List1.addItem(QString::number(i));
        placeOverCell(List1, 3 * h);
        const double v = store::textValue(fg2.textMatrix(row, ColTime));
        // A cell holding 15 preselects row 14 and scrolls it to the top; 0 or 61 is not in the
        // list and selects nothing.
        if (v >= 1 && v <= 60 && v == int(v)) {
            List1.setCurrentRow(int(v) - 1);
            List1.scrollToItem(List1.item(int(v) - 1), QAbstractItemView::PositionAtTop);
        } else {
            List1.setCurrentRow(-1);
            List1.scrollToTop();
        }
    }
    List1.show();
    List1.setFocus();
}

// Serves both as the handler of a pick and as the way to close the list: other methods call it
// freely, since it does nothing while the list is hidden.
void ReaderGrid::List1_Click() {
    if (List1.isHidden())
        return;
    // Asked before hiding, which takes the focus away. The grid gets the focus only if the list
    // had it, so a control the user has moved to keeps it.
    const bool hadFocus = List1.hasFocus();
    List1.hide();
    fg2.setCellBackColorAt(fg2.row(), ColNumber, fg2.backColorFixed());
    if (hadFocus)
        fg2.setFocus();
    const QList<QListWidgetItem*> picked = List1.selectedItems();
    if (picked.isEmpty())
        return;
    fg2.setText(picked.first()->text());
    // The cell text and the mark must both be in the row before record_save, which reads them from
    // there.
    Prog_Flag();
    record_save();
}

// ---- the editor ----

void ReaderGrid::Fg2_DblClick() {
    const int col = fg2.col();
    if ((col != ColName && col != ColCode) || !isEditRow(fg2.row()))
        return;
    m_editDir = m_program.DataDir();
    txtedit.setAlignment(col == ColName ? Qt::AlignLeft : Qt::AlignHCenter);
    ui::limitToField(&txtedit, col == ColName ? NameLength : CodeLength);
    const QString text = fg2.text().trimmed();
    txtedit.setText(text);
    placeOverCell(txtedit, fg2.cellHeight() - 8);
    txtedit.show();
    txtedit.setFocus();
    txtedit.setCursorPosition(text.isEmpty() ? 0 : 1);
}

void ReaderGrid::txtEdit_KeyPress(QChar& key) {
    // Enter goes through the leave-cell handler, so on the new-reader row it also adds the next
    // one. The null key tells eventFilter to swallow the press.
    if (key == u'\r') {
        key = QChar();
        Fg2_LeaveCell();
        return;
    }
    if (fg2.col() != ColCode)
        return;
    key = key.toUpper();
    // In the code column "a" comes back as "A", "g" is dropped and backspace passes.
    if (!HexDigits.contains(key) && key != u'\b' && key != u'\r')
        key = QChar();
}

bool ReaderGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &txtedit || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* press = static_cast<QKeyEvent*>(event);
    if (press->key() == Qt::Key_Escape) { // the edit is dropped, the cell keeps its text
        txtedit.hide();
        fg2.setFocus();
        return true;
    }
    QChar key;
    if (press->key() == Qt::Key_Return || press->key() == Qt::Key_Enter)
        key = u'\r';
    else if (!press->text().isEmpty())
        key = press->text().front();
    // Tab moves on and Delete is an editing key: neither is a typed character.
    if (key.isNull() || key == u'\t' || key.unicode() == 0x7F)
        return false;
    const QChar typed = key;
    txtEdit_KeyPress(key);
    if (key.isNull())
        return true;
    // The event still carries the character as typed, so the changed one is inserted here and the
    // press is swallowed.
    if (key != typed) {
        txtedit.insert(QString(key));
        return true;
    }
    return false;
}

// Writes to the current cell, so it has to run while that is still the cell the editor was opened
// on.
void ReaderGrid::commitEditor() {
    if (txtedit.isHidden())
        return;
    const bool code = fg2.col() == ColCode;
    fg2.setText(code ? codeText(txtedit.text()) : txtedit.text());
    const bool hadFocus = txtedit.hasFocus();
    // Hidden before saving: a stale save reloads the grid, and closeEditors would otherwise commit
    // the same edit again.
    txtedit.hide();
    if (hadFocus)
        fg2.setFocus();
    // A code edit marks the reader; a name edit is saved with the mark as it was.
    if (code)
        Prog_Flag();
    record_save();
}

// An editor or list still open when the grid reloads belongs to rows about to go: its edit is
// saved while the data folder is still the one it was opened on, and dropped otherwise.
void ReaderGrid::closeEditors() {
    if (m_program.DataDir() == m_editDir) {
        // Keeps a stale save from starting a second load inside the one that is closing the
        // editors.
        m_closingEditors = true;
        List1_Click();
        commitEditor();
        m_closingEditors = false;
    }
    txtedit.hide();
    List1.hide();
}

void ReaderGrid::Fg2_LeaveCell() {
    List1_Click();
    if (Loading)
        return;
    commitEditor();
    // Leaving the new-reader row turns it into an ordinary row, even if nothing was typed. With 5
    // rows, row 4 holds number 4 and the row added gets number 5.
    if (m_editable && fg2.row() == fg2.rows() - 1)
        fg2.addItem(QStringLiteral("\t") + QString::number(fg2.rows()));
}

void ReaderGrid::fg2_Scroll() {
    if (Loading)
        return;
    // A list left open would hover over another row than the one it changes; an edit scrolled
    // away is saved as leaving the cell saves it, so it cannot vanish at the next reload.
    List1_Click();
    commitEditor();
}

// ---- saving ----

void ReaderGrid::Prog_Flag() {
    const int row = fg2.row();
    markCell(row);
    fg2.setTextMatrix(row, ColMark, QStringLiteral("X"));
}

// The list stays in record order however the rows are sorted. With 3 records loaded, 1 to 3 give a
// record, 0 and 4 give null.
const AutonoomRecord* ReaderGrid::loaded(int n) const {
    return n >= 1 && n <= m_loaded.size() ? &m_loaded[n - 1] : nullptr;
}

bool ReaderGrid::unchangedSinceLoad(int n, const AutonoomRecord* now) const {
    const AutonoomRecord* then = loaded(n);
    // A loaded record must still be there with the same bytes. One that was not loaded must still
    // be absent, so new reader 4 does not overwrite a record 4 added to the file in the meantime.
    return then ? now && now->bytes() == then->bytes() : !now;
}

void ReaderGrid::record_save() {
    const int row = fg2.row();
    const int n = currentReaderNumber();
    if (n < 1 || !m_editable) {
        List1_Click();
        return;
    }
    if (fg2.textMatrix(row, ColKeys).isEmpty())
        fg2.setTextMatrix(row, ColKeys, QStringLiteral("0"));
    const auto cell = [&](int c) { return fg2.textMatrix(row, c); };
    AutonoomRecord saved;
    // The first function decides whether the record may still be replaced, the second fills it
    // from the row's cells. The date is today's and is not taken from its cell.
    const site::Result r = site::saveReader(
        m_program.DataDir(), n, [&](const AutonoomRecord* now) { return unchangedSinceLoad(n, now); },
        [&](AutonoomRecord& r) {
            r.setLezerNaam(cell(ColName));
            r.setAantalSleutels(qint16(store::textInt(cell(ColKeys))));
            r.setLezerKode(cell(ColCode));
            r.setRelaisTijd(qint16(store::textInt(cell(ColTime))));
            r.setDatum(store::todayText());
            r.setGewijzigd(cell(ColMark));
            r.setWerking(store::werking::fromTexts(storedOption(cell(ColLed)), storedOption(cell(ColRelais))));
            saved = r;
        });
    m_program.noteLogged(r.logged);
    if (r) {
        // The row now stands for what it stored: its next edit begins from there.
        if (n <= m_loaded.size())
            m_loaded[n - 1] = saved;
        else if (n == m_loaded.size() + 1)
            m_loaded.append(saved);
        return;
    }
    // A stale row is reloaded and its edit is lost; after another failure the typed text stays in
    // the grid, and the message says it is not stored.
    if (r.stale) {
        report(r.status.message());
        if (!m_closingEditors) // else the load under way shows the files
            fg2_laden();
        return;
    }
    report(r.status.message() +
           tr("\nDe wijziging van lezer %1 staat alleen in de lijst en is niet opgeslagen.").arg(n));
}

void ReaderGrid::clearProgrammedMark() {
    const int row = fg2.row();
    fg2.setTextMatrix(row, ColMark, QString());
    const int n = currentReaderNumber();
    // Only a reader that is in the file: writing past its end would add an empty reader.
    if (!m_editable || !loaded(n))
        return;
    // Changes only the mark and leaves the record's other fields alone, so it does not compare
    // with the loaded copy as record_save does.
    const site::Result r = site::saveReader(m_program.DataDir(), n, site::anyRecord<AutonoomRecord>,
                                            [](AutonoomRecord& r) { r.setGewijzigd(QStringLiteral(" ")); });
    m_program.noteLogged(r.logged);
    if (!r)
        report(r.status.message());
}

// ---- deleting ----

void ReaderGrid::wiscmd_Click() {
    const int row = fg2.row();
    if (!isReaderRow(row))
        return;
    // Read before the row is removed, as the row index then no longer points at this reader.
    const QString number = fg2.textMatrix(row, ColNumber);
    if (m_program.messages().askYesNo(fg2.window(), tr("Locatie gegevens weggooien"), tr("Wissen regel ") + number) !=
        ui::MessageService::Button::Yes)
        return;
    const int k = int(store::textValue(number));
    fg2.removeItem(row);
    const int top = fg2.topRow();
    // A row that was never saved has no record to remove.
    if (loaded(k)) {
        const site::Result r = site::deleteReader(
            m_program.DataDir(), k, [&](const AutonoomRecord* now) { return unchangedSinceLoad(k, now); });
        m_program.noteLogged(r.logged);
        if (r.stale)
            report(r.status.message());
        else if (!r)
            report(r.status.message() + tr("\nLezer %1 is niet verwijderd.").arg(k));
    }
    // Reloads whatever the outcome, so a reader that could not be deleted comes back into the
    // list.
    fg2_laden();
    // The reload goes back to row 1, so the old scroll position is restored, held to the last row
    // now that the list may be shorter.
    fg2.setTopRow(std::min(top, fg2.rows() - 1));
}

} // namespace readers
