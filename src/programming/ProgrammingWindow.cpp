#include "ProgrammingWindow.h"

#include "KeyCheckReport.h"
#include "Modal.h"
#include "PortSettingsDialog.h"
#include "image/ImageBuilder.h"
#include "image/KeyTransfer.h"
#include "onewire/Adapter.h"
#include "program/Program.h"
#include "ui/Grid.h"
#include "ui/MessageService.h"
#include "ui/OwnedDialog.h"
#include "ui/TextField.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace programming {

namespace {

constexpr quint32 Red = ui::ColorRed;
constexpr quint32 Green = ui::ColorGreen;

const char* const ProbeInUse =
    QT_TRANSLATE_NOOP("programming::ProgrammingWindow", "De Probe is in gebruik bij een ander venster");

QLabel* label(QWidget* parent, const char* name, const QString& toolTip, qreal points) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(toolTip);
    if (points > 0) {
        QFont f = l->font();
        f.setPointSizeF(points);
        f.setBold(true);
        // The places were laid out for a narrower font than the desktop's sans-serif.
        f.setStretch(QFont::SemiCondensed);
        l->setFont(f);
    }
    return l;
}

// The "no adapter" picture: a plug with a red cross.
QPixmap notConnectedPixmap() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::darkGray, 2));
    p.drawLine(2, 8, 7, 8);
    p.drawRect(7, 5, 4, 6);
    p.setPen(QPen(Qt::red, 2));
    p.drawLine(3, 3, 13, 13);
    p.drawLine(13, 3, 3, 13);
    return pixmap;
}

// `text` in a font small enough for the label's width, so that none of it is cut off.
void showWhole(QLabel* label, const QString& text) {
    QFont f = label->font();
    // Four pixels are kept free. The size drops by half a point at a time and stops at 5: from
    // Label4's 8 points that is at most six steps, 7.5, 7, 6.5, 6, 5.5 and 5.
    const int room = label->contentsRect().width() - 4;
    while (f.pointSizeF() > 5 && QFontMetrics(f).horizontalAdvance(text) > room)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    label->setFont(f);
    label->setText(text);
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then click
    // it.
    b->setAutoDefault(false);
    return b;
}

} // namespace

ProgrammingWindow::ProgrammingWindow(program::Program& program, QWidget* parent)
    : ProgrammingWindow(program, {}, parent) {
    m_imageStatus = image::loadKeyImage(m_program.DataDir(), m_keyImage);
}

