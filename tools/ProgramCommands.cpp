#include "Command.h"
#include "backup/Logboek.h"
#include "image/ImageBuilder.h"
#include "image/KeyTransfer.h"
#include "image/LinkAdapter.h"
#include "onewire/Clock.h"
#include "onewire/Crc8.h"
#include "onewire/Link.h"
#include "onewire/SerialPortChannel.h"
#include "onewire/UartPortIo.h"
#include "owfs/OwfsAdapter.h"
#include "site/Operations.h"
#include "store/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The arguments of the programming commands: DATADIR, then N where asked, and options
// anywhere among them.
struct Arguments {
    QString dataDir;
    int reader = 0;
    QString port;
    QString owfs; // OWFS's device arguments, in place of a port
    int timeout = 30;
};

bool isWholeNumber(const QString& text, int min, int* value) {
    bool ok = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    const int v = ok ? text.toInt(&ok) : 0;
    if (!ok || v < min)
        return false;
    *value = v;
    return true;
}

// Takes the option at args[i] (and its value); false with `why` set when it is not one of `options`.
bool takeOption(const QStringList& args, qsizetype& i, const QStringList& options, Arguments& a, QString& why) {
    QString name = args[i], value;
    const qsizetype eq = name.indexOf(u'=');
    if (eq > 0) {
        value = name.mid(eq + 1);
        name = name.left(eq);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    }
    if (!options.contains(name)) {
        why = QStringLiteral("onbekende optie '%1'").arg(name);
        return false;
    }
    if (value.isEmpty()) {
        why = QStringLiteral("optie %1 verwacht een waarde").arg(name);
        return false;
    }
    if (name == QStringLiteral("--port")) {
        a.port = value;
        return true;
    }
    if (name == QStringLiteral("--owfs")) {
        a.owfs = value;
        return true;
    }
    if (!isWholeNumber(value, 1, &a.timeout)) {
        why = QStringLiteral("--timeout verwacht een geheel aantal seconden vanaf 1, niet '%1'").arg(value);
        return false;
    }
    return true;
}

// Shows the help when asked, else parses args into `a`; returns -1 when the command goes on,
// else its exit code.
int parse(const Command& cmd, const QStringList& args, bool withReader, const QStringList& options, Arguments& a,
          QTextStream& out, QTextStream& err) {
    if (wantsHelp(cmd, args, out))
        return 0;
    QStringList positional;
    QString why;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QStringLiteral("--")))
            positional << args[i];
        else if (!takeOption(args, i, options, a, why))
            return usageError(cmd, why, err);
    }
    const qsizetype wanted = withReader ? 2 : 1;
    if (positional.size() != wanted)
        return usageError(cmd, QStringLiteral("verwacht %1 (zie --help)").arg(QLatin1String(cmd.usage)), err);
    if (!QFileInfo(positional[0]).isDir())
        return usageError(cmd, QStringLiteral("map '%1' bestaat niet").arg(positional[0]), err);
    a.dataDir = QDir(positional[0]).absolutePath() + u'/';
    if (withReader && !isWholeNumber(positional[1], 1, &a.reader))
        return usageError(cmd, QStringLiteral("lezernummer '%1' is geen geheel getal vanaf 1").arg(positional[1]), err);
    if (options.contains(QStringLiteral("--port")) && a.port.isEmpty() == a.owfs.trimmed().isEmpty())
        return usageError(cmd,
                          a.port.isEmpty() ? QStringLiteral("--port APPARAAT of --owfs ARGUMENTEN ontbreekt")
                                           : QStringLiteral("--port en --owfs sluiten elkaar uit"),
                          err);
    return -1;
}

// err, after the "torvane-tool <name>: " that begins each of the command's lines there.
QTextStream& say(const Command& cmd, QTextStream& err) {
    return err << "torvane-tool " << cmd.name << ": ";
}

// The refusal's line on err, and exit code 1.
int refused(const Command& cmd, const QString& message, QTextStream& err) {
    say(cmd, err) << message << '\n';
    return 1;
}

// Builds the image of reader a.reader as the column-0 click does; false after the refusal.
bool built(const Command& cmd, const Arguments& a, image::ImageBuild& build, QTextStream& err) {
    build = site::buildImage(a.dataDir, a.reader);
    if (!build.status) {
        refused(cmd, build.status.message(), err);
        return false;
    }
    if (build.keysCut())
        say(cmd, err) << "waarschuwing: " << build.cutWarning() << '\n';
    return true;
}

