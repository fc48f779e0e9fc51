#include "SleutelFrm.h"

#include "changelog/Logboek.h"
#include "site/Operations.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/Folders.h"
#include "store/Numbers.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"
#include "store/TextCodec.h"
#include "ui/DefaultButton.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"
#include "ui/TextField.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <array>
#include <charconv>
#include <cstring>

namespace accessmatrix {

namespace {

QPointer<SleutelFrm> s_current;

constexpr int FirstReaderCol = 5;
constexpr int GridLeft = 240;
constexpr int GridTop = 600;
constexpr int LabelHeight = 255;
constexpr int LabelWidth = 2500;

// Column 0 of a row: the record number with one leading blank, made in one piece (a load makes
// one for every key holder).
QString numberText(int n) {
    char text[16] = {' '};
    const char* end = std::to_chars(text + 1, text + sizeof text, n).ptr;
    return QString::fromLatin1(text, end - text);
}

// The colours of the reader cells, by access code: bit 0 Toegang1, bit 1 Toegang2 (blue
// winning), NoAccessCode for a reader above 128.
constexpr char NoAccessCode = 4;
const std::vector<quint32> AccessColours = {ui::SysWindowBackground, ui::ColorGreen, ui::ColorBlue, ui::ColorBlue,
                                            NoAccessBitColor};

// Byte i of Spread[x] is bit i of x: the codes of eight readers from one byte of each set at once.
constexpr std::array<quint64, 256> Spread = [] {
    std::array<quint64, 256> t{};
    for (unsigned x = 0; x < 256; ++x)
        for (unsigned bit = 0; bit < 8; ++bit)
            t[x] |= quint64(x >> bit & 1u) << (8 * bit);
    return t;
}();

// The access codes of a key holder's reader cells, straight from the bytes of the two sets.
void accessCodes(QByteArrayView toegang1, QByteArrayView toegang2, QByteArray& codes) {
    char* to = codes.data();
    const int inSets = int(std::min<qsizetype>(codes.size(), store::MaxAccessReaders));
    int j = 0;
    for (; j + 8 <= inSets; j += 8)
        qToLittleEndian(Spread[quint8(toegang1[j / 8])] | Spread[quint8(toegang2[j / 8])] << 1, to + j);
    for (; j < inSets; ++j) // the readers of a last byte in part
        to[j] = char((quint8(toegang1[j / 8]) >> (j % 8) & 1u) | (quint8(toegang2[j / 8]) >> (j % 8) & 1u) << 1);
    std::fill(to + inSets, to + codes.size(), NoAccessCode);
}

int twipsX(const QWidget* w) {
    return ui::toTwips(w->x());
}
int twipsY(const QWidget* w) {
    return ui::toTwips(w->y());
}

} // namespace

SleutelFrm::SleutelFrm(program::Program& program, QWidget* parent) : QWidget(parent, Qt::Window), m_program(program) {
    setObjectName(QStringLiteral("sleutelfrm"));
    setWindowTitle(tr("sleutelhouders"));
    ui::useDesignFont(this);

    const auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        ui::setGeometryTwips(b, left, 120, 735, 375);
        return b;
    };
    m_cancelcmd = button("cancelcmd", tr("Sluiten"), 240);
    m_zoekcmd = button("zoekcmd", tr(" Zoeken"), 1200);
    m_Nieuwcmd = button("Nieuwcmd", tr("Nieuw"), 2160);
    ui::makeDefaultButton(m_cancelcmd);
    m_filtertxt = new QLineEdit(this);
    m_filtertxt->setObjectName(QStringLiteral("filtertxt"));
    m_filtertxt->setPlaceholderText(tr("Filter"));
    ui::setGeometryTwips(m_filtertxt, 3120, 120, 2400, 375);

    m_fg3 = new ui::Grid(this);
    m_fg3->setObjectName(QStringLiteral("fg3"));
    ui::setGeometryTwips(m_fg3, GridLeft, GridTop, 5655, 4995);
    m_fg3->setCols(FirstReaderCol + 1);
    m_fg3->setRows(2);
    m_fg3->setFixedRows(1);
    m_fg3->setFixedCols(FirstReaderCol);
    // The current cell is not highlighted: its colour is the access state.
    m_fg3->setBackColorSel(ui::SysWindowBackground);
    m_fg3->setBackColorBkg(ui::SysWindowBackground);