ProgrammingWindow::ProgrammingWindow(program::Program& program, const QByteArray& keyImage, QWidget* parent)
    : QDialog(parent), m_program(program), m_keyImage(keyImage) {
    setObjectName(QStringLiteral("probfrm"));
    setWindowTitle(tr("Probe Velmora   1.0"));
    setFixedSize(ui::toPixels(4425), ui::toPixels(2655));
    ui::withoutMinimise(*this);
    QFont windowFont(QStringLiteral("MS Sans Serif"));
    windowFont.setPointSizeF(13.5);
    windowFont.setBold(true);
    setFont(windowFont);

    Label1 = label(this, "Label1", tr("ROM code"), 12);
    ui::setGeometryTwips(Label1, 240, 120, 4215, 255);
    Label2 = label(this, "Label2", tr("Type"), 12);
    ui::setGeometryTwips(Label2, 240, 600, 2175, 295);
    Label3 = label(this, "Label3", tr("Family code"), 9.75);
    ui::setGeometryTwips(Label3, 480, 1100, 2055, 250);
    // Held for the transfer decision, written in the background's colour.
    QPalette hidden = Label3->palette();
    hidden.setColor(QPalette::WindowText, ui::toQColor(ui::SysButtonFace));
    Label3->setPalette(hidden);
    Label4 = label(this, "Label4", QString(), 8);
    Label4->setAutoFillBackground(true);
    Label4->setAlignment(Qt::AlignCenter);
    ui::setGeometryTwips(Label4, 480, 1560, 2895, 255);
    setLabel4Colour(Red);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, image::KeyPages);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ui::setGeometryTwips(ProgressBar1, 480, 1560, 2895, 255);

    imgNotConnected = label(this, "imgNotConnected", tr("Geen Probe"), 0);
    imgNotConnected->setPixmap(notConnectedPixmap());
    ui::setGeometryTwips(imgNotConnected, 3960, 1080, 240, 240);

    ladercmd = button(this, "ladercmd", tr("Opnieuw"));
    QFont f = ladercmd->font();
    f.setPointSize(12);
    ladercmd->setFont(f);
    ui::setGeometryTwips(ladercmd, 3120, 480, 1215, 495);
    ladercmd->hide();
    connect(ladercmd, &QPushButton::clicked, this, &ProgrammingWindow::ladercmd_Click);

    Command1 = button(this, "Command1", QString());
    Command1->setToolTip(tr("I/O poort instellen"));
    ui::setGeometryTwips(Command1, 0, 1200, 360, 220);
    connect(Command1, &QPushButton::clicked, this, &ProgrammingWindow::Command1_Click);

    controlebtn = button(this, "controlebtn", tr("Sleutel controleren"));
    QFont small = controlebtn->font();
    small.setPointSize(8);
    small.setBold(false);
    controlebtn->setFont(small);
    ui::setGeometryTwips(controlebtn, 2640, 2040, 1695, 375);
    connect(controlebtn, &QPushButton::clicked, this, &ProgrammingWindow::controlebtn_Click);

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, &ProgrammingWindow::Timer2_Timer);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(2000);
    connect(Timer3, &QTimer::timeout, this, &ProgrammingWindow::Timer3_Timer);

    onewire::Adapter& adapter = m_program.adapter();
    connect(&adapter, &onewire::Adapter::found, this, &ProgrammingWindow::probed);
    connect(&adapter, &onewire::Adapter::pageDone, this, &ProgrammingWindow::pageWritten);
    connect(&adapter, &onewire::Adapter::written, this, [this](bool ok, const QString& why) {
        if (m_program.adapter().answersTo(this))
            transferEnded(ok, why);
    });
    connect(&adapter, &onewire::Adapter::problem, this, &ProgrammingWindow::adapterProblem);
    connect(&adapter, &onewire::Adapter::memoryRead, this,
            [this](bool ok, const QByteArray& memory, const QString& why) {
                if (!m_program.adapter().answersTo(this) || !m_checkNext || m_unloaded)
                    return;
                m_checkNext = false;
                m_needRemoval = true;
                Label1->setText(tr("aanbieden Programmeersleutel"));
                controlebtn->setEnabled(true);
                programming::reportKeyCheck(m_program, this, m_keyRomCode, ok, memory, why);
            });

    Form_Load();
}

ProgrammingWindow::~ProgrammingWindow() {
    Form_Unload();
}

void ProgrammingWindow::Form_Load() {
    Label1->setText(tr("aanbieden Programmeersleutel"));
    Timer2->start();
}

// Both done() and the destructor come here, so m_unloaded makes the second call do nothing. The
// flag also makes the adapter's late answers drop and keeps Command1_Click() from starting Timer2
// again.
void ProgrammingWindow::Form_Unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    Timer2->stop();
    Timer3->stop();
    m_program.adapter().release(this);
    if (m_program.hasLink())
        m_program.link().SlowMode = false;
}

// While a transfer runs, the close is only noted and `result` is dropped. transferEnded() calls
// back once m_state has moved on, with a result chosen from the outcome.
void ProgrammingWindow::done(int result) {
    if (m_state == State::Transferring) {
        // The transfer goes on; the window closes once it has ended.
        m_closePending = true;
        showWhole(Label4, tr("Even geduld: de sleutel wordt nog geschreven"));
        return;
    }
    Form_Unload();
    QDialog::done(result);
}

