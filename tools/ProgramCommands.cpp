/*
 * Runs the commands that make a reader's image and bring it onto a key, or compare a key with the
 * site's data. Each run function returns the exit code; its helpers return -1, or true, to let the
 * command go on. Commands that build an image take the write lock first and hold it until they
 * return, so the data they read, build and record belong together. Building and loading come
 * before the adapter is opened or a key asked for, and each attempt to write is recorded, failed
 * ones too. Results go to out, except for program, which reports on err like the prompts and
 * warnings.
 */
#include "Command.h"
#include "KeySession.h"
#include "changelog/Logboek.h"
#include "image/ImageBuilder.h"
#include "image/KeyCheck.h"
#include "image/KeyTransfer.h"
#include "site/Operations.h"
#include "store/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <memory>

namespace tool {

namespace {

// The context under which this file's messages are translated. The help texts at the end use
// "tool::Command" instead, so they are not looked up through this class.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::ProgramCommands)
};

// What a programming command was given: DATADIR, N where it takes one, and the adapter.
struct Request {
    // request() takes this from the first positional argument, without checking that it exists.
    QString dataDir;
    int reader = 0;
    QString port;
    QString owfs; // OWFS's device arguments, in place of a port
    // Seconds for each wait, not for the whole command: round uses it again for every key offered
    // and every key taken away.
    int timeout = 30;
};

// Takes digits only, so "+5", "-1" and " 5" are refused although toInt() would read them. A number
// too large for an int fails in toInt(). `value` is written only on success, so a default already
// in it survives a refusal.
bool isWholeNumber(const QString& text, int min, int* value) {
    bool ok = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    const int v = ok ? text.toInt(&ok) : 0;
    if (!ok || v < min)
        return false;
    *value = v;
    return true;
}

// Reads the reader's number and the adapter's options into `r`: -1 when the command goes on,
// else its exit code.
int request(const Command& cmd, const Arguments& given, Request& r, QTextStream& err) {
    r.dataDir = given.positional.first();
    // The number of positionals in the command's own description decides whether a reader number
    // is expected; without one, `reader` stays 0.
    if (cmd.positionals == 2 && !isWholeNumber(given.positional[1], 1, &r.reader))
        return usageError(cmd, Text::tr("lezernummer '%1' is geen geheel getal vanaf 1").arg(given.positional[1]), err);
    if (cmd.options.empty()) // a command without an adapter
        return -1;
    r.port = given.value("port");
    r.owfs = given.value("owfs");
    if (given.isSet("timeout") && !isWholeNumber(given.value("timeout"), 1, &r.timeout))
        return usageError(
            cmd,
            Text::tr("--timeout verwacht een geheel aantal seconden vanaf 1, niet '%1'").arg(given.value("timeout")),
            err);
    // True when both are empty or both are filled, so exactly one must be given. A port with no
    // OWFS arguments compares false with true and passes. Blank OWFS arguments count as absent,
    // just as KeySession::open() treats them.
    if (r.port.isEmpty() == r.owfs.trimmed().isEmpty())
        return usageError(cmd,
                          r.port.isEmpty() ? Text::tr("--port APPARAAT of --owfs ARGUMENTEN ontbreekt")
                                           : Text::tr("--port en --owfs sluiten elkaar uit"),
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
bool built(const Command& cmd, const Request& a, image::ImageBuild& build, QTextStream& err) {
    // Only whether the build succeeded decides the result. Keys that were cut give a warning, and
    // the command goes on with the shorter image.
    build = site::buildImage(a.dataDir, a.reader);
    if (!build.status) {
        refused(cmd, build.status.message(), err);
        return false;
    }
    if (build.keysCut())
        say(cmd, err) << Text::tr("waarschuwing: ") << build.cutWarning() << '\n';
    return true;
}

int runImage(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = imageCommand();
    Request a;
    if (const int code = request(cmd, given, a, err); code >= 0)
        return code;
    // A named variable, because the lock has to last until the function returns; a temporary would
    // release it at once.
    const auto lock = lockForWriting(cmd, a.dataDir, err);
    if (!lock)
        return 1;
    image::ImageBuild build;
    if (!built(cmd, a, build, err))
        return 1;
    out << Text::tr("lezer: ") << build.readerNumber << '\n'
        << Text::tr("lezerkode: ") << build.readerCode.trimmed() << '\n'
        << Text::tr("eerste lijst: ") << build.firstList << '\n'
        << Text::tr("tweede lijst: ") << build.secondList << '\n'
        << "SecondListStart: " << build.secondListStart << '\n';
    return 0;
}

int runKeyImage(const Arguments& given, QTextStream& out, QTextStream& err) {
    // Takes its one argument directly instead of through request(), and no lock, because it only
    // reads.
    const Command& cmd = keyimageCommand();
    QByteArray bytes;
    if (const store::Status s = image::loadKeyImage(given.positional.first(), bytes); !s)
        return refused(cmd, s.message(), err);
    // One line of 64 hex digits per page: page 3, for example, is the 32 bytes from offset 96. The
    // 16 pages cover the 512 bytes of a key.
    for (int page = 0; page < 16; ++page)
        out << bytes.mid(page * 32, 32).toHex().toUpper() << '\n';
    return 0;
}

// Waits for a programming key: -1 when one is there, else the exit code (1 no adapter, 3 none
// within the time, with what was seen).
int keyPresented(const Command& cmd, KeySession& session, int timeout, QTextStream& err) {
    say(cmd, err) << Text::tr("wacht op een Programmeersleutel ") << session.where() << Text::tr(" (ten hoogste ")
                  << timeout << " s)\n";
    // The wait that follows can take long, so the prompt must be visible before it starts.
    err.flush();
    QString seen;
    switch (session.waitForKey(timeout, &seen)) {
    // Nothing is printed here, because waitForKey() has already said why on err.
    case KeySession::Wait::Failed:
        return 1;
    case KeySession::Wait::TimedOut:
        say(cmd, err) << Text::tr("geen Programmeersleutel binnen ") << timeout << " s" << (seen.isEmpty() ? "" : ": ")
                      << seen << '\n';
        return 3;
    case KeySession::Wait::Found:
        break;
    }
    return -1;
}

// Shared by the commands that use an adapter. request() takes a list that is not empty as the sign
// that a port or OWFS arguments are needed.
const std::vector<Option> AdapterOptions = {{"port", true}, {"owfs", true}, {"timeout", true}};

int runProgram(const Arguments& given, QTextStream&, QTextStream& err) {
    const Command& cmd = programCommand();
    Request a;
    if (const int code = request(cmd, given, a, err); code >= 0)
        return code;
    const auto lock = lockForWriting(cmd, a.dataDir, err);
    if (!lock)
        return 1;
    image::ImageBuild build;
    // The build has to come before loadKeyImage() below, which gets only the data directory and no
    // reader number: what it loads depends on the last build there.
    if (!built(cmd, a, build, err))
        return 1;
    QByteArray image;
    if (const store::Status s = image::loadKeyImage(a.dataDir, image); !s)
        return refused(cmd, s.message(), err);

    KeySession session(cmd, err);
    if (!session.open(a.port, a.owfs))
        return 1;
    // The lock is still held during this wait, so the site's data cannot be changed by another
    // lock holder between building the image and recording the key.
    if (const int code = keyPresented(cmd, session, a.timeout, err); code >= 0)
        return code;
    const QString rom = session.keySerial();
    QString why;
    // The result is kept instead of returned at once, since a failed write must also reach
    // recordProgramming().
    const bool ok = session.write(image, &why);
    const site::Result r =
        site::recordProgramming(a.dataDir, a.reader, {ok, rom, why, build.firstList, build.secondList});
    // A missing log line gives only a warning; it does not change the exit code.
    warnIfNotLogged(cmd, r.logged, err);
    if (!ok)
        return refused(cmd, why, err);
    // The key itself is good at this point, but the site could not record it, so the command still
    // ends with 1.
    if (!r)
        return refused(cmd, r.status.message(), err);
    say(cmd, err) << Text::tr("alle ") << store::HexRecord::ImageSize
                  << Text::tr(" bytes teruggelezen en gelijk; lezer ") << a.reader << Text::tr(" is geprogrammeerd\n");
    return 0;
}

int runVerify(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = verifyCommand();
    Request a;
    if (const int code = request(cmd, given, a, err); code >= 0)
        return code;
    // No lock is taken: this command reads the key and compares it with the site's data, but
    // records nothing.
    KeySession session(cmd, err);
    if (!session.open(a.port, a.owfs))
        return 1;
    if (const int code = keyPresented(cmd, session, a.timeout, err); code >= 0)
        return code;
    QByteArray memory;
    QString why;
    if (!session.read(&memory, &why))
        return refused(cmd, why, err);
    const image::KeyCheck check = image::checkKey(a.dataDir, memory);
    out << Text::tr("sleutel: ") << session.keySerial() << '\n';
    for (const QString& line : check.report())
        out << line << '\n';
    // A key that was read well but is out of date also gives 1, so a script can use the exit code
    // as the answer.
    return check.current() ? 0 : 1;
}

// A marked reader's image, built before its key is asked for: one that cannot be built needs no key.
bool readerImage(const Command& cmd, const QString& dataDir, int reader, image::ImageBuild& build, QByteArray& image,
                 QString* why, QTextStream& err) {
    // Unlike built(), this hands the reason back in `why` and prints no refusal, because round
    // puts it on the reader's own result line and goes on with the next reader.
    build = site::buildImage(dataDir, reader);
    store::Status s = build.status;
    if (s && build.keysCut())
        say(cmd, err) << Text::tr("waarschuwing: ") << build.cutWarning() << '\n';
    // Loading is skipped after a failed build; otherwise the image of an earlier reader could be
    // taken for this one.
    if (s)
        s = image::loadKeyImage(dataDir, image);
    *why = s.message();
    return s.isOk();
}

// Writes and verifies the image into the key presented; the site clears the mark after a
// verified key and logs either outcome. False with `why` when it failed.
bool programReader(const Command& cmd, KeySession& session, const QString& dataDir, const image::ImageBuild& build,
                   const QByteArray& image, QString* why, QTextStream& err) {
    const bool ok = session.write(image, why);
    const site::Result r = site::recordProgramming(dataDir, build.readerNumber,
                                                   {ok, session.keySerial(), *why, build.firstList, build.secondList});
    warnIfNotLogged(cmd, r.logged, err);
    // When the write itself failed, `why` already holds the adapter's reason and must stay. It is
    // replaced only when the key is good and the site's record failed.
    if (ok && !r)
        *why = r.status.message();
    return ok && r;
}

// Waits until the key written last is taken away: -1 when it is, else the exit code (3 not in
// time, 1 the adapter failed).
int keyTakenAway(const Command& cmd, KeySession& session, int timeout, QTextStream& err) {
    say(cmd, err) << Text::tr("neem de sleutel weg\n");
    err.flush();
    QString why;
    if (session.waitForNoKey(timeout, &why) == KeySession::Wait::Found)
        return -1;
    say(cmd, err) << (why.isEmpty() ? Text::tr("de sleutel is niet weggenomen binnen %1 s").arg(timeout) : why) << '\n';
    // Relies on waitForNoKey() leaving `why` empty at a time-out and filling it when the adapter
    // has a problem.
    return why.isEmpty() ? 3 : 1;
}

int runRound(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = roundCommand();
    Request a;
    if (const int code = request(cmd, given, a, err); code >= 0)
        return code;
    const auto lock = lockForWriting(cmd, a.dataDir, err);
    if (!lock)
        return 1;
    // The list is read once, under the lock, so clearing marks during the round does not disturb
    // the loop.
    QList<image::MarkedReader> marked;
    if (const store::Status s = image::markedReaders(a.dataDir, marked); !s)
        return refused(cmd, s.message(), err);
    if (marked.isEmpty()) {
        out << Text::tr("geen gemarkeerde lezers\n");
        return 0;
    }
    KeySession session(cmd, err);
    if (!session.open(a.port, a.owfs))
        return 1;
    // `failed` is remembered for the exit code while the round goes on. `keyOn` says that a key
    // was used and its removal has not yet been seen.
    bool failed = false, keyOn = false;
    QHash<QString, int> onKey; // the reader whose image a key holds since this round wrote it
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const image::MarkedReader& m = marked[i];
        const QString head = Text::tr("lezer %1 \"%2\": ").arg(m.reader).arg(m.name);
        say(cmd, err) << head << Text::tr("aan de beurt\n");
        image::ImageBuild build;
        QByteArray image;
        QString why;
        // A reader whose image cannot be built is skipped without touching `keyOn`. If reader 2 of
        // 3 fails here, the key of reader 1 must still be taken away before reader 3 is served.
        if (!readerImage(cmd, a.dataDir, m.reader, build, image, &why, err)) {
            out << head << Text::tr("mislukt: ") << why << '\n';
            failed = true;
            continue;
        }
        // A key must be taken away between two readers.
        if (keyOn) {
            if (const int code = keyTakenAway(cmd, session, a.timeout, err); code >= 0) {
                out << head << Text::tr("niet geprogrammeerd: de vorige sleutel is niet weggenomen\n");
                // The round stops here and the remaining readers are not tried, since the next
                // write could land on the previous reader's key. An earlier failure outweighs the
                // time-out: 1 instead of 3.
                return failed ? 1 : code;
            }
            keyOn = false;
        }
        if (const int code = keyPresented(cmd, session, a.timeout, err); code >= 0) {
            out << head
                << (code == 1 ? Text::tr("mislukt: de adapter antwoordt niet") : Text::tr("geen Programmeersleutel aangeboden"))
                << '\n';
            // This also ends the round. Code 3 is left for the case where nothing failed and only
            // a key was lacking.
            return failed || code == 1 ? 1 : 3;
        }
        const QString serial = session.keySerial();
        if (programReader(cmd, session, a.dataDir, build, image, &why, err)) {
            out << head << Text::tr("geprogrammeerd op sleutel ") << serial;
            // The same key may be offered twice in a round. If it got reader 4 and now gets reader
            // 7, the line says that the image of reader 4 is overwritten, and the entry then
            // becomes 7.
            if (onKey.contains(serial))
                out << Text::tr(" (het beeld van lezer ") << onKey.value(serial)
                    << Text::tr(" op deze sleutel is overschreven)");
            out << '\n';
            onKey.insert(serial, m.reader);
        } else {
            out << head << Text::tr("mislukt: ") << why << '\n';
            failed = true;
        }
        // Each reader's result is shown before the next wait, which may last the full time-out.
        out.flush();
        // Also set after a failed write, because that key is still on the adapter. After the last
        // reader no removal is asked for.
        keyOn = true;
    }
    return failed ? 1 : 0;
}

} // namespace

// Built at the first call and kept for the rest of the program, so the reference stays valid.
// runVerify() calls this function again for its own name and options.
const Command& verifyCommand() {
    static const Command c{
        "verify",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "wacht op een Programmeersleutel, leest hem helemaal en zegt voor welke lezer hij is, of "
                          "zijn CRC-8 klopt en of hij actueel is (wat de lezer nu zou krijgen, veld voor veld); "
                          "schrijft niets; afsluitcode 0 actueel, 1 niet actueel of geen beeld van een lezer, "
                          "2 gebruik, 3 geen Programmeersleutel"),
        First::DataDir,
        1,
        AdapterOptions,
        runVerify};
    return c;
}