    m_Locatietxt = new QLineEdit(this);
    m_Locatietxt->setObjectName(QStringLiteral("Locatietxt"));
    m_Locatietxt->setReadOnly(true);
    m_Locatietxt->setFocusPolicy(Qt::NoFocus);
    m_Locatietxt->hide();

    m_txtedit = new QLineEdit(this);
    m_txtedit->setObjectName(QStringLiteral("txtedit"));
    m_txtedit->hide();

    connect(m_cancelcmd, &QPushButton::clicked, this, &SleutelFrm::cancelcmd_Click);
    connect(m_zoekcmd, &QPushButton::clicked, this, &SleutelFrm::zoekcmd_Click);
    connect(m_Nieuwcmd, &QPushButton::clicked, this, &SleutelFrm::Nieuwcmd_Click);
    connect(m_filtertxt, &QLineEdit::textChanged, this, &SleutelFrm::filtertxt_Change);
    connect(m_fg3, &ui::Grid::MouseDown, this, &SleutelFrm::fg3_MouseDown);
    connect(m_fg3, &ui::Grid::Click, this, &SleutelFrm::fg3_Click);
    connect(m_fg3, &ui::Grid::DblClick, this, &SleutelFrm::fg3_DblClick);
    connect(m_fg3, &ui::Grid::LeaveCell, this, &SleutelFrm::fg3_LeaveCell);
    connect(m_fg3, &ui::Grid::Scroll, this, &SleutelFrm::fg3_Scroll);
    connect(m_fg3, &ui::Grid::ColWidthChanged, this, &SleutelFrm::fg3_ColWidthChanged);

    s_current = this;
}

SleutelFrm::~SleutelFrm() = default;

// ---- opening and closing

void SleutelFrm::Form_Load() {
    m_fg3->setColWidth(FirstReaderCol, m_program.setting(settings::MatrixGridColumn, FirstReaderCol));
    for (int c = 0; c < FirstReaderCol; ++c)
        m_fg3->setColWidth(c, m_program.setting(settings::MatrixGridColumn, c));

    m_placement.restore(this);
    Form_Resize();
    m_txtedit->clear();
    openDataSet();
}

// Finds or creates "bestanden", the site's folder and its key-holder file. Without a site the
// location window is shown; the matrix then stays empty until a site is chosen and the window
// is activated again.
void SleutelFrm::openDataSet() {
    bool found = false;
    store::Status status = store::ensureSubFolder(m_program.folders().appDir(), QStringLiteral("bestanden"), &found);
    if (!found)
        m_program.SubDir.clear();
    report(status);
    if (m_program.SubDir.trimmed().isEmpty()) {
        if (m_program.openLocations)
            m_program.openLocations(false);
        return;
    }
    status = store::ensureSubFolder(m_program.baseDir(), m_program.SubDir);
    if (status)
        status = site::ensureKeyHolderFile(m_program.DataDir(), m_program.SleutelBuffer);
    report(status);
}

void SleutelFrm::Form_Activate() {
    fg3_laden();
    const int stored = m_program.setting(settings::MatrixTopRow);
    const int top = filtering() ? rowOfRecord(stored) : stored;
    if (top >= m_fg3->fixedRows() && top < m_fg3->rows() - 1)
        m_fg3->setTopRow(top);
    m_stale = false;
}

void SleutelFrm::Form_Resize() {
    ui::setGeometryTwips(m_fg3, twipsX(m_fg3), twipsY(m_fg3), std::max(0, ui::toTwips(width()) - 500),
                         ui::fittedGridHeight(this, m_fg3));
}

void SleutelFrm::cancelcmd_Click() {
    close();
}

void SleutelFrm::Form_Unload() {
    commitEdit();
    if (s_current == this)
        s_current = nullptr;
    if (program::WindowPlacement::isNormal(this))
        storeSettings();
    if (program::MainWindowLink* main = m_program.mainWindow) {
        main->setUsable(true);
        main->activate();
    }
}

