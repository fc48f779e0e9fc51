#include "RoundWindow.h"

#include "KeyCheckReport.h"
#include "image/KeyTransfer.h"
#include "onewire/Adapter.h"
#include "program/Program.h"
#include "reports/Printing.h"
#include "site/Operations.h"
#include "ui/MessageService.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace programming {

namespace {

const char* const Title = QT_TRANSLATE_NOOP("programming::RoundWindow", "Programmeerronde");

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The name is filled in last, so a "%1" inside it is left as it is. `first` picks the capital for
// the start of a sentence.
QString readerText(const image::MarkedReader& r, bool first = false) {
    return RoundWindow::tr("%1 %2 \"%3\"")
        .arg(first ? RoundWindow::tr("Lezer") : RoundWindow::tr("lezer"))
        .arg(r.reader)
        .arg(r.name);
}

} // namespace

RoundWindow::RoundWindow(program::Program& program, QWidget* parent) : QDialog(parent), m_program(program) {
    setObjectName(QStringLiteral("rondefrm"));
    setWindowTitle(RoundWindow::tr(Title));
    resize(720, 420);
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("rondeprompt"));
    QFont big = m_prompt->font();
    big.setPointSize(12);
    big.setBold(true);
    m_prompt->setFont(big);
    m_prompt->setWordWrap(true);
    m_list = new QTableWidget(0, 6, this);
    m_list->setObjectName(QStringLiteral("rondelijst"));
    m_list->setHorizontalHeaderLabels(
        {tr("Lezer"), tr("Naam"), tr("Lezerkode"), tr("Status"), tr("Sleutel"), tr("Tijd")});
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->horizontalHeader()->setSectionResizeMode(int(Column::Status), QHeaderView::Stretch);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("rondebalk"));
    m_bar->setRange(0, image::KeyPages);
    m_bar->setTextVisible(false);
    m_overslaan = button(this, "overslaanbtn", tr("Overslaan"));
    m_stoppen = button(this, "stoppenbtn", tr("Stoppen"));
    m_controle = button(this, "controlebtn", tr("Sleutel controleren"));
    m_pdf = button(this, "pdfbtn", tr("Afdrukken (PDF)"));
    m_sluiten = button(this, "sluitenbtn", tr("Sluiten"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_overslaan, m_stoppen, m_controle, m_pdf})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_sluiten);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_bar);
    layout->addWidget(m_list);
    layout->addLayout(buttons);

    connect(m_overslaan, &QPushButton::clicked, this, &RoundWindow::overslaan_Click);
    connect(m_stoppen, &QPushButton::clicked, this, &RoundWindow::stoppen_Click);
    connect(m_controle, &QPushButton::clicked, this, &RoundWindow::controle_Click);
    connect(m_pdf, &QPushButton::clicked, this, &RoundWindow::pdf_Click);
    connect(m_sluiten, &QPushButton::clicked, this, &QDialog::reject);
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("rondetimer"));
    // Quicker than the programming window's 100 ms: a key is found, and found gone, within 50 ms.
    m_timer->setInterval(25);
    connect(m_timer, &QTimer::timeout, this, &RoundWindow::Timer_Tick);

    onewire::Adapter& adapter = m_program.adapter();
    connect(&adapter, &onewire::Adapter::found, this, &RoundWindow::probed);
    connect(&adapter, &onewire::Adapter::pageDone, this, [this](int page, bool) {
        if (m_program.adapter().answersTo(this))
            m_bar->setValue(page);
    });
    connect(&adapter, &onewire::Adapter::written, this, [this](bool ok, const QString& why) {
        if (m_program.adapter().answersTo(this) && m_state == State::Writing)
            written(ok, why);
    });
    connect(&adapter, &onewire::Adapter::memoryRead, this,
            [this](bool ok, const QByteArray& memory, const QString& why) {
                if (m_program.adapter().answersTo(this) && m_state == State::Checking)
                    checked(ok, memory, why);
            });
    choosePdfPath = [this] {
        return QFileDialog::getSaveFileName(this, tr("Opslaan als PDF"), QStringLiteral("ronde.pdf"),
                                            tr("PDF (*.pdf)"));
    };
    load();
}