void ProgrammingWindow::Timer2_Timer() {
    if (m_state == State::Transferring || m_state == State::Done || m_state == State::Failed)
        return;
    onewire::Adapter& adapter = m_program.adapter();
    if (adapter.claimedByOther(this)) {
        Label4->setText(tr(ProbeInUse));
        return;
    }
    // The label's text is the only record that the notice is up; comparing it leaves any other
    // text alone.
    if (Label4->text() == tr(ProbeInUse))
        Label4->clear();
    adapter.probeKey(this); // a request still under way is refused: the next tick asks again
}

void ProgrammingWindow::probed(const onewire::ProbeResult& probe) {
    if (!m_program.adapter().answersTo(this) || m_unloaded || (m_state != State::Waiting && m_state != State::Refused))
        return;
    if (m_needRemoval) {
        // The key just checked must leave before a key is written.
        m_needRemoval = probe.outcome != onewire::ProbeResult::Outcome::NoKey;
        // Only NoKey lifts the wait; an unreadable contact or a lost adapter does not. The probe
        // that sees the key leave returns as well, so the next key is taken at a later tick.
        return;
    }
    showProbe(probe);
    if (!probe.found())
        return;
    // showProbe() has just put the code in Label3, so it must run first. The comparison is on
    // text: "6" and "4" pass, "06" would be refused.
    const QString family = Label3->text();
    if (family == QStringLiteral("6") || family == QStringLiteral("4")) {
        if (m_checkNext) {
            controlebtn->setEnabled(false);
            if (!m_program.adapter().readMemory(this))
                m_checkNext = false;
            return;
        }
        transfer();
        return;
    }
    // Timer2 is left running, so a key of family 6 or 4 put on next is written without a click on
    // ladercmd.
    m_state = State::Refused;
    ProgressBar1->hide();
    setLabel4Colour(Red);
    Label4->clear();
    ladercmd->show();
}

void ProgrammingWindow::transfer() {
    m_state = State::Transferring;
    ladercmd->setEnabled(false);
    Command1->setEnabled(false);
    controlebtn->setEnabled(false);
    ProgressBar1->show();
    setLabel4Colour(Green);
    Label4->clear();
    ProgressBar1->setValue(0);
    Timer2->stop();

    if (!m_imageStatus) {
        transferEnded(false, m_imageStatus.message());
        return;
    }
    disconnect(m_pageGaveUp);
    if (m_program.hasLink())
        m_pageGaveUp = connect(&m_program.link(), &onewire::Link::pageWriteGaveUp, ProgressBar1, &QWidget::hide);
    // The answers come by pageWritten() and transferEnded(): on the Probe before this returns.
    if (!m_program.adapter().writeImage(m_keyImage, this))
        transferEnded(false, QStringLiteral("Mislukt: de adapter is nog bezig"));
}

void ProgrammingWindow::pageWritten(int page, bool written) {
    if (!m_program.adapter().answersTo(this) || m_state != State::Transferring)
        return;
    // One missed page does not end the transfer; transferEnded() gives the verdict. ladercmd
    // becomes visible but stays disabled until then.
    if (!written) {
        ProgressBar1->hide();
        setLabel4Colour(Red);
        ladercmd->show();
    }
    ProgressBar1->setValue(page);
}

void ProgrammingWindow::transferEnded(bool ok, const QString& why) {
    if (m_state != State::Transferring)
        return;
    disconnect(m_pageGaveUp);
    ProgressBar1->hide();
    ladercmd->setEnabled(true);
    Command1->setEnabled(true);
    controlebtn->setEnabled(true);
    if (transferred)
        transferred(ok, why);
    if (ok) {
        m_state = State::Done;
        setLabel4Colour(Green); // a page the key missed at first may have been written again
        ladercmd->hide();       // nothing to retry; Timer3 closes the window
        Timer3->start();
    } else {
        showFailed(why);
    }
    if (m_closePending) {
        // The close asked for meanwhile: a verified key is done as Timer3 makes it, with Prog_Ok.
        if (ok)
            Timer3_Timer();
        else
            done(QDialog::Rejected);
    }
}

void ProgrammingWindow::adapterProblem(const QString& message) {
    if (!m_program.adapter().answersTo(this) || m_unloaded)
        return;
    imgNotConnected->setVisible(true);
    imgNotConnected->setToolTip(message);
    m_program.messages().report(this, tr("Torvane"), message, ui::MessageService::Icon::Exclamation);
}