int runImage(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = imageCommand();
    Arguments a;
    if (const int code = parse(cmd, args, true, {}, a, out, err); code >= 0)
        return code;
    const auto lock = lockForWriting(cmd, a.dataDir, err);
    if (!lock)
        return 1;
    image::ImageBuild build;
    if (!built(cmd, a, build, err))
        return 1;
    out << "lezer: " << build.readerNumber << '\n'
        << "lezerkode: " << build.readerCode.trimmed() << '\n'
        << "eerste lijst: " << build.firstList << '\n'
        << "tweede lijst: " << build.secondList << '\n'
        << "SecondListStart: " << build.secondListStart << '\n';
    return 0;
}

int runKeyImage(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = keyimageCommand();
    Arguments a;
    if (const int code = parse(cmd, args, false, {}, a, out, err); code >= 0)
        return code;
    QByteArray bytes;
    if (const store::Status s = image::loadKeyImage(a.dataDir, bytes); !s)
        return refused(cmd, s.message(), err);
    for (int page = 0; page < 16; ++page)
        out << bytes.mid(page * 32, 32).toHex().toUpper() << '\n';
    return 0;
}

// The Probe at one device path, as port 1 of a link of its own.
struct Probe {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("poorten.ini")), QSettings::IniFormat};
    onewire::SteadyClock clock;
    onewire::SerialPortChannel serial{settings, 1};
    onewire::UartPortIo ports{serial};
    onewire::Link link{serial, ports, clock};
    image::LinkAdapter adapter{&link};

    explicit Probe(const QString& device) {
        settings.setValue(QStringLiteral("poorten/com1"), device);
        serial.setDeviceHint(QStringLiteral("geef met --port het apparaat waarop hij zit"));
        ports.EnablePorts(0x3F8, 0x3FF);
    }
};