RoundWindow::~RoundWindow() {
    m_timer->stop();
    m_program.adapter().release(this);
}

void RoundWindow::load() {
    QList<image::MarkedReader> marked;
    if (const store::Status s = image::markedReaders(m_program.DataDir(), marked); !s)
        m_program.messages().report(this, RoundWindow::tr(Title), s.message(), ui::MessageService::Icon::Exclamation);
    for (const image::MarkedReader& r : marked)
        m_rows.append({r, r.code, tr("wachten"), {}, {}, false});
    m_list->setRowCount(int(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i)
        showRow(i);
    m_current = m_rows.isEmpty() ? -1 : 0;
    // prepare() may use up rows that cannot be built, so the state is chosen after it: with none
    // left, m_current is -1 and the timer is not started.
    prepare();
    m_state = m_current < 0 ? State::Finished : State::WaitingForKey;
    showPrompt();
    if (m_state == State::WaitingForKey)
        m_timer->start();
}

void RoundWindow::showRow(int row) {
    const Row& r = m_rows[row];
    const QStringList cells = {QString::number(r.reader.reader),
                               r.reader.name,
                               r.code,
                               r.status,
                               r.key,
                               r.when.isValid() ? r.when.toString(QStringLiteral("dd-MM-yy HH:mm:ss")) : QString()};
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        if (c == int(Column::Status))
            item->setToolTip(cells[c]);
        m_list->setItem(row, c, item);
    }
}

void RoundWindow::showPrompt() {
    const bool ongoing = m_current >= 0 && m_state != State::Stopped;
    QString text;
    // m_checkNext is tested first, since a check can be asked for after the round has stopped or
    // ended, when there may be no current row to name. In WaitingForRemoval m_current is already
    // the next reader, so that text tells whose key comes after this one.
    if (m_checkNext)
        text = m_state == State::WaitingForRemoval ? tr("Neem de sleutel weg en bied de sleutel aan die "
                                                        "u wilt controleren")
                                                   : tr("Bied de sleutel aan die u wilt controleren");
    else if (m_state == State::Stopped)
        text = tr("De ronde is gestopt");
    else if (!ongoing)
        text = m_rows.isEmpty() ? tr("Geen gemarkeerde lezers") : tr("De ronde is klaar");
    else if (m_state == State::WaitingForRemoval)
        text = tr("Neem de sleutel weg; daarna %1").arg(readerText(m_rows[m_current].reader));
    else if (m_state == State::Writing)
        text = tr("Bezig: %1").arg(readerText(m_rows[m_current].reader));
    else
        text = tr("%1: aanbieden Programmeersleutel").arg(readerText(m_rows[m_current].reader, true));
    m_prompt->setText(text);
    m_overslaan->setEnabled(ongoing && m_state != State::Writing);
    m_stoppen->setEnabled(ongoing && m_state != State::Writing);
    m_controle->setEnabled(m_state != State::Writing && m_state != State::Checking);
    m_sluiten->setEnabled(m_state != State::Writing && m_state != State::Checking);
}

void RoundWindow::Timer_Tick() {
    if (m_state == State::WaitingForKey || m_state == State::WaitingForRemoval)
        m_program.adapter().probeKey(this); // one still under way is refused: the next tick asks again
}