void ProgrammingWindow::showFailed(const QString& why) {
    m_state = State::Failed;
    ProgressBar1->hide();
    setLabel4Colour(Red);
    ui::setElidedText(Label4, why); // the whole reason in its tooltip
    ladercmd->show();
}

// Within this class it is reached from Timer3, or straight from transferEnded() when a close was
// pending, both times after a successful transfer. Prog_Ok is set before done() ends the dialog.
void ProgrammingWindow::Timer3_Timer() {
    Timer3->stop();
    Label4->hide();
    m_program.Prog_Ok = true;
    if (m_program.hasLink())
        m_program.link().SlowMode = false;
    done(QDialog::Accepted);
}

void ProgrammingWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    ui::comeBackWhenMinimised(*this, event);
}

void ProgrammingWindow::ladercmd_Click() {
    if (m_state == State::Transferring || m_state == State::Done)
        return;
    m_state = State::Waiting;
    Label4->clear();
    Label4->setToolTip(QString());
    // After a failure, a key still on the Probe is found at the next tick, 100 ms on, and written
    // again without being lifted.
    Timer2->start();
    ladercmd->hide();
}

void ProgrammingWindow::Command1_Click() {
    if (m_state == State::Transferring || m_state == State::Done)
        return;
    // No poll while the port is closed for the dialog.
    const bool polling = Timer2->isActive();
    // Timer2 may already be stopped on purpose: after a failed transfer polling resumes through
    // ladercmd_Click(), not by closing this dialog. m_unloaded covers a window that was closed
    // while the dialog was open.
    Timer2->stop();
    PortSettingsDialog dialog(m_program, this);
    programming::runModal(dialog);
    if (polling && !m_unloaded)
        Timer2->start();
}

void ProgrammingWindow::controlebtn_Click() {
    if (m_state == State::Transferring || m_state == State::Done)
        return;
    // Starts nothing itself: probed() sees the flag at the next suitable key and reads that one
    // instead of writing it.
    m_checkNext = true;
    Label1->setText(tr("aanbieden de sleutel om te controleren"));
}

void ProgrammingWindow::setLabel4Colour(quint32 colour) {
    m_label4Colour = colour;
    QPalette p = Label4->palette();
    p.setColor(QPalette::Window, ui::toQColor(colour));
    Label4->setPalette(p);
}

// Turns a probe's outcome into what the window shows. Label2 and Label3 change on Outcome::Key
// alone, so they still show the last key after it has left.
void ProgrammingWindow::showProbe(const onewire::ProbeResult& probe) {
    using Outcome = onewire::ProbeResult::Outcome;
    switch (probe.outcome) {
    case Outcome::Nothing:
    case Outcome::Silent:
    case Outcome::OtherEcho:
        break;
    case Outcome::HeldLow:
        imgNotConnected->setToolTip(tr("er antwoordt geen sleutel (de lijn blijft laag)"));
        break;
    case Outcome::Unreadable:
        imgNotConnected->setToolTip(tr("onleesbaar: slecht contact of meer dan één sleutel"));
        break;
    case Outcome::TwoKeys:
        imgNotConnected->setToolTip(tr("twee sleutels tegelijk op de Probe"));
        break;
    case Outcome::NotConnected:
        imgNotConnected->setVisible(true);
        break;
    case Outcome::Gone:
        imgNotConnected->setVisible(true);
        imgNotConnected->setToolTip(tr("Probe weg: controleer de kabel en kies opnieuw de poort"));
        break;
    case Outcome::NoKey:
        imgNotConnected->setToolTip(tr("geen sleutel"));
        break;
    case Outcome::Key:
        m_keyRomCode = probe.serial;
        Label1->setText(probe.serial);
        imgNotConnected->setVisible(false);
        Label2->setText(probe.typeText);
        Label3->setText(probe.familyText);
        Label3->setToolTip(tr("Family code"));
        break;
    }
}

} // namespace programming