void SleutelFrm::storeSettings() {
    for (int c = 0; c <= FirstReaderCol; ++c)
        m_program.setSetting(settings::MatrixGridColumn, m_fg3->colWidth(c), c);
    m_placement.store(this);
    m_program.setSetting(settings::MatrixTopRow, topRowSetting());
}

bool SleutelFrm::event(QEvent* event) {
    // Not during a load: a message box shown by it gives the window back its activation.
    if (event->type() == QEvent::WindowActivate && m_stale && !GridLoading)
        Form_Activate();
    else if (event->type() == QEvent::WindowDeactivate)
        m_stale = true;
    return QWidget::event(event);
}

void SleutelFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void SleutelFrm::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

// ---- building the grid

void SleutelFrm::fg3_laden() {
    GridLoading = true;
    commitEdit(); // an edit still open would otherwise land in whatever cell is left next
    m_site.bind(m_program);
    m_fg3->hide();
    const int readerWidth = m_fg3->colWidth(FirstReaderCol);
    m_fileStamps = fileStamps(); // before the reads: a write in between makes the next filter change load again
    const QByteArray holders = readWhole(store::KeyHolderFileName, store::SleutelRecord::Length);
    const QByteArray readers = readWhole(store::ReaderFileName, store::AutonoomRecord::Length);
    const int m = int(readers.size() / store::AutonoomRecord::Length);
    m_holders = holders;
    m_searchText.clear();

    m_fg3->setRows(1);
    m_fg3->clear();
    m_fg3->setCols(std::max(m + FirstReaderCol, FirstReaderCol + 1));
    m_fg3->setColAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    m_fg3->setColAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    m_fg3->setTextMatrix(0, 1, tr("Naam"));
    m_fg3->setTextMatrix(0, 2, tr("Adres"));
    m_fg3->setTextMatrix(0, 3, tr("Plaats"));
    loadRows(holders, m);
    loadReaderTitles(readers, readerWidth);
    m_fg3->setFixedCols(FirstReaderCol);
    colourFixedCells();
    m_allRows = m_fg3->saveRows();
    if (filtering())
        showFiltered();
    LeftColAtLabel = m_fg3->leftCol();
    preselectReader();
    m_fg3->show();
    m_fg3->setFocus();
    GridLoading = false;
}

// One row per key holder, read in place from the file's bytes: one call a row for its texts and
// one for its reader cells' colours.
void SleutelFrm::loadRows(const QByteArray& holders, int readerCount) {
    using H = store::SleutelRecord;
    const int k = int(holders.size() / H::Length);
    m_fg3->setRows(k + 1);
    QByteArray codes(readerCount, '\0');
    for (int row = 1; row <= k; ++row) {
        const char* h = holders.constData() + qsizetype(row - 1) * H::Length;
        const auto shown = [h](const store::FieldDescription& f) { return ui::shownField(h + f.offset, f.width); };
        m_fg3->setRowTexts(row, {numberText(row), shown(H::field("Naam")), shown(H::field("Adres")),
                                 shown(H::field("Woonplaats")), shown(H::field("MatrixTekst"))});
        accessCodes(QByteArrayView(h + H::Toegang1Offset, H::AccessSetLength),
                    QByteArrayView(h + H::Toegang2Offset, H::AccessSetLength), codes);
        m_fg3->setRowBackColors(row, FirstReaderCol, codes, AccessColours);
    }
    // The shared buffer ends as a pass through every record leaves it: holding the last.
    if (k > 0)
        m_program.SleutelBuffer.setBytes(holders.constData() + qsizetype(k - 1) * H::Length, H::Length);
}

bool SleutelFrm::filtering() const {
    return !m_filtertxt->text().isEmpty();
}

