/*
 * Exports the key holders, imports them from a CSV file and prints reports, without using a key or
 * adapter. Export and report load the site, make the output in memory and send it to a file or to
 * out; import leaves reading, checking and writing to one call and translates its result into
 * messages. Only a real import takes the write lock. Refusals go to err with exit code 1, while
 * wrong combinations of options go through usageError() before the site is loaded. needsGui()
 * answers beforehand whether a command line will draw a PDF.
 */
#include "Command.h"
#include "reports/Printing.h"
#include "reports/Tables.h"
#include "site/Import.h"
#include "site/KeyHolderCsv.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

namespace tool {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::ReportCommands)
};

// Returns the exit code, so a caller can report and leave in one statement.
int fail(const Command& cmd, const QString& message, QTextStream& err) {
    err << "torvane-tool " << cmd.name << ": " << message << '\n';
    return 1;
}

// The refusal is already on err when this returns false; callers just return 1.
bool loadSite(const Command& cmd, const QString& dir, site::Site& site, QTextStream& err) {
    const store::Status s = site.load(dir);
    if (!s)
        fail(cmd, s.message(), err);
    return s.isOk();
}

// To FILE when given (never among the site's data in `dataDir`), else on stdout.
int writeOut(const Command& cmd, const QByteArray& bytes, const QString& file, const QString& dataDir, QTextStream& out,
             QTextStream& err) {
    if (file.isEmpty()) {
        // The bytes as they are: a text stream would drop the byte-order mark.
        out.flush();
        // The bytes go to the device behind the stream, which is why the stream is flushed first:
        // text still in its buffer would otherwise come out after them. A stream on a string has
        // no device and gets the bytes as decoded text.
        if (QIODevice* device = out.device())
            device->write(bytes);
        else
            out << QString::fromUtf8(bytes);
        return 0;
    }
    const store::Status s = store::writeOutputFile(file, dataDir, bytes);
    return s ? 0 : fail(cmd, s.message(), err);
}

int runExport(const Arguments& a, QTextStream& out, QTextStream& err) {
    const Command& cmd = exportCommand();
    site::Site site;
    if (!loadSite(cmd, a.positional.first(), site, err))
        return 1;
    // Both forms are made completely before writeOut() is called, so no output file is opened
    // while the table is still being built.
    const QByteArray bytes =
        a.isSet("matrix") ? reports::csvBytes(reports::matrixTable(site)) : site::exportKeyHolders(site);
    return writeOut(cmd, bytes, a.value("out"), a.positional.first(), out, err);
}

int runImport(const Arguments& a, QTextStream& out, QTextStream& err) {
    const Command& cmd = importCommand();
    const bool dryRun = a.isSet("dry-run");
    // Held from the reading to the writing, so nobody changes the files in between.
    std::unique_ptr<store::InstanceLock> lock;
    // In a dry run the first test is false, so no lock is asked for and `lock` stays null. In a
    // real import a null lock ends the command.
    if (!dryRun && !(lock = lockForWriting(cmd, a.positional.first(), err)))
        return 1;
    // The last argument is asked whether to go on and write; it answers no in a dry run. The plan
    // is thus made in the same way in both cases.
    const site::ImportResult r = site::importKeyHolders(
        a.positional.first(), a.positional[1], [&](const site::Site&, const site::ImportPlan&) { return !dryRun; });
    if (!r.status)
        return fail(cmd, r.status.message(), err);
    // The order of these tests matters: first a file that could not be handled, then refused
    // contents, then an empty plan. Only after those does `written` being false stand for a dry
    // run.
    if (!r.plan.ok()) {
        // All the reasons are listed, not just the first, so the file can be corrected in one go.
        for (const QString& why : r.plan.refusals)
            err << why << '\n';
        return fail(cmd, Text::tr("niets ingelezen"), err);
    }
    if (r.plan.holders.isEmpty()) {
        out << Text::tr("Niets in te lezen: het bestand bevat geen sleutelhouders (niets geschreven)") << '\n';
        return 0;
    }
    if (!r.written) {
        out << Text::tr("Zou inlezen: %1 (niets geschreven)").arg(r.plan.summary()) << '\n';
        return 0;
    }
    if (!r.logged) // the key holders are in; only their line in the log is missing
        err << "torvane-tool " << cmd.name << Text::tr(": waarschuwing: ") << r.logged.message() << '\n';
    out << Text::tr("Ingelezen: %1").arg(r.plan.summary()) << '\n';
    return 0;
}

