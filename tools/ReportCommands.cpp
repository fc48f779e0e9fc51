/*
 * Exports key holders or the access matrix, imports key holders from CSV, and reports on a reader,
 * a holder or the marked readers. The handlers share a parser that sorts arguments into
 * positionals, flags and options with a value, and that puts the resolved data directory first
 * among the positionals. Export and report load the site and turn it into bytes, text or a PDF;
 * import leaves reading and writing to the site code and translates its result. Wrong usage ends
 * through usageError, other failures through fail with exit code 1.
 */
#include "Command.h"
#include "reports/Printing.h"
#include "reports/Tables.h"
#include "site/Import.h"
#include "site/KeyHolderCsv.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace {

// The arguments of export, import and report: positional ones and options, some with a value.
struct Arguments {
    QStringList positional;
    QStringList flags;              // options without a value, as given
    // Keyed by the option's name with its dashes; an absent option reads as an empty string
    // through value().
    QHash<QString, QString> values; // options with a value
};

// False with the exit code set for --help or a usage error.
bool parse(const Command& cmd, const QStringList& args, const QStringList& flags, const QStringList& valued,
           int positionals, Arguments& a, QTextStream& out, QTextStream& err, int* code) {
    // *code is set only when the result is false, so callers return it just then.
    if (wantsHelp(cmd, args, out)) {
        *code = 0;
        return false;
    }
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // An option that lacks its value or appears twice fails this test and falls through to the
        // dash branch, which refuses it. So does "--out=x", as the value has to be a separate
        // argument. A lone "-" is short enough to count as positional.
        if (valued.contains(arg) && i + 1 < args.size() && !a.values.contains(arg))
            a.values.insert(arg, args[++i]);
        else if (flags.contains(arg) && !a.flags.contains(arg))
            a.flags << arg;
        else if (arg.startsWith(u'-') && arg.size() > 1) {
            *code = usageError(cmd, QStringLiteral("onbekende of dubbele optie '%1' (zie --help)").arg(arg), err);
            return false;
        } else
            a.positional << arg;
    }
    // Callers ask for at least one positional, which the use of first() below relies on.
    if (a.positional.size() != positionals) {
        *code = usageError(cmd, QStringLiteral("verkeerd aantal argumenten (zie --help)"), err);
        return false;
    }
    if (!QFileInfo(a.positional.first()).isDir()) {
        *code = usageError(cmd, QStringLiteral("map '%1' bestaat niet").arg(a.positional.first()), err);
        return false;
    }
    // Overwrites the typed path, so the handlers take the resolved directory from the same place.
    a.positional.first() = realDataDir(a.positional.first());
    return true;
}

int fail(const Command& cmd, const QString& message, QTextStream& err) {
    err << "torvane-tool " << cmd.name << ": " << message << '\n';
    return 1;
}

bool loadSite(const Command& cmd, const QString& dir, site::Site& site, QTextStream& err) {
    const store::Status s = site.load(dir);
    if (!s)
        fail(cmd, s.message(), err);
    return s.isOk();
}

// To FILE when given (never among the site's data in `dataDir`), else on stdout.
int writeOut(const Command& cmd, const QByteArray& bytes, const QString& file, const QString& dataDir,
             QTextStream& out, QTextStream& err) {
    if (file.isEmpty()) {
        // The bytes as they are: a text stream would drop the byte-order mark.
        out.flush();
        // A stream over a string has no device; there the bytes go in as decoded text. The flush
        // above keeps text already buffered in front of the raw bytes.
        if (QIODevice* device = out.device())
            device->write(bytes);
        else
            out << QString::fromUtf8(bytes);
        return 0;
    }
    const store::Status s = store::writeOutputFile(file, dataDir, bytes);
    return s ? 0 : fail(cmd, s.message(), err);
}

int runExport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = exportCommand();
    Arguments a;
    int code = 0;
    if (!parse(cmd, args, {QStringLiteral("--matrix")}, {QStringLiteral("--out")}, 1, a, out, err, &code))
        return code;
    site::Site site;
    if (!loadSite(cmd, a.positional.first(), site, err))
        return 1;
    // Both forms yield finished bytes, which is why writeOut does no encoding of its own for a
    // file or device.
    const QByteArray bytes = a.flags.contains(QStringLiteral("--matrix"))
                                 ? reports::csvBytes(reports::matrixTable(site))
                                 : site::exportKeyHolders(site);
    // Without --out the name is empty, which writeOut takes as standard output.
    return writeOut(cmd, bytes, a.values.value(QStringLiteral("--out")), a.positional.first(), out, err);
}

int runImport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = importCommand();
    Arguments a;
    int code = 0;
    if (!parse(cmd, args, {QStringLiteral("--dry-run")}, {}, 2, a, out, err, &code))
        return code;
    const bool dryRun = a.flags.contains(QStringLiteral("--dry-run"));
    // Held from the reading to the writing, so nobody changes the files in between.
    std::unique_ptr<store::InstanceLock> lock;
    // The assignment inside the condition is meant: a dry run skips it and leaves the lock empty,
    // and a real run stops when no lock was obtained.
    if (!dryRun && !(lock = lockForWriting(cmd, a.positional.first(), err)))
        return 1;
    // The callback answers whether the plan may be written: false for a dry run, so that run goes
    // through the same import call as a real one.
    const site::ImportResult r = site::importKeyHolders(
        a.positional.first(), a.positional[1], [&](const site::Site&, const site::ImportPlan&) { return !dryRun; });
    if (!r.status)
        return fail(cmd, r.status.message(), err);
    // Each refusal gets its own line before the closing message, so the user can see all of them
    // in one run.
    if (!r.plan.ok()) {
        for (const QString& why : r.plan.refusals)
            err << why << '\n';
        return fail(cmd, QStringLiteral("niets ingelezen"), err);
    }
    // Tested before written, so a file without key holders gives this message and exit code 0 with
    // or without --dry-run.
    if (r.plan.holders.isEmpty()) {
        out << QStringLiteral("Niets in te lezen: het bestand bevat geen sleutelhouders (niets geschreven)") << '\n';
        return 0;
    }
    // Failures, refusals and empty files have been dealt with above; a plan that is still
    // unwritten is shown as what would be imported.
    if (!r.written) {
        out << QStringLiteral("Zou inlezen: %1 (niets geschreven)").arg(r.plan.summary()) << '\n';
        return 0;
    }
    if (!r.logged) // the key holders are in; only their line in the log is missing
        err << "torvane-tool " << cmd.name << ": waarschuwing: " << r.logged.message() << '\n';
    out << QStringLiteral("Ingelezen: %1").arg(r.plan.summary()) << '\n';
    return 0;
}

