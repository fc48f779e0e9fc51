/*
 * Opens an adapter, waits for a key on it and turns the adapter's signals into plain return
 * values. open() must have returned true before a wait, write() or read(), since these use
 * m_adapter without a check. The waits repeat probeOnce() at a fixed pace and turn its outcomes
 * into messages and a result; write() and read() start one request and stay in answered() until
 * its closing signal. All this waiting runs nested event loops, so other signals and timers are
 * delivered meanwhile. A text in m_problem is not cleared here, so it also ends later waits.
 */
#include "KeySession.h"

#include "adapters/AdapterKind.h"
#include "image/KeyTransfer.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace tool {

namespace {
// Gives Text::tr() the context "tool::KeySession". The QT_TRANSLATE_NOOP texts below name the same
// context; if the two differed, their translations would not be found.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::KeySession)
};
} // namespace

namespace {

constexpr qint64 PollMs = 100;

const char* const HeldLow = QT_TRANSLATE_NOOP("tool::KeySession", "er antwoordt geen sleutel (de lijn blijft laag)");
const char* const TwoKeys = QT_TRANSLATE_NOOP("tool::KeySession", "twee sleutels tegelijk op de Probe");
const char* const Unreadable =
    QT_TRANSLATE_NOOP("tool::KeySession", "onleesbaar: slecht contact of meer dan één sleutel");
const char* const Silent = QT_TRANSLATE_NOOP("tool::KeySession", "de adapter antwoordt niet");
const char* const Gone =
    QT_TRANSLATE_NOOP("tool::KeySession", "Probe weg: controleer de kabel en kies opnieuw de poort");

// Lets the events run until `done` or the deadline; the Probe answers at once, OWFS by signal.
bool awaited(const std::function<bool()>& done, const QElapsedTimer& clock, qint64 deadlineMs) {
    while (!done() && clock.elapsed() < deadlineMs) {
        QEventLoop loop;
        // `done` is tested again after each slice, so the signal that fulfils it need not quit the
        // loop. With 100 ms left the slice is 20 ms, with 7 ms left it is 7; the lower bound of 1
        // covers a deadline that passes between the loop's test and this line.
        QTimer::singleShot(int(qBound(qint64(1), deadlineMs - clock.elapsed(), qint64(20))), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

} // namespace

// The Probe at one device path, as port 1 of a link of its own. Its settings are written (and
// synced) here, before any key is asked for, never during a transfer.
struct KeySession::Probe {
    // The order of these members matters: each is built from earlier ones, and they are destroyed
    // in reverse, so the directory goes only after the settings file in it is closed.
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("poorten.ini")), QSettings::IniFormat};
    onewire::SteadyClock clock;
    onewire::PortChannel serial{settings, 1};
    onewire::UartPortIo ports{serial};
    onewire::Link link{serial, ports, clock};

    explicit Probe(const QString& device) {
        settings::setText(settings, settings::PortDevice, device, 1);
        settings.sync();
        serial.setDeviceHint(Text::tr("geef met --port het apparaat waarop hij zit"));
        ports.EnablePorts(0x3F8, 0x3FF);
    }
};

KeySession::KeySession(const Command& cmd, QTextStream& err) : m_cmd(cmd), m_err(err) {}

KeySession::~KeySession() = default;

QTextStream& KeySession::say() {
    return m_err << "torvane-tool " << m_cmd.name << ": ";
}

bool KeySession::open(const QString& port, const QString& owfs) {
    if (!owfs.trimmed().isEmpty()) {
        // Device arguments that are not blank choose OWFS, whatever `port` holds, and leave
        // m_probe null; whyUnreadable() tells the two adapters apart by that.
        m_made = adapters::make(adapters::Kind::Owfs, nullptr, owfs.trimmed());
        m_adapter = m_made.get();
        m_where = Text::tr("via OWFS (%1)").arg(owfs.trimmed());
    } else {
        m_probe = std::make_unique<Probe>(port);
        QString error;
        // On failure m_adapter is still null, so the caller must not go on to a wait or a
        // transfer.
        if (!m_probe->serial.open(&error)) {
            say() << error << '\n';
            return false;
        }
        if (const QString problem = m_probe->link.slowRateProblem(); !problem.isEmpty())
            say() << Text::tr("waarschuwing: ") << problem << '\n';
        m_made = adapters::make(adapters::Kind::Probe, &m_probe->link, QString());
        m_adapter = m_made.get();
        m_where = Text::tr("op %1").arg(port);
    }
    // The text is only stored here. The waits look at it after each probe step, so a problem
    // raised inside a nested event loop ends them from there.
    QObject::connect(m_adapter, &onewire::Adapter::problem, m_adapter,
                     [this](const QString& text) { m_problem = text; });
    return true;
}

QString KeySession::where() const {
    return m_where;
}

// One poll step, its answer awaited; an answer of Nothing when none came in time.
onewire::ProbeResult KeySession::probeOnce(qint64 untilMs) {
    std::optional<onewire::ProbeResult> answer;
    // The connection ends with this object, so an answer that comes after the return cannot write
    // to the local `answer`. It is made before probeKey(), because found may be emitted during
    // that call.
    QObject context;
    QObject::connect(m_adapter, &onewire::Adapter::found, &context, [&](const onewire::ProbeResult& r) { answer = r; });
    QElapsedTimer clock;
    clock.start();
    if (m_adapter->probeKey(m_adapter))
        awaited([&] { return answer.has_value(); }, clock, untilMs);
    return answer.value_or(onewire::ProbeResult());
}

// A ROM code whose CRC is wrong: two keys answering at once, if a Search ROM finds two codes.
QString KeySession::whyUnreadable() {
    QList<QByteArray> roms;
    // Via OWFS there is no link to search on, so the general text is given.
    if (m_probe && m_probe->link.DOW_SearchRom(roms, 2, m_adapter) && roms.size() >= 2)
        return Text::tr(TwoKeys);
    return Text::tr(Unreadable);
}

KeySession::Wait KeySession::waitForKey(int seconds, QString* why) {
    using Outcome = onewire::ProbeResult::Outcome;
    QElapsedTimer elapsed;
    elapsed.start();
    // Multiplied in 64 bits: a large number of seconds would overflow an int.
    const qint64 limit = qint64(seconds) * 1000;
    QString lastOther, seen;
    bool answered = false;
    while (elapsed.elapsed() < limit) {
        // The pace is counted from the start of a step: after a probe of 30 ms the pause below
        // lasts 70 ms, and after one of 150 ms there is none.
        const qint64 next = elapsed.elapsed() + PollMs;
        const onewire::ProbeResult r = probeOnce(qMax(qint64(1), limit - elapsed.elapsed()));
        if (!m_problem.isEmpty()) {
            say() << m_problem << '\n';
            *why = m_problem;
            return Wait::Failed;
        }
        // One real outcome is enough to make the end a TimedOut instead of a Failed. A line held
        // low counts as an answer; a Probe that is gone does not.
        answered = answered || (r.outcome != Outcome::Nothing && r.outcome != Outcome::Silent &&
                                r.outcome != Outcome::NotConnected && r.outcome != Outcome::Gone);
        QString now;
        switch (r.outcome) {
        case Outcome::Key:
            // The family is hexadecimal text: "10" gives 16. Text that cannot be read gives 0.
            if (image::isProgrammingKey(r.familyText.toInt(nullptr, 16))) {
                m_serial = r.serial;
                m_family = r.familyText.toInt(nullptr, 16);
                say() << Text::tr("Programmeersleutel ") << r.serial << " (" << r.typeText << Text::tr(") gevonden\n");
                m_err.flush();
                return Wait::Found;
            }
            // Only the last such key is remembered, so keys offered as A, B, A are named three
            // times, but one left in place only once.
            if (r.serial != lastOther) {
                lastOther = r.serial;
                say() << Text::tr("sleutel ") << r.serial << Text::tr(" is een ") << r.typeText
                      << Text::tr(" (familie ") << r.familyText
                      << Text::tr("), geen Programmeersleutel; wacht verder\n");
            }
            break;
        case Outcome::HeldLow:
            now = Text::tr(HeldLow);
            break;
        case Outcome::Unreadable:
            // Two keys once found stay the reason while the wait goes on.
            now = seen == Text::tr(TwoKeys) ? Text::tr(TwoKeys) : whyUnreadable();
            break;
        case Outcome::TwoKeys:
            now = Text::tr(TwoKeys);
            break;
        case Outcome::Gone:
            now = Text::tr(Gone);
            break;
        case Outcome::NoKey:
            // With the line free again, an earlier reason no longer holds: it is not handed to the
            // caller at a time-out, and it is said anew when it returns.
            seen.clear();
            break;
        default:
            break;
        }
        // A reason is said when it changes, not at every step of 100 ms.
        if (!now.isEmpty() && now != seen) {
            seen = now;
            say() << now << '\n';
        }
        m_err.flush();
        // A condition that is never true makes this a pause that still runs events.
        awaited([] { return false; }, elapsed, qMin(next, limit));
    }
    if (!answered) {
        say() << Text::tr(Silent) << '\n';
        *why = Text::tr(Silent);
        return Wait::Failed;
    }
    *why = seen;
    return Wait::TimedOut;
}

KeySession::Wait KeySession::waitForNoKey(int seconds, QString* why) {
    using Outcome = onewire::ProbeResult::Outcome;
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 limit = qint64(seconds) * 1000;
    while (elapsed.elapsed() < limit) {
        const qint64 next = elapsed.elapsed() + PollMs;
        const onewire::ProbeResult r = probeOnce(qMax(qint64(1), limit - elapsed.elapsed()));
        if (!m_problem.isEmpty()) {
            *why = m_problem;
            return Wait::Failed;
        }
        // Only a clear NoKey ends the wait. An unreadable or silent moment may be a key with poor
        // contact, so it does not count as taken away.
        if (r.outcome == Outcome::NoKey)
            return Wait::Found;
        awaited([] { return false; }, elapsed, qMin(next, limit));
    }
    // An empty `why` tells the caller that the time ran out.
    why->clear();
    return Wait::TimedOut;
}

bool KeySession::write(const QByteArray& image, QString* why) {
    std::optional<bool> result;
    QObject context;
    QObject::connect(m_adapter, &onewire::Adapter::pageDone, &context, [&](int page, bool ok) {
        say() << Text::tr("pagina ") << page << Text::tr(" van ") << image::KeyPages
              << (ok ? " geschreven\n" : " niet geschreven: de sleutel antwoordt niet\n");
        m_err.flush();
    });
    QObject::connect(m_adapter, &onewire::Adapter::written, &context, [&](bool ok, const QString& reason) {
        result = ok;
        *why = reason;
    });
    // The request starts while the arguments are evaluated, after both connections are made.
    // `result` goes by reference, so answered() sees the signal's handler fill it.
    return answered(m_adapter->writeImage(image, m_adapter), result, why);
}

// The answer to a request that was taken on (`asked`). A transfer or read ends by itself, also
// when the key leaves: no deadline of its own.
bool KeySession::answered(bool asked, const std::optional<bool>& result, QString* why) {
    if (!asked) {
        *why = Text::tr("de adapter is nog bezig");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // The 1000 ms only divide the wait into rounds; the loop ends when the closing signal has set
    // `result`.
    while (!result)
        awaited([&] { return result.has_value(); }, clock, clock.elapsed() + 1000);
    return *result;
}

bool KeySession::read(QByteArray* memory, QString* why) {
    std::optional<bool> result;
    QObject context;
    QObject::connect(m_adapter, &onewire::Adapter::memoryRead, &context,
                     [&](bool ok, const QByteArray& bytes, const QString& reason) {
                         result = ok;
                         *memory = bytes;
                         *why = reason;
                     });
    return answered(m_adapter->readMemory(m_adapter), result, why);
}

} // namespace tool