// The rows of the key holders whose name, address, town, key code or matrix text hold the
// filter text, letter case ignored. Searched in the record bytes, lowered once per load into one
// text with a line break after each field, which the filter text cannot hold: decoding every
// record's texts at each keystroke would cost as much as the load the filter is there to spare.
void SleutelFrm::showFiltered() {
    struct Field {
        int offset;
        int width;
    };
    using H = store::SleutelRecord;
    static constexpr store::FieldDescription searched[] = {H::field("Naam"), H::field("Adres"), H::field("Woonplaats"),
                                                           H::field("SleutelCode"), H::field("MatrixTekst")};
    static constexpr Field fields[] = {{searched[0].offset, searched[0].width},
                                       {searched[1].offset, searched[1].width},
                                       {searched[2].offset, searched[2].width},
                                       {searched[3].offset, searched[3].width},
                                       {searched[4].offset, searched[4].width}};
    constexpr int stride = [] {
        int n = 0;
        for (const Field& f : fields)
            n += f.width + 1;
        return n;
    }();
    const int k = int(m_holders.size() / store::SleutelRecord::Length);
    if (m_searchText.size() != qsizetype(k) * stride) {
        m_searchText.resize(qsizetype(k) * stride);
        char* out = m_searchText.data();
        for (int i = 0; i < k; ++i)
            for (const Field& f : fields) {
                std::memcpy(out, m_holders.constData() + qsizetype(i) * store::SleutelRecord::Length + f.offset,
                            size_t(f.width));
                out += f.width;
                *out++ = '\n';
            }
        store::lowerInPlace(m_searchText.data(), m_searchText.size());
    }
    std::vector<int> pick;
    QByteArray needle;
    if (store::lowerBytes(m_filtertxt->text().remove(u'\n'), &needle)) {
        const QByteArrayView text(m_searchText);
        for (qsizetype at = text.indexOf(needle); at >= 0 && at < text.size();) {
            const int i = int(at / stride);
            pick.push_back(i);
            at = text.indexOf(needle, qsizetype(i + 1) * stride);
        }
    }
    m_fg3->showRows(*m_allRows, pick);
}

// Size and time of the two files, to tell whether another hand changed them since the load.
QStringList SleutelFrm::fileStamps() const {
    QStringList out;
    for (const QString& name : {store::KeyHolderFileName, store::ReaderFileName}) {
        const QFileInfo file(dataFile(name));
        out << QStringLiteral("%1 %2 %3")
                   .arg(file.exists())
                   .arg(file.size())
                   .arg(file.lastModified().toMSecsSinceEpoch());
    }
    return out;
}

void SleutelFrm::filtertxt_Change() {
    if (GridLoading)
        return;
    commitEdit();
    const bool typing = m_filtertxt->hasFocus();
    if (!m_allRows || fileStamps() != m_fileStamps) {
        fg3_laden();
    } else {
        GridLoading = true;
        showFiltered();
        GridLoading = false;
    }
    if (typing) // the next keystroke goes on into the box, not into the grid the load gave the focus
        m_filtertxt->setFocus();
}

// The row showing record k, else the first row after it; 0 when there is none.
int SleutelFrm::rowOfRecord(int k) const {
    int after = 0;
    for (int row = m_fg3->fixedRows(); row < m_fg3->rows(); ++row) {
        const int n = store::recordNumber(m_fg3->textMatrix(row, 0));
        if (n == k)
            return row;
        if (n > k && (after == 0 || n < store::recordNumber(m_fg3->textMatrix(after, 0))))
            after = row;
    }
    return after;
}

// What "toprow" keeps: the first visible row, or its record number while the filter is on.
int SleutelFrm::topRowSetting() const {
    return filtering() ? std::max(1, store::recordNumber(m_fg3->textMatrix(m_fg3->topRow(), 0))) : m_fg3->topRow();
}

// Column 0 of the row that leaving the last row appends. While the filter hides rows, the row
// count says nothing about the file, so the new row is the record after the file's last.
QString SleutelFrm::newRowNumber() const {
    if (!filtering())
        return numberText(m_fg3->rows());
    const QString path = dataFile(store::KeyHolderFileName);
    return numberText((path.isEmpty() ? 0 : store::RecordFile::count(path, store::SleutelRecord::Length)) + 1);
}

void SleutelFrm::loadReaderTitles(const QByteArray& readers, int readerWidth) {
    store::AutonoomRecord reader;
    const int m = int(readers.size() / store::AutonoomRecord::Length);
    for (int n = 1; n <= m; ++n) {
        reader.setBytes(readers.constData() + qsizetype(n - 1) * store::AutonoomRecord::Length,
                        store::AutonoomRecord::Length);
        m_fg3->setTextMatrix(0, n + FirstReaderCol - 1, ui::shownField(reader.LezerNaam()));
    }
    for (int c = FirstReaderCol; c < m_fg3->cols(); ++c)
        m_fg3->setColWidth(c, readerWidth);
}

