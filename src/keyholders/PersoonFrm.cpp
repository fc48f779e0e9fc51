#include "PersoonFrm.h"

#include "access/SleutelFrm.h"
#include "changelog/Logboek.h"
#include "onewire/Adapter.h"
#include "onewire/Link.h"
#include "site/Operations.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "ui/DefaultButton.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"
#include "ui/TextField.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

namespace keyholders {

namespace {

QPointer<PersoonFrm> s_current;

const char* const WarningTitle = QT_TRANSLATE_NOOP("keyholders::PersoonFrm", "Waarschuwing");
const char* const CancelCaption = QT_TRANSLATE_NOOP("keyholders::PersoonFrm", "Cancel");
const char* const NewCaption = QT_TRANSLATE_NOOP("keyholders::PersoonFrm", "Nieuw");
const QString NoKey = QStringLiteral("0000000000");
constexpr int Timer1Interval = 250;
constexpr int KeyCodeLength = 10;
constexpr int WakeUp = 1; // the search wait's loop looks at noROMimg again

// A record number after a label that ends in blanks: one more blank, then the number.
QString withBlank(int n) {
    return u' ' + QString::number(n);
}

// The key code: the last 10 digits of RomCode, their five two-digit groups in reverse order,
// which gives the serial-number bytes 1 to 5 in the order the bus delivered them.
QString keyCodeOf(const QString& romDigits) {
    QString code;
    for (int i = int(romDigits.size()) - 2; i >= 0; i -= 2)
        code += romDigits.mid(i, 2);
    return code;
}

bool isKeyCode(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{10}$"));
    return form.match(text).hasMatch();
}

// An edit of the boxes goes ahead while the fields they show are as they were when filled:
// the access matrix may have changed the access meanwhile, which the edit keeps.
site::Unchanged<store::SleutelRecord> sameEditedFields(const store::SleutelRecord& begun) {
    const auto fields = [](const store::SleutelRecord& h) {
        return QStringList{h.Naam(), h.Adres(), h.Woonplaats(), h.Telefoon(), h.Mobiel(), h.SleutelCode(), h.Geldig()};
    };
    return [fields, was = fields(begun)](const store::SleutelRecord* now) { return now && fields(*now) == was; };
}

} // namespace

// Marks a stretch in which the event loop runs inside one of this window's handlers (the search
// wait, a message box). A close meanwhile defers the deletion to the end of the stretch, so the
// handler never returns into a deleted window.
class PersoonFrm::Nested {
public:
    explicit Nested(PersoonFrm& window) : m_window(window) { ++m_window.m_nested; }
    ~Nested() {
        if (--m_window.m_nested == 0 && m_window.m_closed)
            m_window.deleteLater();
    }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    PersoonFrm& m_window;
};

PersoonFrm::PersoonFrm(program::Program& program, QWidget* parent)
    : QWidget(parent, Qt::Window), m_program(program), SleutelBuffer(program.SleutelBuffer) {
    setObjectName(QStringLiteral("persoonfrm"));
    setWindowTitle(tr("Personalia "));
    ui::useDesignFont(this);

    const auto label = [this](const char* name, const QString& text, int left, int top, int width, int height) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        ui::setGeometryTwips(l, left, top, width, height);
        return l;
    };
    const auto textBox = [this](const char* name, int left, int top, int width, int fieldWidth) {
        auto* t = new QLineEdit(this);
        t->setObjectName(QString::fromLatin1(name));
        ui::setGeometryTwips(t, left, top, width, 285);
        ui::limitToField(t, fieldWidth);
        return t;
    };
    const auto button = [this](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        ui::setGeometryTwips(b, left, 3000, 1215, 495);
        return b;
    };

    using H = store::SleutelRecord;
    m_naamlbl = label("naamlbl", tr("Naam"), 120, 120, 1575, 285);
    m_naamtxt = textBox("naamtxt", 1800, 120, 3135, H::field("Naam").width);
    m_adreslbl = label("adreslbl", tr("Adres"), 120, 600, 1575, 285);
    m_adrestxt = textBox("adrestxt", 1800, 600, 3135, H::field("Adres").width);
    m_wplbl = label("wplbl", tr("Woonplaats"), 120, 1080, 1575, 285);
    m_wptxt = textBox("wptxt", 1800, 1080, 3135, H::field("Woonplaats").width);
    m_tellbl = label("tellbl", tr("Telefoon nummer"), 120, 1560, 1575, 285);
    m_teltxt = textBox("teltxt", 1800, 1560, 3135, H::field("Telefoon").width);
    m_moblbl = label("moblbl", tr("Mobiel nummer"), 120, 2040, 1575, 285);
    m_mobtxt = textBox("mobtxt", 1800, 2040, 3135, H::field("Mobiel").width);