// Lets the events run until `done` or the deadline; the Probe answers at once, OWFS by signal.
bool awaited(const std::function<bool()>& done, const QElapsedTimer& clock, qint64 deadlineMs) {
    while (!done() && clock.elapsed() < deadlineMs) {
        QEventLoop loop;
        QTimer::singleShot(int(qBound(qint64(1), deadlineMs - clock.elapsed(), qint64(20))), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

// Asks until a programming key answers or the time is up: on the Probe a reset's echo is taken
// as soon as it is there, and without a key the adapter is asked again every 100 ms, as the
// programming window does. Keys of another family are named once each, and the wait goes on.
// 3 when the time ran out, 1 when the adapter cannot be used, -1 when a programming key is
// there (its ROM code in `rom`).
int waitForProgrammingKey(onewire::Adapter& adapter, Probe* probe, int seconds, QString* rom, QTextStream& err) {
    const Command& cmd = programCommand();
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 limit = qint64(seconds) * 1000;
    QString lastOther, problem;
    std::optional<onewire::ProbeResult> answer;
    QObject context;
    QObject::connect(&adapter, &onewire::Adapter::found, &context, [&](const onewire::ProbeResult& r) { answer = r; });
    QObject::connect(&adapter, &onewire::Adapter::problem, &context, [&](const QString& text) { problem = text; });
    bool answered = false;
    while (elapsed.elapsed() < limit) {
        answered = answered || answer.has_value();
        answer.reset();
        if (adapter.probeKey(&adapter) && awaited([&] { return answer.has_value(); }, elapsed, limit) &&
            answer->found()) {
            *rom = answer->serial;
            if (image::isProgrammingKey(answer->familyText.toInt(nullptr, 16))) {
                say(cmd, err) << "Programmeersleutel " << *rom << " (" << answer->typeText << ") gevonden\n";
                err.flush();
                return -1;
            }
            if (*rom != lastOther) {
                lastOther = *rom;
                say(cmd, err) << "sleutel " << *rom << " is een " << answer->typeText << " (familie "
                              << answer->familyText << "), geen Programmeersleutel; wacht verder\n";
                err.flush();
            }
        }
        if (!problem.isEmpty())
            return refused(cmd, problem, err);
        if (probe && answer && answer->outcome == onewire::ProbeResult::Outcome::Nothing) {
            probe->serial.waitForEchoes(); // the reset just sent: its echo decides the next step
            continue;
        }
        const qint64 next = elapsed.elapsed() + 100;
        awaited([] { return false; }, elapsed, qMin(next, limit));
    }
    if (!answered && !answer)
        say(cmd, err) << "de adapter heeft in die tijd niet geantwoord\n";
    return 3;
}

// Writes and verifies the key that the wait found; false with `why` set when it failed.
bool written(onewire::Adapter& adapter, const QByteArray& image, QString* why, QTextStream& err) {
    const Command& cmd = programCommand();
    std::optional<bool> result;
    QObject context;
    QObject::connect(&adapter, &onewire::Adapter::pageDone, &context, [&](int page, bool ok) {
        say(cmd, err) << "pagina " << page << " van " << image::KeyPages
                      << (ok ? " geschreven\n" : " niet geschreven: de sleutel antwoordt niet\n");
        err.flush();
    });
    QObject::connect(&adapter, &onewire::Adapter::written, &context, [&](bool ok, const QString& reason) {
        result = ok;
        *why = reason;
    });
    if (!adapter.writeImage(image, &adapter)) {
        *why = QStringLiteral("de adapter is nog bezig");
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // A transfer ends by itself, also when the key leaves: no deadline of its own.
    while (!result)
        awaited([&] { return result.has_value(); }, clock, clock.elapsed() + 1000);
    return *result;
}

int runProgram(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = programCommand();
    Arguments a;
    if (const int code =
            parse(cmd, args, true, {QStringLiteral("--port"), QStringLiteral("--owfs"), QStringLiteral("--timeout")}, a,
                  out, err);
        code >= 0)
        return code;
    const auto lock = lockForWriting(cmd, a.dataDir, err);
    if (!lock)
        return 1;
    image::ImageBuild build;
    if (!built(cmd, a, build, err))
        return 1;
    QByteArray image;
    if (const store::Status s = image::loadKeyImage(a.dataDir, image); !s)
        return refused(cmd, s.message(), err);

    std::unique_ptr<Probe> probe;
    std::unique_ptr<owfs::OwfsAdapter> viaOwfs;
    onewire::Adapter* adapter = nullptr;
    if (!a.owfs.isEmpty()) {
        viaOwfs = std::make_unique<owfs::OwfsAdapter>(a.owfs.trimmed());
        adapter = viaOwfs.get();
        say(cmd, err) << "wacht op een Programmeersleutel via OWFS (" << a.owfs.trimmed() << ", ten hoogste "
                      << a.timeout << " s)\n";
    } else {
        probe = std::make_unique<Probe>(a.port);
        QString error;
        if (!probe->serial.open(&error))
            return refused(cmd, error, err);
        if (const QString problem = probe->link.slowRateProblem(); !problem.isEmpty())
            say(cmd, err) << "waarschuwing: " << problem << '\n';
        adapter = &probe->adapter;
        say(cmd, err) << "wacht op een Programmeersleutel op " << a.port << " (ten hoogste " << a.timeout << " s)\n";
    }
    err.flush();
    QString rom;
    if (const int code = waitForProgrammingKey(*adapter, probe.get(), a.timeout, &rom, err); code == 3) {
        say(cmd, err) << "geen Programmeersleutel binnen " << a.timeout << " s\n";
        return 3;
    } else if (code >= 0) {
        return code;
    }

    QString why;
    const bool ok = written(*adapter, image, &why, err);
    const site::Result r = site::recordProgramming(a.dataDir, a.reader, {ok, rom, why, build.firstList, build.secondList});
    warnIfNotLogged(cmd, r.logged, err);
    if (!ok)
        return refused(cmd, why, err);
    if (!r)
        return refused(cmd, r.status.message(), err);
    say(cmd, err) << "alle " << store::HexRecord::ImageSize << " bytes teruggelezen en gelijk; lezer " << a.reader
                  << " is geprogrammeerd\n";
    return 0;
}

} // namespace

const Command& imageCommand() {
    static const Command c{"image", "DATAMAP N",
                           "maakt het programmeerbeeld van lezer N (autonoom.hex en het aantal sleutels), zoals een "
                           "klik in kolom 1 van het hoofdscherm",
                           runImage};
    return c;
}

const Command& keyimageCommand() {
    static const Command c{"keyimage", "DATAMAP",
                           "toont de 512 bytes die een Programmeersleutel uit autonoom.hex krijgt (16 pagina's, de "
                           "laatste byte de CRC-8)",
                           runKeyImage};
    return c;
}

const Command& programCommand() {
    static const Command c{"program", "DATAMAP N (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN]",
                           "maakt het programmeerbeeld van lezer N, wacht (standaard 30 s) op een Programmeersleutel "
                           "op de adapter (de Probe op APPARAAT, of via OWFS met zijn apparaatargumenten, zoals "
                           "\"-u\" of \"-s localhost:4304\") en schrijft en controleert hem; afsluitcode 0 gelukt, "
                           "1 geweigerd of mislukt, 2 gebruik, 3 geen Programmeersleutel",
                           runProgram};
    return c;
}