void SleutelFrm::colourFixedCells() {
    m_fg3->setBackColorFixed(ui::ColorWhite);
    for (int c = 0; c < m_fg3->cols(); ++c)
        m_fg3->setCellBackColorAt(0, c, ui::SysButtonFace);
    for (int r = 1; r < m_fg3->rows(); ++r)
        m_fg3->setCellBackColorAt(r, 0, ui::SysButtonFace);
}

// The reader the user came from in the main window; its empty new-reader row means reader 1.
void SleutelFrm::preselectReader() {
    program::MainWindowLink* main = m_program.mainWindow;
    int s = main ? main->currentReaderNumber() : 1;
    if (!main || s > main->readerRowCount() - 2 || s < 1)
        s = 1;
    if (s + FirstReaderCol - 1 < m_fg3->cols())
        m_fg3->setCol(s + FirstReaderCol - 1);
    placeLabel();
}

// The reader-name label above the current column, which is scrolled into view for it.
void SleutelFrm::placeLabel() {
    const int left = m_fg3->cellLeft();
    LeftColAtLabel = m_fg3->leftCol();
    ui::setGeometryTwips(m_Locatietxt, twipsX(m_fg3) + left, twipsY(m_fg3) - LabelHeight, LabelWidth, LabelHeight);
    m_Locatietxt->setText(m_fg3->textMatrix(0, m_fg3->col()));
    m_Locatietxt->show();
    m_Locatietxt->raise();
}

void SleutelFrm::fg3_Scroll() {
    if (m_fg3->leftCol() != LeftColAtLabel)
        m_Locatietxt->hide();
}

// The reader columns share one width (stored as that of the first): dragging one sets them all.
void SleutelFrm::fg3_ColWidthChanged(int col) {
    if (col < FirstReaderCol)
        return;
    const int width = m_fg3->colWidth(col);
    for (int c = FirstReaderCol; c < m_fg3->cols(); ++c)
        if (c != col)
            m_fg3->setColWidth(c, width);
}

// ---- pressing, clicking, editing

void SleutelFrm::fg3_MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    PressX = qint16(std::clamp(x, -32768, 32767));
    PressInHeader = false;
    PressInNumberColumn = false;
    if (x < m_fg3->colWidth(0))
        PressInNumberColumn = true;
    if (y < m_fg3->cellHeight())
        PressInHeader = true;
    if (m_fg3->col() >= FirstReaderCol && !PressInHeader && x > m_fg3->colPos(FirstReaderCol))
        pressReaderCell();
}

// none -> first set -> second set -> none. Any other colour (a reader without an access bit,
// a row not loaded from the file) changes nothing.
void SleutelFrm::pressReaderCell() {
    struct Update {
        int mode;
        int set;
    };
    const quint32 colour = m_fg3->cellBackColor();
    quint32 next;
    int list; // the key list the press gives the key holder at this reader
    if (colour == ui::ColorGreen) {
        next = ui::ColorBlue;
        list = 2;
    } else if (colour == ui::ColorBlue) {
        next = ui::SysWindowBackground;
        list = 0;
    } else if (colour == ui::SysWindowBackground) {
        next = ui::ColorGreen;
        list = 1;
    } else {
        return;
    }
    const int r = m_fg3->col() - FirstReaderCol;
    const int k = currentRecordNumber();
    if (k < 1)
        return;
    // The press changes what the cell shows: only while the file still holds that.
    const auto shown = [r, colour](const store::SleutelRecord* now) {
        if (!now)
            return false;
        QByteArray codes(r + 1, '\0');
        accessCodes(now->rawView(store::SleutelRecord::Toegang1Offset, store::SleutelRecord::AccessSetLength),
                    now->rawView(store::SleutelRecord::Toegang2Offset, store::SleutelRecord::AccessSetLength), codes);
        return AccessColours[size_t(codes[r])] == colour;
    };
    if (!storedAs(k, [&](const QString& dir) { return site::setAccess(dir, k, r + 1, list, shown); }))
        return;
    m_fg3->setCellBackColor(next);
}