    m_geldigchk = new QCheckBox(tr("Geldig"), this);
    m_geldigchk->setObjectName(QStringLiteral("geldigchk"));
    ui::setGeometryTwips(m_geldigchk, 120, 2520, 1815, 375);

    m_vlgnrlbl = label("vlgnrlbl", QString(), 3240, 2520, 1695, 255);

    m_noROMimg = label("noROMimg", QString(), 2640, 2520, 240, 240);
    m_noROMimg->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    m_noROMimg->setToolTip(tr("Sleutel onbekend"));
    m_noROMimg->hide();
    m_noROMimg->installEventFilter(this);

    m_wiscmd = button("wiscmd", tr("Wissen"), 120);
    m_Newcmd = button("Newcmd", tr(NewCaption), 1560);
    m_Applycmd = button("Applycmd", tr("O.K."), 3000);
    m_romcmd = button("romcmd", tr("Vervang Sleutel"), 4440);
    ui::makeDefaultButton(m_Applycmd);
    // No length limit: "O.K." says what is wrong with a code of another length.
    m_Romtxt = textBox("Romtxt", 120, 3720, 1455, 32767);

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(QStringLiteral("Timer1"));
    m_Timer1->setInterval(Timer1Interval);

    connect(m_wiscmd, &QPushButton::clicked, this, &PersoonFrm::wiscmd_Click);
    connect(m_Newcmd, &QPushButton::clicked, this, &PersoonFrm::Newcmd_Click);
    connect(m_Applycmd, &QPushButton::clicked, this, &PersoonFrm::Applycmd_Click);
    connect(m_romcmd, &QPushButton::clicked, this, &PersoonFrm::romcmd_Click);
    connect(m_Timer1, &QTimer::timeout, this, &PersoonFrm::Timer1_Timer);
    connect(&m_program.adapter(), &onewire::Adapter::found, this, &PersoonFrm::romFound);
    connect(&m_program.adapter(), &onewire::Adapter::problem, this, &PersoonFrm::adapterProblem);

    s_current = this;
}

// Deleted without being closed (the program ending): the link is free for the next owner.
PersoonFrm::~PersoonFrm() {
    if (!m_closed)
        stopCapture();
}

// ---- opening

void PersoonFrm::Form_Load() {
    m_site.bind(m_program);
    m_placement.restore(this);
    if (searchMode()) {
        searchOpening();
        return;
    }
    accessmatrix::SleutelFrm* sleutelfrm = matrix();
    m_vlgnrlbl->setText(tr("Volgnummer  ") + sleutelfrm->currentNumberText());
    CurrentRecord = sleutelfrm->currentRecordNumber();
    if (CurrentRecord != 0)
        loadRecord();
}

void PersoonFrm::loadRecord() {
    report(readHolder(CurrentRecord));
    m_begunFrom = SleutelBuffer;
    if (store::shownText(SleutelBuffer.SleutelCode()).isEmpty())
        m_noROMimg->show();
    m_naamtxt->setText(store::shownText(SleutelBuffer.Naam()));
    m_adrestxt->setText(store::shownText(SleutelBuffer.Adres()));
    m_wptxt->setText(store::shownText(SleutelBuffer.Woonplaats()));
    m_teltxt->setText(store::shownText(SleutelBuffer.Telefoon()));
    m_mobtxt->setText(store::shownText(SleutelBuffer.Mobiel()));
    showStoredKey(false);
    m_shownValues = shownValues();
}

// The key code of the record in the buffer, what follows from it for the capture, and the
// validity. "0000000000" counts as no key and is cleared in the buffer.
void PersoonFrm::showStoredKey(bool goOnWithSpeed) {
    m_Romtxt->setText(store::shownText(SleutelBuffer.SleutelCode()).trimmed());
    if (m_Romtxt->text() == NoKey) {
        m_Romtxt->clear();
        SleutelBuffer.setSleutelCode(QString());
    }
    if (SleutelBuffer.SleutelCode().trimmed().size() == KeyCodeLength) {
        m_noROMimg->hide();
    } else {
        startCapture();
        if (goOnWithSpeed)
            restartSpeed();
    }
    if (SleutelBuffer.Geldig() == QStringLiteral("1"))
        m_geldigchk->setChecked(true);
}

