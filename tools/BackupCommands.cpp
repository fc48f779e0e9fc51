#include "Command.h"
#include "backup/Backup.h"
#include "changelog/Logboek.h"
#include "site/Operations.h"

#include <QCoreApplication>
#include <QTimeZone>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(BackupCommands)
};
} // namespace

namespace {

int runBackup(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = backupCommand();
    QString dir;
    int code = 0;
    if (!takeDataDir(cmd, args, out, err, &dir, &code))
        return code;
    const auto lock = lockForWriting(cmd, dir, err);
    if (!lock)
        return 1;
    QString name;
    const site::Result r = site::makeBackup(dir, backup::Kind::Hand, &name);
    if (!r) {
        err << "torvane-tool " << cmd.name << ": " << r.status.message() << '\n';
        return 1;
    }
    warnIfNotLogged(cmd, r.logged, err);
    out << backup::backupsDir(dir) << name << '\n';
    return 0;
}

int runBackups(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString dir;
    int code = 0;
    if (!takeDataDir(backupsCommand(), args, out, err, &dir, &code))
        return code;
    for (const backup::BackupInfo& b : backup::listBackups(dir))
        out << b.name << '\t' << b.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << '\t'
            << backup::kindText(b.kind) << '\t' << b.readers << Text::tr(" lezers\t") << b.keyHolders
            << Text::tr(" sleutelhouders\n");
    return 0;
}

int runRestore(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = restoreCommand();
    QString dir;
    QStringList name;
    int code = 0;
    if (!takeDataDir(cmd, args, out, err, &dir, &code, &name, 1))
        return code;
    const auto lock = lockForWriting(cmd, dir, err);
    if (!lock)
        return 1;
    backup::RestoreResult r;
    const site::Result done = site::restore(dir, name[0], &r);
    if (!done) {
        err << "torvane-tool " << cmd.name << ": " << done.status.message() << '\n';
        return 1;
    }
    warnIfNotLogged(cmd, done.logged, err);
    out << Text::tr("reservekopie ") << name[0] << Text::tr(" teruggezet; de toestand ervoor staat in ")
        << backup::backupsDir(dir) << r.safetyBackup << '\n';
    return 0;
}

// "--since 2026-12-18", "--since=2026-12-18T10:00:00+01:00": a date means its first second, local time.
bool takeSince(QStringList& args, QDateTime* since, QString* why) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString value;
        if (args[i] == QStringLiteral("--since") && i + 1 < args.size())
            value = args.takeAt(i + 1);
        else if (args[i].startsWith(QStringLiteral("--since=")))
            value = args[i].mid(8);
        else if (args[i] == QStringLiteral("--since"))
            value = QString();
        else
            continue;
        args.removeAt(i);
        *since = QDateTime::fromString(value, Qt::ISODate);
        if (!since->isValid())
            *since = QDate::fromString(value, Qt::ISODate).startOfDay();
        if (!since->isValid()) {
            *why = Text::tr("--since verwacht een datum als 2026-12-18 of 2026-12-18T10:00:00, niet '%1'").arg(value);
            return false;
        }
        return true;
    }
    return true;
}

int runLog(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = logCommand();
    QStringList rest = args;
    QDateTime since;
    QString why;
    if (wantsHelp(cmd, args, out))
        return 0;
    if (!takeSince(rest, &since, &why))
        return usageError(cmd, why, err);
    QString dir;
    int code = 0;
    if (!takeDataDir(cmd, rest, out, err, &dir, &code))
        return code;
    QList<changelog::LogEntry> entries;
    if (const store::Status s = changelog::readLog(dir, entries); !s) {
        err << "torvane-tool " << cmd.name << ": " << s.message() << '\n';
        return 1;
    }
    for (const changelog::LogEntry& e : entries)
        if (!since.isValid() || e.time() >= since)
            out << e.tijd << '\t' << e.gebruiker << '\t' << e.handeling << '\t' << e.onderwerp << '\t' << e.details
                << '\n';
    return 0;
}

} // namespace

void warnIfNotLogged(const Command& cmd, const store::Status& logged, QTextStream& err) {
    if (!logged)
        err << "torvane-tool " << cmd.name << Text::tr(": waarschuwing: ") << logged.message() << '\n';
}

const Command& backupCommand() {
    static const Command c{
        "backup", QT_TRANSLATE_NOOP("Command", "DATAMAP"),
        QT_TRANSLATE_NOOP("Command",
                          "maakt een reservekopie met de hand van autonoom.bst, asleutel.bst en autonoom.hex in "
                          "reservekopie/ en toont haar map"),
        runBackup};
    return c;
}

const Command& backupsCommand() {
    static const Command c{
        "backups", QT_TRANSLATE_NOOP("Command", "DATAMAP"),
        QT_TRANSLATE_NOOP("Command", "toont de reservekopieën, de nieuwste eerst: naam, datum en tijd, soort, lezers, "
                                     "sleutelhouders"),
        runBackups};
    return c;
}

const Command& restoreCommand() {
    static const Command c{
        "restore", QT_TRANSLATE_NOOP("Command", "DATAMAP NAAM"),
        QT_TRANSLATE_NOOP("Command",
                          "zet de reservekopie NAAM terug (na een automatische reservekopie van de huidige "
                          "toestand); afsluitcode 0 teruggezet, 1 mislukt en niets half vervangen, 2 gebruik"),
        runRestore};
    return c;
}

const Command& logCommand() {
    static const Command c{
        "log", QT_TRANSLATE_NOOP("Command", "DATAMAP [--since DATUM]"),
        QT_TRANSLATE_NOOP("Command", "toont het logboek (logboek.csv) van de locatie, vanaf DATUM (2026-12-18 of "
                                     "2026-12-18T10:00:00) als gegeven"),
        runLog};
    return c;
}