void SleutelFrm::fg3_Click() {
    if (PressInHeader && m_fg3->col() >= FirstReaderCol) {
        m_fg3->setRow(0);
        placeLabel();
    }
    if (PressInNumberColumn && !PressInHeader) {
        m_program.setSetting(settings::MatrixTopRow, topRowSetting());
        openEditor(program::EditorOpening::Record);
    }
    if (PressInHeader && !PressInNumberColumn) {
        m_fg3->setCol(1);
        m_fg3->sort(ui::Grid::SortMode::Generic);
    }
    if (PressInHeader && PressInNumberColumn) {
        m_fg3->setCol(0);
        m_fg3->sort(ui::Grid::SortMode::Numeric);
    }
}

// The in-place editor over the text column under the press; a reader cell edits the number.
// The title row has no record behind it and is not edited.
void SleutelFrm::fg3_DblClick() {
    if (m_fg3->row() < m_fg3->fixedRows())
        return;
    int c = 0;
    for (int i = 1; i < FirstReaderCol; ++i)
        if (PressX > m_fg3->colPos(i))
            c = i;
    if (PressX > m_fg3->colPos(FirstReaderCol))
        c = 0;
    m_fg3->setCol(c);
    ui::setGeometryTwips(m_txtedit, twipsX(m_fg3) + m_fg3->cellLeft(), twipsY(m_fg3) + m_fg3->cellTop(),
                         m_fg3->cellWidth(), m_fg3->cellHeight() - 8);
    // As wide as the field the column shows; the number column is no text field.
    using H = store::SleutelRecord;
    static constexpr int fieldWidth[FirstReaderCol] = {32767, H::field("Naam").width, H::field("Adres").width,
                                                       H::field("Woonplaats").width, H::field("MatrixTekst").width};
    ui::limitToField(m_txtedit, fieldWidth[c]);
    m_editBegun = rowTexts(m_fg3->row());
    m_editRecord = currentRecordNumber();
    m_txtedit->setText(store::shownText(m_fg3->text()));
    m_txtedit->setCursorPosition(1);
    m_txtedit->show();
    m_txtedit->raise();
    m_txtedit->setFocus();
    m_fg3->setScrollBarsEnabled(false);
}

void SleutelFrm::fg3_LeaveCell() {
    if (GridLoading)
        return;
    commitEdit();
    if (m_fg3->row() == m_fg3->rows() - 1)
        m_fg3->addItem(newRowNumber());
}

// The editor's text goes into the cell it stands over and the row is saved.
void SleutelFrm::commitEdit() {
    if (m_txtedit->isHidden())
        return;
    m_fg3->setText(m_txtedit->text());
    m_txtedit->hide();
    report(record_save());
    m_fg3->setScrollBarsEnabled(true);
}

void SleutelFrm::Nieuwcmd_Click() {
    openEditor(program::EditorOpening::New);
}

void SleutelFrm::zoekcmd_Click() {
    m_zoekcmd->setEnabled(false);
    openEditor(program::EditorOpening::Search);
}

void SleutelFrm::openEditor(program::EditorOpening how) {
    if (m_program.openKeyHolderEditor)
        m_program.openKeyHolderEditor(how);
}

// ---- the files

// The row's texts before its edit began, in the columns a text edit stores.
QStringList SleutelFrm::rowTexts(int row) const {
    return {m_fg3->textMatrix(row, 1), m_fg3->textMatrix(row, 2), m_fg3->textMatrix(row, 3), m_fg3->textMatrix(row, 4)};
}

store::Status SleutelFrm::record_save() {
    const int row = m_fg3->row();
    const int k = currentRecordNumber();
    const QStringList edited = rowTexts(row);
    // The edit goes ahead while the record shows what the row showed when the edit began; a row
    // without a record yet shows empty texts. A new number sends the row's texts to that record,
    // whatever it holds.
    const auto unchanged = [begun = m_editBegun, renumbered = k != m_editRecord](const store::SleutelRecord* now) {
        if (renumbered)
            return true;
        const store::SleutelRecord none;
        const store::SleutelRecord& h = now ? *now : none;
        return QStringList{ui::shownField(h.Naam()), ui::shownField(h.Adres()), ui::shownField(h.Woonplaats()),
                           ui::shownField(h.MatrixTekst())} == begun;
    };
    storedAs(k, [&](const QString& dir) {
        return site::saveKeyHolder(dir, k, unchanged, [&](store::SleutelRecord& holder) {
            holder.setNaam(edited[0]);
            holder.setAdres(edited[1]);
            holder.setWoonplaats(edited[2]);
            holder.setMatrixTekst(edited[3]);
        });
    });
    return store::Status::ok(); // storedAs has said what went wrong
}