// The search's start; its wait follows from the event loop.
void PersoonFrm::searchOpening() {
    m_noROMimg->show();
    show();
    CurrentRecord = 0;
    m_wiscmd->hide();
    m_Applycmd->hide();
    m_romcmd->hide();
    startCapture();
    m_Newcmd->setText(tr(CancelCaption));
    restartSpeed();
    QTimer::singleShot(0, this, &PersoonFrm::zoeken);
}

// Waits, with the user interface at work, as long as noROMimg is shown: until the capture has
// read a key, or the search is cancelled, or the window closed. A local event loop, so that the
// program's end also ends the wait.
void PersoonFrm::zoeken() {
    if (m_closed)
        return;
    {
        Nested nested(*this);
        QEventLoop wait;
        m_wait = &wait;
        // A tick may hide noROMimg and show it again before the loop returns; the program's end
        // leaves with another code.
        while (!m_noROMimg->isHidden() && !m_closed && wait.exec() == WakeUp) {
        }
        m_wait = nullptr;
    }
    if (!m_closed)
        afterSearch();
}

bool PersoonFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_noROMimg && event->type() == QEvent::HideToParent && m_wait)
        m_wait->exit(WakeUp);
    return QWidget::eventFilter(watched, event);
}

void PersoonFrm::afterSearch() {
    if (!searchMode())
        return; // cancelled
    if (CurrentRecord <= 0) {
        m_vlgnrlbl->setText(tr("Niet in het Systeem"));
        m_Applycmd->show();
        return;
    }
    m_vlgnrlbl->setText(tr("Gevonden nr ") + withBlank(CurrentRecord));
    m_wiscmd->show();
    m_Applycmd->show();
    m_romcmd->show();
    stopCapture();
    m_Newcmd->setText(tr(NewCaption));
    enableZoek();
    loadRecord();
}

// ---- buttons

void PersoonFrm::Applycmd_Click() {
    restartSpeed();
    if (CurrentRecord > 0 && (!record_save() || m_closed))
        return;
    enableZoek();
    if (accessmatrix::SleutelFrm* open = accessmatrix::currentMatrix())
        open->reactivate();
    else
        accessmatrix::openAccessMatrix(m_program);
    close();
}

