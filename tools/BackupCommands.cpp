/*
 * Implements the torvane-tool subcommands that make, list and restore backups of a data directory
 * and print its log. A descriptor accessor returns a static Command holding the name, help text,
 * argument rules and a run function; run functions that report errors call their accessor back for
 * the name to print. The two that change data take a write lock before calling into site, while
 * listing and log reading take none. Results go to out and diagnostics to err, so output stays
 * usable in a pipe, and the return value is the exit code.
 */
#include "Command.h"
#include "backup/Backup.h"
#include "changelog/Logboek.h"
#include "site/Operations.h"

#include <QCoreApplication>
#include <QTimeZone>

namespace tool {

namespace {

// Gives the free functions below a tr() with a fixed translation context, since they have no
// QObject class to supply one.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::BackupCommands)
};

int runBackup(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = backupCommand();
    const QString& dir = given.positional.first();
    // Kept in a local until the function returns, so the lock object spans the backup, the warning
    // and the output.
    const auto lock = lockForWriting(cmd, dir, err);
    if (!lock)
        return 1;
    QString name;
    const site::Result r = site::makeBackup(dir, backup::Kind::Hand, &name);
    if (!r) {
        err << "torvane-tool " << cmd.name << ": " << r.status.message() << '\n';
        return 1;
    }
    // A backup that exists but could not be logged still counts as success: the user gets a
    // warning on err and exit code 0.
    warnIfNotLogged(cmd, r.logged, err);
    // The name is appended directly, so backupsDir must supply the separator.
    out << backup::backupsDir(dir) << name << '\n';
    return 0;
}

// Prints one tab-separated line per backup, with counts and labels sharing a column, as in "3
// lezers". An empty list prints nothing and still returns 0.
int runBackups(const Arguments& given, QTextStream& out, QTextStream&) {
    for (const backup::BackupInfo& b : backup::listBackups(given.positional.first()))
        out << b.name << '\t' << b.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t'
            << backup::kindText(b.kind) << '\t' << b.readers << Text::tr(" lezers\t") << b.keyHolders
            << Text::tr(" sleutelhouders\n");
    return 0;
}

int runRestore(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = restoreCommand();
    const QString& dir = given.positional.first();
    // Relies on the 2 in restoreCommand(), which covers DATAMAP and NAAM.
    const QString& name = given.positional[1];
    const auto lock = lockForWriting(cmd, dir, err);
    if (!lock)
        return 1;
    backup::RestoreResult r;
    const site::Result done = site::restore(dir, name, &r);
    if (!done) {
        err << "torvane-tool " << cmd.name << ": " << done.status.message() << '\n';
        return 1;
    }
    warnIfNotLogged(cmd, done.logged, err);
    // Names the backup of the replaced state as well, so the user can undo the restore by passing
    // that name to restore.
    out << Text::tr("reservekopie ") << name << Text::tr(" teruggezet; de toestand ervoor staat in ")
        << backup::backupsDir(dir) << r.safetyBackup << '\n';
    return 0;
}

// "2026-12-18" or "2026-12-18T10:00:00+01:00": a date means its first second, local time. Invalid
// for anything else.
QDateTime sinceTime(const QString& value) {
    const QDateTime time = QDateTime::fromString(value, Qt::ISODate);
    // If both parses fail, startOfDay() of an invalid date is itself invalid, which runLog turns
    // into a usage error.
    return time.isValid() ? time : QDate::fromString(value, Qt::ISODate).startOfDay();
}

int runLog(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = logCommand();
    const QString& dir = given.positional.first();
    // Without --since this stays invalid, which the loop below reads as no lower limit; the isSet
    // test that follows keeps a malformed value from passing as that case.
    const QDateTime since = given.isSet("since") ? sinceTime(given.value("since")) : QDateTime();
    if (given.isSet("since") && !since.isValid())
        return usageError(cmd,
                          Text::tr("--since verwacht een datum als 2026-12-18 of 2026-12-18T10:00:00, niet '%1'")
                              .arg(given.value("since")),
                          err);
    QList<changelog::LogEntry> entries;
    if (const store::Status s = changelog::readLog(dir, entries); !s) {
        err << "torvane-tool " << cmd.name << ": " << s.message() << '\n';
        return 1;
    }
    // The limit is inclusive: with --since 2026-12-18 an entry at 00:00:00 local time that day is
    // printed and one from a second earlier is not.
    for (const changelog::LogEntry& e : entries)
        if (!since.isValid() || e.time() >= since)
            out << e.tijd << '\t' << e.gebruiker << '\t' << e.handeling << '\t' << e.onderwerp << '\t' << e.details
                << '\n';
    return 0;
}

} // namespace

// Returns nothing, so a failed log entry cannot change the caller's exit code.
void warnIfNotLogged(const Command& cmd, const store::Status& logged, QTextStream& err) {
    if (!logged)
        err << "torvane-tool " << cmd.name << Text::tr(": waarschuwing: ") << logged.message() << '\n';
}

const Command& backupCommand() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // QT_TRANSLATE_NOOP only marks the texts; whoever shows them must translate them in the
    // "tool::Command" context, not the one Text uses.
    static const Command c{
        "backup",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "maakt een reservekopie met de hand van autonoom.bst, asleutel.bst en autonoom.hex in "
                          "reservekopie/ en toont haar map"),
        First::DataDir,
        1,
        {},
        runBackup};
    return c;
}

const Command& backupsCommand() {
    static const Command c{
        "backups",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "toont de reservekopieën, de nieuwste eerst: naam, datum en tijd, soort, lezers, "
                          "sleutelhouders"),
        First::DataDir,
        1,
        {},
        runBackups};
    return c;
}

const Command& restoreCommand() {
    static const Command c{
        "restore",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP NAAM"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "zet de reservekopie NAAM terug (na een automatische reservekopie van de huidige "
                          "toestand); afsluitcode 0 teruggezet, 1 mislukt en niets half vervangen, 2 gebruik"),
        First::DataDir,
        2,
        {},
        runRestore};
    return c;
}

const Command& logCommand() {
    // The option name here must match the "since" that runLog looks up.
    static const Command c{
        "log",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP [--since DATUM]"),
        QT_TRANSLATE_NOOP("tool::Command", "toont het logboek (logboek.csv) van de locatie, vanaf DATUM (2026-12-18 of "
                                           "2026-12-18T10:00:00) als gegeven"),
        First::DataDir,
        1,
        {{"since", true}},
        runLog};
    return c;
}

} // namespace tool