int runReport(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = reportCommand();
    Arguments a;
    int code = 0;
    if (!parse(cmd, args, {QStringLiteral("--marked"), QStringLiteral("--csv")},
               {QStringLiteral("--reader"), QStringLiteral("--holder"), QStringLiteral("--pdf")}, 1, a, out, err,
               &code))
        return code;
    const bool reader = a.values.contains(QStringLiteral("--reader")),
               holder = a.values.contains(QStringLiteral("--holder"));
    const bool marked = a.flags.contains(QStringLiteral("--marked"));
    // Counts the choices as 0 or 1 each: "--reader 3 --marked" adds up to 2 and no choice at all
    // to 0, and both are refused.
    if (int(reader) + int(holder) + int(marked) != 1)
        return usageError(cmd, QStringLiteral("kies precies één van --reader N, --holder K en --marked"), err);
    if (a.flags.contains(QStringLiteral("--csv")) && a.values.contains(QStringLiteral("--pdf")))
        return usageError(cmd, QStringLiteral("--csv en --pdf gaan niet samen"), err);
    int number = 0;
    if (!marked) {
        bool ok = false;
        // Takes any int here, negative ones too. "--reader -1" gets through and is refused by the
        // range check once the site is loaded, with exit code 1 instead of a usage error.
        number = a.values.value(reader ? QStringLiteral("--reader") : QStringLiteral("--holder")).toInt(&ok);
        if (!ok)
            return usageError(cmd,
                              QStringLiteral("verwacht een nummer na %1")
                                  .arg(reader ? QStringLiteral("--reader") : QStringLiteral("--holder")),
                              err);
    }
    site::Site site;
    if (!loadSite(cmd, a.positional.first(), site, err))
        return 1;
    // Numbers run from 1 up to and including the count, so a site with 12 readers accepts 12 and
    // refuses 0 and 13. This needs the loaded site, hence its place after loadSite.
    if (reader && (number < 1 || number > site.readerCount()))
        return fail(
            cmd, QStringLiteral("lezer %1 bestaat niet: er zijn %2 lezer(s)").arg(number).arg(site.readerCount()), err);
    if (holder && (number < 1 || number > site.holderCount()))
        return fail(cmd,
                    QStringLiteral("sleutelhouder %1 bestaat niet: er zijn %2 sleutelhouder(s)")
                        .arg(number)
                        .arg(site.holderCount()),
                    err);
    // The checks above leave exactly one choice, so the last branch means --marked, where number
    // is still 0 and unused.
    const reports::Table table = reader   ? reports::readerTable(site, number)
                                 : holder ? reports::holderTable(site, number)
                                          : reports::markedTable(site);
    if (a.values.contains(QStringLiteral("--pdf"))) {
        QString pdf;
        // The target is resolved against the data directory first, and the PDF is drawn only if
        // that succeeded. s then holds the outcome of whichever step came last.
        store::Status s = store::resolveOutputTarget(a.values.value(QStringLiteral("--pdf")), a.positional.first(), pdf);
        if (s)
            s = reports::writePdf(table, site.name(), QDate::currentDate(), pdf);
        return s ? 0 : fail(cmd, s.message(), err);
    }
    // The empty file name sends the CSV to standard output, so the data directory is not needed.
    if (a.flags.contains(QStringLiteral("--csv")))
        return writeOut(cmd, reports::csvBytes(table), {}, {}, out, err);
    out << reports::plainText(table);
    return 0;
}

} // namespace

const Command& exportCommand() {
    static const Command c{"export", "DATAMAP [--out BESTAND] [--matrix]",
                           "schrijft de sleutelhouders als CSV (of met --matrix de toegangsmatrix); afsluitcode 1 als "
                           "een bestand niet te lezen is",
                           runExport};
    return c;
}

const Command& importCommand() {
    static const Command c{"import", "DATAMAP BESTAND [--dry-run]",
                           "voegt de sleutelhouders uit een CSV-bestand toe en markeert hun lezers; afsluitcode 1 als "
                           "het bestand wordt geweigerd (dan verandert er niets)",
                           runImport};
    return c;
}

const Command& reportCommand() {
    static const Command c{"report", "DATAMAP (--reader N | --holder K | --marked) [--csv | --pdf BESTAND]",
                           "toont de sleutellijsten van een lezer, de lezers van een sleutelhouder of de gemarkeerde "
                           "lezers, als tekst, CSV of PDF",
                           runReport};
    return c;
}

// Whether a command line needs the font and paint machinery of a GUI application.
bool needsGui(const QStringList& args) {
    // Looks at the raw arguments, before parse has judged them, so a faulty report line with --pdf
    // also counts. The test for an empty list has to come first because first() needs an element.
    return !args.isEmpty() && args.first() == QLatin1String(reportCommand().name) &&
           args.contains(QStringLiteral("--pdf"));
}