// What the boxes show stored into record CurrentRecord, and the readers it changes marked.
// False, after saying why, when nothing was stored; the window then keeps what was typed.
bool PersoonFrm::record_save() {
    if (!siteStillActive())
        return false;
    store::Status status = readHolder(CurrentRecord);
    if (!status) {
        report(status);
        return false;
    }
    const store::SleutelRecord before = SleutelBuffer;
    QString code;
    bool codeChanged = false;
    if (!keyCodeAccepted(before, &code, &codeChanged))
        return false;
    const site::Result r = site::saveKeyHolder(
        m_program.DataDir(), CurrentRecord, sameEditedFields(m_begunFrom), [&](store::SleutelRecord& holder) {
            holder.setNaam(m_naamtxt->text());
            holder.setAdres(m_adrestxt->text());
            holder.setWoonplaats(m_wptxt->text());
            holder.setTelefoon(m_teltxt->text());
            holder.setMobiel(m_mobtxt->text());
            if (codeChanged)
                holder.setSleutelCode(code);
            holder.setGeldig(m_geldigchk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            SleutelBuffer = holder;
        });
    m_program.noteLogged(r.logged);
    if (!r) {
        report(r.status);
        if (r.stale && !m_closed)
            loadRecord();
        return false;
    }
    m_begunFrom = SleutelBuffer;
    m_shownValues = shownValues();
    m_program.setSetting(settings::MatrixTopRow, CurrentRecord);
    return true;
}

QStringList PersoonFrm::shownValues() const {
    return {m_naamtxt->text(),
            m_adrestxt->text(),
            m_wptxt->text(),
            m_teltxt->text(),
            m_mobtxt->text(),
            m_Romtxt->text(),
            m_geldigchk->isChecked() ? QStringLiteral("1") : QStringLiteral("0")};
}

bool PersoonFrm::hasUnsavedChanges() const {
    return CurrentRecord > 0 && !m_closed && shownValues() != m_shownValues;
}

// Typed changes of the record being edited are stored or dropped as the user answers. False
// when they were to be stored and could not be, or the window closed meanwhile.
bool PersoonFrm::offerToSave() {
    if (!hasUnsavedChanges())
        return true;
    // Not a warning: Enter keeps what was typed.
    if (ask(windowTitle().trimmed(), tr("Wijzigingen van nr %1 opslaan?").arg(CurrentRecord),
            ui::MessageService::Icon::Question, ui::MessageService::Button::Yes) == ui::MessageService::Button::Yes)
        return !m_closed && record_save() && !m_closed;
    return !m_closed;
}

// False, after saying so, when another site than this window's has become the active one.
bool PersoonFrm::siteStillActive() {
    const store::Status status = m_site.mayWrite(m_program);
    report(status);
    return status.isOk();
}

bool PersoonFrm::leaveSite() {
    if (!offerToSave())
        return m_closed;
    close();
    return true;
}

// Whether "O.K." may store the text of Romtxt as the key code. The code as the file holds it
// passes unchecked, so an old record stays editable; a code the user changed must be empty or
// 10 hexadecimal digits, since anything else can never match a key. `code` gets the text to
// store, in upper case, and `changed` says whether it differs from the stored one.
bool PersoonFrm::keyCodeAccepted(const store::SleutelRecord& stored, QString* code, bool* changed) {
    const QString text = m_Romtxt->text();
    *changed = text != stored.SleutelCode().trimmed();
    if (!*changed)
        return true;
    *code = text.trimmed().toUpper();
    if (code->isEmpty() || isKeyCode(*code))
        return true;
    message(tr(WarningTitle),
            tr("De sleutelcode \"%1\" is niet geldig: een sleutelcode bestaat uit 10 hexadecimale tekens "
               "(0 tot 9 en A tot F). Verbeter de code of maak het vak leeg; er is nog niets opgeslagen.")
                .arg(text),
            ui::MessageService::Icon::Exclamation);
    if (!m_closed)
        m_Romtxt->setFocus();
    return false;
}

void PersoonFrm::Newcmd_Click() {
    restartSpeed();
    if (m_Newcmd->text() == tr(CancelCaption)) {
        stopCapture();
        m_noROMimg->hide();
        enableZoek();
        m_Newcmd->setText(tr(NewCaption));
        m_Applycmd->show();
        return;
    }
    const QString path = holderPath();
    if (path.isEmpty()) {
        report(store::Status::fail(tr("Er is geen locatie gekozen; er is geen sleutelhouder gemaakt.")));
        return;
    }
    if (!siteStillActive() || !offerToSave())
        return;
    // The record being edited is the template (its access sets above all); without one the new
    // record starts empty, never from whatever the shared buffer last held.
    const int count = store::RecordFile::count(path, store::SleutelRecord::Length);
    if (CurrentRecord >= 1 && CurrentRecord <= count) {
        const store::Status status = readHolder(CurrentRecord);
        if (!status) {
            report(status);
            return;
        }
    } else {
        SleutelBuffer.clear();
    }
    // Every other field is carried over from the template.
    SleutelBuffer.setNaam(QString());
    SleutelBuffer.setSleutelCode(QString());
    SleutelBuffer.setGeldig(QStringLiteral("1"));
    const store::SleutelRecord created = SleutelBuffer;
    const site::Result r = site::saveKeyHolder(
        m_program.DataDir(), count + 1, [](const store::SleutelRecord* now) { return !now; },
        [&](store::SleutelRecord& holder) { holder = created; });
    m_program.noteLogged(r.logged);
    if (!r) {
        report(r.status);
        return;
    }
    CurrentRecord = count + 1;
    m_begunFrom = created;
    m_noROMimg->show();
    m_geldigchk->setChecked(true);
    for (QLineEdit* box : {m_naamtxt, m_adrestxt, m_wptxt, m_teltxt, m_mobtxt, m_Romtxt})
        box->clear();
    startCapture();
    m_vlgnrlbl->setText(tr("Volgnummer  ") + withBlank(CurrentRecord));
    m_shownValues = shownValues();
}

void PersoonFrm::wiscmd_Click() {
    if (ask(tr("Sleutel gegevens weggooien"), tr("Wissen regel ") + withBlank(CurrentRecord)) !=
            ui::MessageService::Button::Yes ||
        m_closed || !siteStillActive())
        return;
    const QString path = holderPath();
    const int count = path.isEmpty() ? 0 : store::RecordFile::count(path, store::SleutelRecord::Length);
    if (CurrentRecord >= 1 && CurrentRecord <= count) {
        const site::Result r = site::deleteKeyHolder(m_program.DataDir(), CurrentRecord, sameEditedFields(m_begunFrom));
        m_program.noteLogged(r.logged);
        if (!r) {
            report(r.status); // nothing deleted; the window stays
            return;
        }
        // The deletion reads every record; the buffer ends with the old file's last one.
        if (CurrentRecord < count)
            report(readHolder(count - 1));
        if (m_closed)
            return;
    }
    accessmatrix::SleutelFrm* sleutelfrm = accessmatrix::currentMatrix();
    if (sleutelfrm) {
        sleutelfrm->removeCurrentRow();
        sleutelfrm->reactivate();
    } else {
        sleutelfrm = accessmatrix::openAccessMatrix(m_program);
    }
    if (CurrentRecord < sleutelfrm->fg3()->rows())
        sleutelfrm->setFirstVisibleRow(CurrentRecord);
    close();
}

void PersoonFrm::romcmd_Click() {
    startCapture();
    m_noROMimg->show();
    restartSpeed();
}

// ---- key capture

void PersoonFrm::Timer1_Timer() {
    m_Timer1->stop();
    if (m_closed)
        return;
    const bool noAdapter = m_program.adapterKind() == adapters::Kind::Probe && !m_program.hasLink();
    if (noAdapter || otherWindowModal()) {
        // The programming window and its dialogs are modal: while one is open it has the port.
        m_program.adapter().release(this);
        m_Timer1->start();
        return;
    }
    // The answer comes by romFound(); a request still under way is refused: ask at the next tick.
    if (!m_program.adapter().readRom(this))
        m_Timer1->start();
}

void PersoonFrm::romFound(const onewire::ProbeResult& key) {
    if (m_closed || !m_program.adapter().answersTo(this))
        return;
    if (!key.found()) {
        // On the Probe a key that stays on is read every other step (the step between sends the
        // reset); two steps in a row without a read mean it has been taken away. A listing
        // through OWFS without it says so at once.
        if (++m_missedReads >= 2 || key.outcome == onewire::ProbeResult::Outcome::NoKey)
            m_warnedRom.clear();
        m_Timer1->start();
        return;
    }
    m_missedReads = 0;
    const QString rom = key.serial;
    FoundRecord = 0;
    const QString romCode = key.serial.right(KeyCodeLength);
    if (m_program.adapterKind() == adapters::Kind::Probe)
        m_program.link().RomCode = romCode;
    m_Romtxt->setText(keyCodeOf(romCode));
    m_noROMimg->hide();
    Verifieren();
    if (FoundRecord > 0) {
        if (!searchMode() && rom != m_warnedRom) {
            m_warnedRom = rom; // once per key, until it has been taken away
            m_noROMimg->show();
            message(tr(WarningTitle),
                    FoundRecord == CurrentRecord ? tr("Dezelfde sleutel")
                                                 : tr("In gebruik bij record: ") + QString::number(FoundRecord),
                    ui::MessageService::Icon::Stop);
            if (m_closed)
                return;
        }
        if (CurrentRecord >= 1) {
            showStoredKey(true);
        } else {
            // No record is being edited: nothing to show but no key, and the capture goes on.
            m_Romtxt->clear();
            startCapture();
            restartSpeed();
        }
    }
    if (!m_Timer1->isActive())
        m_program.adapter().release(this);
}

void PersoonFrm::adapterProblem(const QString& text) {
    if (!m_closed && m_program.adapter().answersTo(this))
        message(tr("Torvane"), text, ui::MessageService::Icon::Exclamation);
}

// Looks the key code in Romtxt up among all key holders. In a search the key holder found
// becomes the current one.
void PersoonFrm::Verifieren() {
    const QString path = holderPath();
    if (path.isEmpty())
        return;
    store::RecordFile file(path, store::SleutelRecord::Length);
    store::Status status = file.open();
    const int k = status ? file.count() : 0;
    int found = 0;
    for (int i = 1; i <= k && status && found == 0; ++i) {
        status = file.read(i, SleutelBuffer);
        if (status && SleutelBuffer.SleutelCode().trimmed() == m_Romtxt->text())
            found = i;
    }
    if (found > 0) {
        FoundRecord = found;
        if (searchMode())
            CurrentRecord = found;
        if (CurrentRecord >= 1)
            status = file.read(CurrentRecord, SleutelBuffer);
    }
    file.close();
    report(status);
}

void PersoonFrm::startCapture() {
    m_Timer1->start();
}

void PersoonFrm::stopCapture() {
    m_Timer1->stop();
    m_program.adapter().release(this);
}

bool PersoonFrm::otherWindowModal() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this && !isAncestorOf(modal);
}