void RoundWindow::probed(const onewire::ProbeResult& probe) {
    if (!m_program.adapter().answersTo(this))
        return;
    if (probe.outcome == onewire::ProbeResult::Outcome::Gone) {
        m_prompt->setText(tr("Probe weg: controleer de kabel en kies opnieuw de poort"));
        // The prompt now shows the cable message instead of the state's text; the flag makes the
        // next other outcome restore it. The state itself is kept, so the round goes on where it
        // was.
        m_gone = true;
        return;
    }
    if (std::exchange(m_gone, false))
        showPrompt(); // the adapter is back
    // Only an empty Probe ends this wait. Otherwise the key just written would be found again at
    // the next tick and get the next reader's image over it.
    if (m_state == State::WaitingForRemoval) {
        if (probe.outcome == onewire::ProbeResult::Outcome::NoKey) {
            m_state = State::WaitingForKey;
            showPrompt();
        }
        return;
    }
    // The family text is read as hexadecimal, so "14" gives 20. A key of another family is passed
    // over without a message and polling goes on.
    if (m_state != State::WaitingForKey || !probe.found() ||
        !image::isProgrammingKey(probe.familyText.toInt(nullptr, 16)))
        return;
    m_keySerial = probe.serial;
    if (m_checkNext) {
        // Set before the call: the memoryRead slot takes an answer in Checking alone. A refused
        // read goes through checked() too, so that the state does not stay here.
        m_state = State::Checking;
        showPrompt();
        if (!m_program.adapter().readMemory(this))
            checked(false, {}, tr("de adapter is nog bezig"));
        return;
    }
    write(probe.serial);
}

// The current reader's image, built as soon as it is its turn, so that its key is written the
// moment it comes. One that cannot be built fails at once and needs no key.
void RoundWindow::prepare() {
    // With rows 0 and 1 unbuildable and row 2 good, the loop marks 0 and 1 as failed and returns
    // with m_current 2. If none is left it ends with -1. next(false) only moves on; with building
    // on, it would call prepare() again from inside this loop.
    while (m_current >= 0) {
        Row& row = m_rows[m_current];
        // The image is loaded only after a good build, so `s` holds the first failure. m_build is
        // kept because written() records its two lists with the result.
        m_build = site::buildImage(m_program.DataDir(), row.reader.reader);
        store::Status s = m_build.status;
        if (s)
            s = image::loadKeyImage(m_program.DataDir(), m_image);
        if (s)
            return;
        row.status = tr("mislukt: ") + s.message();
        row.finished = true;
        showRow(m_current);
        next(false);
    }
}

void RoundWindow::write(const QString& serial) {
    Row& row = m_rows[m_current];
    row.status = tr("bezig");
    row.key = serial;
    showRow(m_current);
    // Set before writeImage(), whose answer is accepted only in Writing and may come before the
    // call returns.
    m_state = State::Writing;
    m_bar->setValue(0);
    showPrompt();
    if (!m_program.adapter().writeImage(m_image, this))
        written(false, QStringLiteral("Mislukt: de adapter is nog bezig"));
}

void RoundWindow::written(bool ok, const QString& why) {
    Row& row = m_rows[m_current];
    const site::Result r = site::recordProgramming(m_program.DataDir(), row.reader.reader,
                                                   {ok, m_keySerial, why, m_build.firstList, m_build.secondList});
    m_program.noteLogged(r.logged);
    row.finished = true;
    row.when = QDateTime::currentDateTime();
    // A key that was written but could not be recorded counts as failed, with the record's message
    // as the reason.
    if (ok && r) {
        row.status = tr("geprogrammeerd op sleutel ") + m_keySerial;
        // The same key again: what it held for an earlier reader is gone.
        for (int i = 0; i < m_current; ++i)
            if (m_rows[i].key == m_keySerial && m_rows[i].status == row.status) {
                // Take readers 1, 2 and 3 on one key: writing 2 marks row 1, writing 3 marks row
                // 2. Row 1 no longer equals the plain success text and keeps its first mark; rows
                // that failed on this key do not match either.
                m_rows[i].status += tr(" (overschreven door lezer %1)").arg(row.reader.reader);
                showRow(i);
            }
    } else {
        row.status = tr("mislukt: ") + (ok ? r.status.message() : why);
    }
    showRow(m_current);
    // m_state is still Writing here, so next() leaves the end of the round to the lines below. It
    // may also fail rows while building, hence the look at m_current afterwards.
    next();
    m_state = m_current >= 0 ? State::WaitingForRemoval : State::Finished;
    if (m_state == State::Finished)
        m_timer->stop();
    showPrompt();
    if (m_closePending)
        done(QDialog::Rejected);
}