int runReport(const Arguments& a, QTextStream& out, QTextStream& err) {
    const Command& cmd = reportCommand();
    const bool reader = a.isSet("reader"), holder = a.isSet("holder"), marked = a.isSet("marked");
    // Each option counts as 0 or 1, so the sum is 1 only when exactly one was given: none gives 0,
    // and --reader with --marked gives 2.
    if (int(reader) + int(holder) + int(marked) != 1)
        return usageError(cmd, Text::tr("kies precies één van --reader N, --holder K en --marked"), err);
    if (a.isSet("csv") && a.isSet("pdf"))
        return usageError(cmd, Text::tr("--csv en --pdf gaan niet samen"), err);
    int number = 0;
    if (!marked) {
        bool ok = false;
        // Only text that is no number is a usage error. "0" or "-2" passes here and is refused by
        // the range checks below, which need the loaded site.
        number = a.value(reader ? "reader" : "holder").toInt(&ok);
        if (!ok)
            return usageError(cmd,
                              Text::tr("verwacht een nummer na %1")
                                  .arg(reader ? QStringLiteral("--reader") : QStringLiteral("--holder")),
                              err);
    }
    site::Site site;
    if (!loadSite(cmd, a.positional.first(), site, err))
        return 1;
    // Numbers run from 1 up to and including the count: with 3 readers, 3 is accepted and 4 is
    // refused. This must come before the tables are made from `number`.
    if (reader && (number < 1 || number > site.readerCount()))
        return fail(cmd, Text::tr("lezer %1 bestaat niet: er zijn %2 lezer(s)").arg(number).arg(site.readerCount()),
                    err);
    if (holder && (number < 1 || number > site.holderCount()))
        return fail(
            cmd,
            Text::tr("sleutelhouder %1 bestaat niet: er zijn %2 sleutelhouder(s)").arg(number).arg(site.holderCount()),
            err);
    const reports::Table table = reader   ? reports::readerTable(site, number)
                                 : holder ? reports::holderTable(site, number)
                                          : reports::markedTable(site);
    if (a.isSet("pdf")) {
        QString pdf;
        // The target is settled first, against the data directory, and a refusal skips the
        // drawing. writePdf() gets the resolved path in `pdf`, not the text from the command line.
        store::Status s = store::resolveOutputTarget(a.value("pdf"), a.positional.first(), pdf);
        if (s)
            s = reports::writePdf(table, site.name(), QDate::currentDate(), pdf);
        return s ? 0 : fail(cmd, s.message(), err);
    }
    // The empty file name sends the CSV to out; writeOut() does not look at the data directory in
    // that case.
    if (a.isSet("csv"))
        return writeOut(cmd, reports::csvBytes(table), {}, {}, out, err);
    out << reports::plainText(table);
    return 0;
}

} // namespace

// Without --out, runExport() passes an empty file name, which writeOut() takes as standard output.
const Command& exportCommand() {
    static const Command c{
        "export",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP [--out BESTAND] [--matrix]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "schrijft de sleutelhouders als CSV (of met --matrix de toegangsmatrix) naar BESTAND of de "
                          "standaarduitvoer; afsluitcode 1 als een bestand niet te lezen is"),
        First::DataDir,
        1,
        {{"out", true}, {"matrix"}},
        runExport};
    return c;
}

// Two positionals: runImport() reads the data directory from the first and the CSV file from the
// second.
const Command& importCommand() {
    static const Command c{
        "import",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP BESTAND [--dry-run]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "voegt de sleutelhouders uit een CSV-bestand toe en markeert hun lezers; --dry-run toont "
                          "alleen wat er zou gebeuren; afsluitcode 1 als het bestand wordt geweigerd (dan verandert er "
                          "niets)"),
        First::DataDir,
        2,
        {{"dry-run"}},
        runImport};
    return c;
}

// The option list cannot express which options exclude each other, so runReport() checks that
// itself. needsGui() parses with this same list.
const Command& reportCommand() {
    static const Command c{
        "report",
        QT_TRANSLATE_NOOP("tool::Command", "DATAMAP (--reader N | --holder K | --marked) [--csv | --pdf BESTAND]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "toont de sleutellijsten van lezer N, de lezers van sleutelhouder K of de gemarkeerde "
                          "lezers, als tekst, CSV of PDF"),
        First::DataDir,
        1,
        {{"reader", true}, {"holder", true}, {"marked"}, {"csv"}, {"pdf", true}},
        runReport};
    return c;
}

// Whether a command line needs the font and paint machinery of a GUI application: a report that
// is drawn into a PDF, however the options are written.
bool needsGui(const QStringList& args) {
    QCommandLineParser line;
    parseToolLine(line, args);
    const QStringList words = line.positionalArguments();
    // The test for an empty list must come first, since first() needs an element. Other commands
    // draw nothing and need no second parse.
    if (words.isEmpty() || words.first() != QLatin1String(reportCommand().name))
        return false;
    QCommandLineParser report;
    addOptions(report, reportCommand().options);
    // parse() takes the first entry for the program's name, so one is put in front, and mid(1)
    // drops the command word: "report DIR --pdf a.pdf" is parsed as "torvane-tool DIR --pdf
    // a.pdf". Its result is not used, and unlike process() it does not end the program on a faulty
    // line.
    report.parse(QStringList{QStringLiteral("torvane-tool")} + words.mid(1));
    return report.isSet(QStringLiteral("pdf"));
}

} // namespace tool