// The next poll sets the adapter's reset speed afresh. Left alone while another window has the
// link, whose poll relies on the speed it set.
void PersoonFrm::restartSpeed() {
    if (!m_program.hasLink())
        return;
    onewire::Link& link = m_program.link();
    if (!link.pollingClaimed() || link.pollingOwnedBy(this))
        link.SlowMode = false;
}

// ---- closing

void PersoonFrm::closeEvent(QCloseEvent* event) {
    if (!m_closed)
        Form_Unload();
    event->accept();
    if (m_nested == 0)
        deleteLater();
}

void PersoonFrm::Form_Unload() {
    m_closed = true;
    if (m_wait)
        m_wait->exit(WakeUp);
    if (s_current == this)
        s_current = nullptr;
    if (searchMode())
        endSearch();
    stopCapture();
    m_placement.store(this);
}

void PersoonFrm::endSearch() {
    stopCapture();
    enableZoek();
}

// ---- the access matrix

// Search mode: the matrix's " Zoeken" is disabled. Without a matrix there is no search: a
// matrix opened anew has the button enabled.
bool PersoonFrm::searchMode() const {
    const accessmatrix::SleutelFrm* open = accessmatrix::currentMatrix();
    return open && !open->zoekcmd()->isEnabled();
}

void PersoonFrm::enableZoek() {
    if (accessmatrix::SleutelFrm* open = accessmatrix::currentMatrix())
        open->zoekcmd()->setEnabled(true);
}