// Runs one change of key holder k through the site and follows it: the shared buffer holds what
// was stored; a refusal is shown, and a change refused because the rows were out of date loads
// them again. False when nothing was stored.
bool SleutelFrm::storedAs(int k, const std::function<site::Result(const QString& dataDir)>& change) {
    if (k < 1) {
        report(store::Status::fail(tr("Deze regel heeft geen geldig volgnummer; er is niets opgeslagen.")));
        return false;
    }
    if (const store::Status site = m_site.mayWrite(m_program); !site) {
        report(site);
        return false;
    }
    const QString dir = dataFile(QString());
    if (dir.isEmpty()) {
        report(store::Status::fail(tr("Er is geen locatie gekozen; er is niets opgeslagen.")));
        return false;
    }
    const site::Result r = change(dir);
    m_program.noteLogged(r.logged);
    if (!r) {
        report(r.status);
        if (r.stale)
            QTimer::singleShot(0, this, [this] { Form_Activate(); });
        return false;
    }
    m_program.SleutelBuffer.setBytes(r.stored);
    m_allRows.reset(); // the rows put aside for the filter no longer show the file
    return true;
}

// A file of the active data set; empty while no site is chosen.
QString SleutelFrm::dataFile(const QString& name) const {
    if (m_program.SubDir.trimmed().isEmpty())
        return {};
    const QString dir = m_program.DataDir();
    return dir.isEmpty() ? QString() : dir + name;
}

// The whole record file in one read; a missing file holds no records.
QByteArray SleutelFrm::readWhole(const QString& name, int recordLength) {
    const QString path = dataFile(name);
    if (path.isEmpty())
        return {};
    QByteArray bytes;
    if (const store::Status s = store::readDataFile(path, bytes, true); !s) {
        report(s);
        return {};
    }
    bytes.truncate(bytes.size() - bytes.size() % recordLength);
    return bytes;
}

void SleutelFrm::report(const store::Status& status) {
    if (!status)
        m_program.messages().report(this, windowTitle(), status.message(), ui::MessageService::Icon::Exclamation);
}

// ---- for the key-holder editor

QString SleutelFrm::currentNumberText() const {
    return m_fg3->textMatrix(m_fg3->row(), 0);
}

int SleutelFrm::currentRecordNumber() const {
    if (m_fg3->row() < m_fg3->fixedRows())
        return 0;
    return store::recordNumber(currentNumberText());
}

void SleutelFrm::reactivate() {
    Form_Activate();
    show();
    raise();
    activateWindow();
}

void SleutelFrm::removeCurrentRow() {
    if (m_fg3->row() >= m_fg3->fixedRows() && m_fg3->row() < m_fg3->rows())
        m_fg3->removeItem(m_fg3->row());
}

void SleutelFrm::setFirstVisibleRow(int row) {
    if (filtering())
        row = rowOfRecord(row);
    if (row >= m_fg3->fixedRows() && row < m_fg3->rows())
        m_fg3->setTopRow(row);
}

// ---- the program's way in

SleutelFrm* currentMatrix() {
    return s_current.data();
}

SleutelFrm* openAccessMatrix(program::Program& program) {
    if (SleutelFrm* open = currentMatrix()) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    if (program.mainWindow)
        program.mainWindow->setUsable(false);
    auto* window = new SleutelFrm(program);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->Form_Load();
    window->show();
    // Loaded here rather than left to the activation event, which a window manager may withhold.
    window->Form_Activate();
    window->raise();
    window->activateWindow();
    return window;
}

void install(program::Program& program) {
    program.openAccessMatrix = [&program] { openAccessMatrix(program); };
}

} // namespace accessmatrix