void RoundWindow::next(bool build) {
    int i = m_current + 1;
    while (i < m_rows.size() && m_rows[i].finished)
        ++i;
    m_current = i < m_rows.size() ? i : -1;
    if (build && m_current >= 0 && m_state != State::Stopped)
        prepare();
    // While Writing, written() ends the round itself. A requested check keeps the timer going
    // after the last row; checked() then sets Finished.
    if (m_current < 0 && m_state != State::Writing && !m_checkNext) {
        m_state = State::Finished;
        m_timer->stop();
    }
}

void RoundWindow::overslaan_Click() {
    if (m_current < 0 || (m_state != State::WaitingForKey && m_state != State::WaitingForRemoval))
        return;
    // In WaitingForRemoval this skips the coming reader, and the key on the Probe must still
    // leave. The row is marked before next(), which moves m_current.
    m_rows[m_current].status = tr("overgeslagen");
    m_rows[m_current].finished = true;
    showRow(m_current);
    next();
    showPrompt();
}

void RoundWindow::stoppen_Click() {
    if (m_state != State::WaitingForKey && m_state != State::WaitingForRemoval)
        return;
    m_state = State::Stopped;
    // A check after the stop moves m_state away from Stopped; this flag lets checked() bring it
    // back.
    m_stopped = true;
    m_timer->stop();
    m_program.adapter().release(this);
    showPrompt();
}

void RoundWindow::controle_Click() {
    if (m_state == State::Writing || m_state == State::Checking)
        return;
    m_checkNext = true;
    // Polling runs in the two waiting states alone. WaitingForRemoval is left as it is: the key
    // just written has to go before another is read.
    if (m_state == State::Finished || m_state == State::Stopped)
        m_state = State::WaitingForKey;
    m_timer->start();
    showPrompt();
}

void RoundWindow::checked(bool ok, const QByteArray& memory, const QString& why) {
    // Cleared first, or showPrompt() would still ask for a key to check and the next key would be
    // read instead of written.
    m_checkNext = false;
    // A checked key is not written: it must leave before the next reader's key comes.
    m_state = m_stopped ? State::Stopped : m_current < 0 ? State::Finished : State::WaitingForRemoval;
    showPrompt();
    if (m_state != State::WaitingForRemoval)
        m_timer->stop();
    // With a close pending the window goes without showing the result. Otherwise the report comes
    // last, when state, prompt and timer are settled.
    if (m_closePending) {
        done(QDialog::Rejected);
        return;
    }
    programming::reportKeyCheck(m_program, this, m_keySerial, ok, memory, why);
}

void RoundWindow::pdf_Click() {
    reports::Table table;
    table.title = tr("Programmeerronde: welke sleutel voor welke deur");
    // Status comes last here, unlike in the list on screen, so this header and the cells below
    // must be kept in step by hand. value() gives an empty string for a column beyond the list.
    table.header = QStringList{tr("Lezer"), tr("Naam"), tr("Lezerkode"), tr("Sleutel"), tr("Tijd"), tr("Status")};
    table.rowCount = int(m_rows.size());
    table.cell = [this](int row, int col) {
        const Row& r = m_rows[row];
        const QStringList cells = {QString::number(r.reader.reader),
                                   r.reader.name,
                                   r.code,
                                   r.key,
                                   r.when.isValid() ? r.when.toString(QStringLiteral("dd-MM-yy HH:mm")) : QString(),
                                   r.status};
        return cells.value(col);
    };
    const QString path = choosePdfPath ? choosePdfPath() : QString();
    if (path.isEmpty())
        return;
    if (const store::Status s = reports::writePdf(table, m_program.SubDir.trimmed(), QDate::currentDate(), path); !s)
        m_program.messages().report(this, RoundWindow::tr(Title), s.message(), ui::MessageService::Icon::Exclamation);
}

void RoundWindow::done(int result) {
    // written() and checked() call back here once the state has moved on. The `result` given now
    // is dropped: they pass Rejected.
    if (m_state == State::Writing || m_state == State::Checking) {
        // The key is being written or read: the window closes once that is over.
        m_closePending = true;
        m_prompt->setText(tr("Even geduld: de sleutel wordt nog geschreven"));
        return;
    }
    m_timer->stop();
    m_program.adapter().release(this);
    QDialog::done(result);
}

} // namespace programming