// The open matrix, or the matrix opened anew when it was closed after it opened this window.
accessmatrix::SleutelFrm* PersoonFrm::matrix() {
    if (accessmatrix::SleutelFrm* open = accessmatrix::currentMatrix())
        return open;
    return accessmatrix::openAccessMatrix(m_program);
}

// ---- the file and the settings

QString PersoonFrm::holderPath() const {
    if (m_program.SubDir.trimmed().isEmpty() || m_program.DataDir().isEmpty())
        return {};
    return m_program.DataDir() + store::KeyHolderFileName;
}

// Record n of the key-holder file read into the shared buffer.
store::Status PersoonFrm::readHolder(int n) {
    const QString path = holderPath();
    if (path.isEmpty())
        return store::Status::fail(tr("Er is geen locatie gekozen; er is niets gelezen."));
    store::RecordFile file(path, store::SleutelRecord::Length);
    store::Status status = file.open();
    if (status)
        status = file.read(n, SleutelBuffer);
    return status;
}

// ---- message boxes; the event loop runs while one is open

ui::MessageService::Button PersoonFrm::ask(const QString& title, const QString& text, ui::MessageService::Icon icon,
                                           ui::MessageService::Button defaultButton) {
    Nested nested(*this);
    return m_program.messages().askYesNo(this, title, text, defaultButton, icon);
}

void PersoonFrm::message(const QString& title, const QString& text, ui::MessageService::Icon icon) {
    Nested nested(*this);
    m_program.messages().report(this, title, text, icon);
}

void PersoonFrm::report(const store::Status& status) {
    if (!status)
        message(windowTitle().trimmed(), status.message(), ui::MessageService::Icon::Exclamation);
}

// ---- the program's way in

PersoonFrm* currentEditor() {
    return s_current.data();
}

PersoonFrm* openKeyHolderEditor(program::Program& program, program::EditorOpening how) {
    PersoonFrm* editor = currentEditor();
    if (!editor) {
        editor = new PersoonFrm(program);
        editor->Form_Load();
    }
    editor->show();
    editor->raise();
    editor->activateWindow();
    if (how == program::EditorOpening::New)
        editor->Newcmd_Click();
    return editor;
}

void install(program::Program& program) {
    program.openKeyHolderEditor = [&program](program::EditorOpening how) { openKeyHolderEditor(program, how); };
    program.leavingSite = [] {
        PersoonFrm* editor = currentEditor();
        return !editor || editor->leaveSite();
    };
}

} // namespace keyholders