// One positional: the readers come from the marks in the data, so request() looks for no reader
// number.
const Command& roundCommand() {
    static const Command c{
        "round",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "programmeert alle gemarkeerde lezers na elkaar: per lezer wacht hij (ten hoogste "
                          "SECONDEN, standaard 30) op een Programmeersleutel, schrijft en controleert hem, wist de "
                          "markering, en wacht tot de sleutel is weggenomen; een regel per lezer; afsluitcode 0 alle "
                          "geprogrammeerd, 1 een lezer mislukt of geen adapter, 2 gebruik, 3 gewacht zonder sleutel"),
        First::DataDir,
        1,
        AdapterOptions,
        runRound};
    return c;
}

// Two positionals make request() read the reader number; the empty option list makes it return
// before the adapter checks.
const Command& imageCommand() {
    static const Command c{
        "image",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP N"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "maakt het programmeerbeeld van lezer N (autonoom.hex en het aantal sleutels), zoals een "
                          "klik in kolom 1 van het hoofdscherm"),
        First::DataDir,
        2,
        {},
        runImage};
    return c;
}

const Command& keyimageCommand() {
    static const Command c{
        "keyimage",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "toont de 512 bytes die een Programmeersleutel uit autonoom.hex krijgt (16 pagina's, de "
                          "laatste byte de CRC-8)"),
        First::DataDir,
        1,
        {},
        runKeyImage};
    return c;
}

// The one command here with both a reader number and adapter options, so request() runs all its
// checks for it.
const Command& programCommand() {
    static const Command c{
        "program",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP N (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "maakt het programmeerbeeld van lezer N, wacht (standaard 30 s) op een Programmeersleutel "
                          "op de adapter (de Probe op APPARAAT, of via OWFS met zijn apparaatargumenten, zoals "
                          "\"-u\" of \"-s localhost:4304\") en schrijft en controleert hem; afsluitcode 0 gelukt, "
                          "1 geweigerd of mislukt, 2 gebruik, 3 geen Programmeersleutel"),
        First::DataDir,
        2,
        AdapterOptions,
        runProgram};
    return c;
}

} // namespace tool
