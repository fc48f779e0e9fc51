/*
 * Checks the overviews of a site and the exchange of its key holders as CSV, partly through the
 * library and partly by running torvane-tool as a user would. Each test fills a temporary site
 * folder with record files, loads it and compares what comes out: table rows, CSV bytes, plain
 * text, PDF pages or the files after an import. The central rule is that a report, an exported
 * file and the image built for a reader agree on which keys a reader gets. Round trips go from one
 * site to a second one and then compare fields as shown and key lists as built. An import is first
 * planned in memory, and one refused row keeps the whole of it from being written.
 */
#include "ReportsTests.h"
#include "TestSupport.h"
#include "changelog/Logboek.h"
#include "image/ImageBuilder.h"
#include "reports/Printing.h"
#include "reports/Tables.h"
#include "site/KeyHolderCsv.h"
#include "site/Operations.h"
#include "store/DataFiles.h"
#include "store/InstanceLock.h"
#include "store/SafeFile.h"
#include "store/TextCodec.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace store;
using testsupport::accessSet;
using testsupport::readFile;
using testsupport::writeFile;

// Sets only the fields given here. The address, telephone and other texts keep what a new record
// holds, so a comparison with an imported holder has to go through fieldsOf, or set those texts
// first.
SleutelRecord person(const QString& name, const QString& code, const QList<int>& first, const QList<int>& second,
                     bool valid) {
    SleutelRecord h;
    h.setGeldig(valid ? QStringLiteral("1") : QStringLiteral("0"));
    h.setNaam(name);
    h.setSleutelCode(code);
    h.setToegang1(accessSet(first));
    h.setToegang2(accessSet(second));
    return h;
}

// A holder's number is its place in this list counted from 1, since the file has no numbers of its
// own.
QByteArray recordsOf(const QList<SleutelRecord>& holders) {
    QByteArray out;
    for (const SleutelRecord& h : holders)
        out += h.bytes();
    return out;
}

// Writes the location list one level above the data folder, because that list links the folder
// "zuid" to the name on the reports. The reader and key holder files do not exist until write() is
// called.
NamedSite::NamedSite() {
    LocatieRecord site;
    site.setLocatie(QStringLiteral("Kantoor Zuid"));
    site.setMap(QStringLiteral("zuid"));
    writeFile(root.path() + QStringLiteral("/bestanden/locatie.bst"), site.bytes());
    QDir().mkpath(dir());
}

// Replaces both files as a whole, so a test can leave one of them empty.
void NamedSite::write(const QByteArray& readerBytes, const QByteArray& holderBytes) const {
    writeFile(path(ReaderFileName), readerBytes);
    writeFile(path(KeyHolderFileName), holderBytes);
}

// The layout option keeps the columns in place and the dash sends the text to standard output. The
// program ends each page with a form feed, which the tests count.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Also false when the program could not be started. The empty text then fails the checks that
    // look for words in it.
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes what follows "Pages:", squeezes the white space and keeps the first word, so "Pages:   4"
// followed by other lines gives 4. Without output the result is 0, which matches no report.
int pdfPages(const QString& path) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    return QString::fromUtf8(info.readAllStandardOutput())
        .section(QStringLiteral("Pages:"), 1)
        .simplified()
        .section(u' ', 0, 0)
        .toInt();
}

namespace {

// Three readers named after their doors.
QByteArray doors(int count = 3) {
    QByteArray out;
    for (int n = 1; n <= count; ++n) {
        // A fixed date, so that a reader that was marked, and so dated today, can be told from one
        // that was left alone.
        AutonoomRecord r = defaultReader(QDate(2026, 1, 2));
        r.setLezerNaam(QStringLiteral("Deur %1").arg(n));
        r.setLezerKode(QStringLiteral("01020%1").arg(n));
        out += r.bytes();
    }
    return out;
}

// The result is a snapshot of the files at this moment, so a test has to load again after an
// import. A failure is only printed here and shows up in the checks of the caller.
site::Site loaded(const NamedSite& s) {
    site::Site site;
    const Status st = site.load(s.dir());
    if (!st)
        qWarning() << st.message();
    return site;
}

// The byte order mark takes three bytes in UTF-8.
QString csvText(const QByteArray& bytes) {
    return QString::fromUtf8(bytes.mid(3)); // without the BOM
}

QByteArray csvFile(const QString& text) {
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

// The fields as a user sees them: without their padding.
QStringList fieldsOf(const SleutelRecord& h) {
    QStringList texts{h.Geldig(),   h.Naam(),   h.Adres(),       h.Woonplaats(),
                      h.Telefoon(), h.Mobiel(), h.SleutelCode(), h.MatrixTekst()};
    // Removes the padding, so a field of blanks and one of zero bytes compare as equal.
    for (QString& t : texts)
        t = store::shownText(t);
    // The two access sets follow the eight texts as hexadecimal, so a difference is readable in
    // the test log. Validity is entry 0, which lets a test skip it with mid(1).
    return texts + QStringList{QString::fromLatin1(h.Toegang1().toHex()), QString::fromLatin1(h.Toegang2().toHex())};
}

// `torvane-tool import` of `csv` (kept beside the site's folder) into the site.
ToolRun importByTool(const NamedSite& s, const QByteArray& csv, const QStringList& options = {}) {
    // The same name is used for each import, so a second one in a test replaces the CSV of the
    // first. It lies outside the data folder and cannot be taken for one of the site's files.
    const QString path = s.root.path() + QStringLiteral("/in.csv");
    writeFile(path, csv);
    return runTool(QStringList{QStringLiteral("import"), s.dir(), path} + options);
}

// The site's key holders as `torvane-tool export` writes them.
QByteArray exportByTool(const NamedSite& s) {
    const QString path = s.root.path() + QStringLiteral("/uit.csv");
    const ToolRun run = runTool({QStringLiteral("export"), s.dir(), QStringLiteral("--out"), path});
    // A failed export is printed, and the comparison that uses the returned bytes decides the
    // test.
    if (run.code != 0)
        qWarning() << run.err;
    return readFile(path);
}

// What each reader's image lists: the key entries of its first and second list.
QStringList keyListsOf(const site::Site& site) {
    // Describes for each reader the entries its image would get, in order. These are parts of key
    // codes and not holder numbers, so two sites can be compared even when their holders are
    // numbered differently.
    QStringList out;
    for (const image::ReaderKeys& keys : site.keyLists()) {
        QStringList entries;
        for (int k : keys.first)
            entries << image::keyEntry(site.holderBytes(), k);
        // The bar keeps the lists apart, so a key that moved from the first list to the second
        // makes a difference.
        entries << QStringLiteral("|");
        for (int k : keys.second)
            entries << image::keyEntry(site.holderBytes(), k);
        out << entries.join(u' ');
    }
    return out;
}

// The files of a new site as the program makes them at start-up.
bool makeNewSite(const NamedSite& s) {
    return site::makeSiteFiles(s.dir()).isOk();
}

} // namespace

// The slots share no state: each makes a site folder of its own, which its temporary folder
// removes again at the end.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void readerViewEqualsBuilder();
    void holderView();
    void markedAndMatrix();
    void exportColumns();
    void roundTrip();
    void validityRoundTrip_data();
    void validityRoundTrip();
    void newSiteRoundTrip();
    void bothListsImportedAsTheyAre();
    void encodings_data();
    void encodings();
    void refusals_data();
    void refusals();
    void importAppendsAndMarks();
    void importReusesLoneZeroRecord();
    void importKeepsRecordNumbersInRange();
    void pdfHoldsSiteAndNames();
    void emptyReportSaysSo_data();
    void emptyReportSaysSo();
    void pdfPagesAsCounted_data();
    void pdfPagesAsCounted();
    void tool_data();
    void tool();
    void toolImport();
};

void TestReports::emptyReportSaysSo_data() {
    // The view travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("holders"); // one key holder without access, else none
    QTest::addColumn<QString>("sentence");
    QTest::newRow("reader") << int(reports::View::Reader) << true << "Geen sleutelhouders met toegang tot deze lezer.";
    QTest::newRow("holder") << int(reports::View::Holder) << true
                            << "Geen lezers waartoe deze sleutelhouder toegang heeft.";
    QTest::newRow("marked") << int(reports::View::Marked) << true << "Geen lezers gemarkeerd voor programmeren.";
    // The matrix has a row for each key holder, with or without access, so it is empty only when
    // the site has no holders at all.
    QTest::newRow("matrix") << int(reports::View::Matrix) << false << "Geen sleutelhouders op deze locatie.";
}

// An empty report says so in words, in text and on paper; its CSV stays a header line only.
void TestReports::emptyReportSaysSo() {
    QFETCH(int, view);
    QFETCH(bool, holders);
    QFETCH(QString, sentence);
    NamedSite s;
    s.write(doors(), holders ? recordsOf({person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {})}) : "");
    const site::Site site = loaded(s);
    // The last argument is the number of the reader or key holder for the two views that need one.
    const reports::Table t = reports::viewTable(site, reports::View(view), 1);
    // The sentence is not a row of the table, so code that goes through the rows never meets it.
    QCOMPARE(t.rowCount, 0);
    QVERIFY2(reports::plainText(t).contains(sentence), qPrintable(reports::plainText(t)));
    const QString pdf = s.path(QStringLiteral("leeg.pdf"));
    QVERIFY(reports::writePdf(t, site.name(), QDate(2026, 12, 18), pdf).isOk());
#ifndef Q_OS_WIN // no pdftotext under wine
    QVERIFY2(pdfText(pdf).simplified().contains(sentence), qPrintable(pdfText(pdf)));
#endif
    const QByteArray csv = reports::csvBytes(t);
    // One line end means the header line alone. The sentence stays out of the CSV because a
    // program reading it would take it for a record.
    QCOMPARE(csv.count("\r\n"), 1);
    QVERIFY(!csv.contains(sentence.toUtf8()));
}

// What the reader view lists is what the builder writes into the image, entry by entry.
void TestReports::readerViewEqualsBuilder() {
    // The view and the image are made by different code, so this compares them key by key for all
    // three readers. Reader 1 covers the rules on who is listed, and reader 2 has more keys than
    // an image can hold.
    NamedSite s;
    QList<SleutelRecord> holders;
    // The first five cover the cases: a plain holder, one in both lists of reader 1, an invalid
    // one in the first list, one without a key, and an invalid one in the second list. Validity
    // counts for the first list only, so the third is left out and the fifth is listed.
    holders << person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1, 2}, {})
            << person(QStringLiteral("Bram"), QStringLiteral("E1D2C3B4A5"), {1}, {1, 3})
            << person(QStringLiteral("Carla ongeldig"), QStringLiteral("C0FFEE0001"), {1}, {}, false)
            << person(QStringLiteral("Dirk zonder sleutel"), QString(), {1}, {})
            << person(QStringLiteral("Eva"), QStringLiteral("5A5A5A5A5A"), {}, {1}, false);
    for (int i = 0; i < 255; ++i) // reader 2 gets more keys than fit
        holders << person(QStringLiteral("Nr %1").arg(i),
                          QStringLiteral("%1000000").arg(i, 4, 16, QChar(u'0')).toUpper(), {2});
    s.write(doors(), recordsOf(holders));
    const site::Site site = loaded(s);
    for (int n = 1; n <= 3; ++n) {
        const reports::Table t = reports::readerTable(site, n);
        // Also writes the image file, which is read back below, so the build has to come first for
        // each reader.
        const image::ImageBuild build = site::buildImage(s.dir(), n);
        QVERIFY2(build.status.isOk(), qPrintable(build.status.message()));
        QString fromView;
        int first = 0;
        // Counts the rows whose first column says list 1. The builder must have put the same
        // number in its first list.
        for (int r = 0; r < t.rowCount; ++r)
            first += t.cell(r, 0) == QStringLiteral("1");
        // Only the rows that go into the CSV are keys the reader gets; the rows after them explain
        // who was left out and carry a remark.
        for (int r = 0; r < t.csvRows; ++r) {
            fromView += t.cell(r, 3).left(4);
            QVERIFY(t.cell(r, 4).isEmpty());
        }
        HexRecord image;
        image.setBytes(readFile(s.path(ImageFileName)));
        // The image's list holds 251 whole keys (and half of a 252nd, which the check byte replaces).
        constexpr int Whole = 4 * image::MaxImageKeys;
        // A short list is filled up with blanks in the image, so the text from the view is filled
        // up the same way before comparing.
        QCOMPARE(fromView.leftJustified(Whole, u' '), image.KeyList().left(Whole));
        QCOMPARE(first, build.firstList);
        // For reader 2 the builder finds 256 keys, of which 251 fit, so 251 rows count as listed.
        QCOMPARE(t.csvRows, std::min(build.keyCount(), image::MaxImageKeys));
    }
    const reports::Table one = reports::readerTable(site, 1);
    QCOMPARE(one.rowCount, 5); // Anna, Bram; Bram, Eva; then Dirk, left out
    QCOMPARE(one.csvRows, 4);
    // Holder 2 comes back in the second list, so one person can take two rows.
    QCOMPARE((QStringList{one.cell(2, 0), one.cell(2, 1), one.cell(2, 2)}),
             (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Bram")}));
    // A dash in the list column marks a holder who is in neither list of the image, here for want
    // of a key code.
    QCOMPARE((QStringList{one.cell(4, 0), one.cell(4, 1)}), (QStringList{QStringLiteral("-"), QStringLiteral("4")}));
    QVERIFY(one.cell(4, 4).contains(QStringLiteral("geen sleutelcode")));
    const reports::Table two = reports::readerTable(site, 2);
    // Holder 1 and the 255 generated ones. Rows count from 0, so row 250 is the last key that fits
    // and row 251 is the first with a remark that it does not.
    QCOMPARE(two.rowCount, 256);
    QVERIFY(two.cell(250, 4).isEmpty());
    QVERIFY(two.cell(251, 4).contains(QStringLiteral("komt niet in de lezer")));
}

// The rows come by list and then by reader: 1 and 3 from the first list, then 2 from the second.
// For the invalid holder the access to reader 1 has no effect and is left out, a note says why,
// and the second list still counts.
void TestReports::holderView() {
    NamedSite s;
    s.write(doors(), recordsOf({person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1, 3}, {2}),
                                person(QStringLiteral("Eva"), QStringLiteral("5A5A5A5A5A"), {1}, {3}, false)}));
    const site::Site site = loaded(s);
    const reports::Table anna = reports::holderTable(site, 1);
    QCOMPARE(anna.csvRows, 3);
    QCOMPARE(reports::csvBytes(anna),
             csvFile(QStringLiteral("lijst;lezer;naam\r\n1;1;Deur 1\r\n1;3;Deur 3\r\n2;2;Deur 2\r\n")));
    const reports::Table eva = reports::holderTable(site, 2);
    QCOMPARE(reports::csvBytes(eva), csvFile(QStringLiteral("lijst;lezer;naam\r\n2;3;Deur 3\r\n")));
    QVERIFY(eva.notes.join(u' ').contains(QStringLiteral("Niet geldig")));
}

// Marks one of three readers and expects only that one in the overview, with the date from its own
// record.
void TestReports::markedAndMatrix() {
    NamedSite s;
    QByteArray readerBytes = doors();
    AutonoomRecord marked;
    // Records are 128 bytes long, so the second one starts at byte 128.
    marked.setBytes(readerBytes.mid(128, 128));
    marked.setGewijzigd(QStringLiteral("X"));
    marked.setDatum(QStringLiteral("17-12-26"));
    readerBytes.replace(128, 128, marked.bytes());
    // Reader 3 is in both sets of this holder. The matrix has one cell for it and shows the 2 of
    // the second list.
    s.write(readerBytes, recordsOf({person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1, 3}, {3})}));
    const site::Site site = loaded(s);
    QCOMPARE(reports::csvBytes(reports::markedTable(site)),
             csvFile(QStringLiteral("lezer;naam;datum\r\n2;Deur 2;17-12-26\r\n")));
    QCOMPARE(reports::csvBytes(reports::matrixTable(site)),
             csvFile(QStringLiteral("nummer;naam;1;2;3\r\n1;Anna;1;;2\r\n")));
    // Each column is as wide as its longest text plus two spaces: "naam" is filled up to the six
    // characters of "Deur 2" before the gap. The title and an empty line come first.
    QCOMPARE(reports::plainText(reports::markedTable(site)),
             QStringLiteral("Lezers gemarkeerd voor programmeren\n\nlezer  naam    datum\n2      Deur 2  17-12-26\n"));
}

void TestReports::exportColumns() {
    NamedSite s;
    // The numbers are given out of order, and 40 lies past the three readers of the site. The
    // export writes them in rising order and leaves 40 out, so its file can be imported again.
    SleutelRecord h = person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {3, 1, 40}, {2});
    h.setTelefoon(QStringLiteral("0301234567"));
    s.write(doors(3), recordsOf({h}));
    QCOMPARE(csvText(site::exportKeyHolders(loaded(s))),
             QStringLiteral("nummer;geldig;naam;adres;woonplaats;telefoon;mobiel;sleutelcode;matrixtekst;toegang1;"
                            "toegang2\r\n1;1;Anna;;;0301234567;;1A2B3C4D5E;;1 3;2\r\n"));
}

// Texts that need quoting, a guard or the Windows-1252 letters go out and come back the same.
void TestReports::roundTrip() {
    NamedSite from;
    QList<SleutelRecord> holders;
    // The separator and the quotes inside a name force the field to be quoted and its quotes
    // doubled.
    SleutelRecord a = person(QStringLiteral("Jansen; \"de Smid\""), QStringLiteral("1A2B3C4D5E"), {1, 3}, {2});
    a.setAdres(QStringLiteral("Regel een\r\nregel twee"));
    // This text and the two below begin with =, + and -, which a spreadsheet would take for a
    // formula. The export has to guard them, and the import has to remove that guard again.
    a.setWoonplaats(QStringLiteral("=SOM(A1)"));
    a.setTelefoon(QStringLiteral("+31 30 123"));
    a.setMobiel(QStringLiteral("-0612345678"));
    a.setMatrixTekst(QStringLiteral("Café Noël € – «ß » @home"));
    SleutelRecord b = person(QStringLiteral("Zoë Ærts"), QStringLiteral("0000000000"), {}, {1}, false);
    // Already starts with an apostrophe before the equals sign. The import must not mistake it for
    // a guard and has to bring it back.
    b.setAdres(QStringLiteral("'=al beschermd"));
    SleutelRecord c = person(QStringLiteral("Geen sleutel"), QString(), {2}, {});
    holders << a << b << c;
    from.write(doors(), recordsOf(holders));
    const QByteArray csv = exportByTool(from);

    // A second site with the same readers and no key holders, so that the imported ones get the
    // numbers 1 to 3 and the access numbers exist.
    NamedSite to;
    to.write(doors(), QByteArray());
    const ToolRun run = importByTool(to, csv);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const site::Site back = loaded(to);
    QCOMPARE(back.holderCount(), 3);
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(fieldsOf(back.holder(k)), fieldsOf(holders[k - 1]));
    // In Windows-1252, as a Dutch spreadsheet saves it, the same.
    NamedSite ansi;
    ansi.write(doors(), QByteArray());
    // Drops the byte order mark, since the Windows-1252 file must not claim to be UTF-8.
    const QString text = QString::fromUtf8(csv.mid(3));
    QByteArray cp1252;
    for (QChar ch : text)
        cp1252 += encodeText(QString(ch));
    // Only a plan is made, so nothing is written and the same site can serve for the next attempt.
    const site::ImportPlan plan1252 = site::planImport(loaded(ansi), cp1252);
    QVERIFY2(plan1252.ok(), qPrintable(plan1252.refusals.join(u'\n')));
    QCOMPARE(fieldsOf(plan1252.holders[0]), fieldsOf(a));
    // Unless its bytes happen to be UTF-8 somewhere ("ß»" is DF BB): then it is read as UTF-8,
    // and its other lines are refused rather than stored garbled.
    const site::ImportPlan mixed = site::planImport(loaded(ansi), cp1252 + QByteArray("Gro\xDF\xBB\r\n"));
    QVERIFY(!mixed.ok());
    QVERIFY2(mixed.refusals.first().startsWith(QStringLiteral("rij 2: de tekst is geen UTF-8")),
             qPrintable(mixed.refusals.join(u'\n')));
}

// Export and import keep what every field means, validity above all: the builder lists the same
// keys for every reader, whatever byte a key holder's Geldig held, on every site check finds clean.
void TestReports::validityRoundTrip_data() {
    // Only the digit 1 means valid. The other bytes all mean not valid, including those the
    // program itself would not write there.
    QTest::addColumn<char>("geldig");
    QTest::newRow("blank") << ' ';
    QTest::newRow("zero byte") << '\0';
    QTest::newRow("0") << '0';
    QTest::newRow("1") << '1';
    QTest::newRow("another letter") << 'J';
}

void TestReports::validityRoundTrip() {
    QFETCH(char, geldig);
    NamedSite from;
    SleutelRecord a = person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1, 3}, {2});
    QByteArray bytes = a.bytes();
    // Validity is the first byte of the record. It is put in directly so that a zero byte or a
    // stray letter gets through.
    bytes[0] = geldig;
    a.setBytes(bytes);
    const SleutelRecord b = person(QStringLiteral("Bram"), QStringLiteral("E1D2C3B4A5"), {1}, {3});
    // The third holder carries the same byte but has no name, so the export has to keep a holder
    // that is known only by a key.
    SleutelRecord nameless; // zero bytes but for its key and access, as the site fixture makes them
    nameless.setBytes(holder(&geldig, "C0FFEE0001", {2}, {1}));
    from.write(doors(), recordsOf({a, b, nameless}));
    // The data must pass the site check first; the promise of an equal round trip is made for
    // sites like that.
    QCOMPARE(runTool({QStringLiteral("check"), from.dir()}).code, 0);
    const QByteArray csv = exportByTool(from);
    // The export writes a plain 1 or 0, so a blank, a zero byte and the J all go out as 0.
    QVERIFY2(csv.contains(geldig == '1' ? "\r\n1;1;Anna;" : "\r\n1;0;Anna;"), csv.constData());

    NamedSite to;
    to.write(doors(), QByteArray());
    const ToolRun run = importByTool(to, csv);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const site::Site before = loaded(from), after = loaded(to);
    QCOMPARE(after.holderCount(), 3);
    QCOMPARE(after.holder(1).isValid(), geldig == '1');
    // Validity is skipped here because its byte may have changed while its meaning did not: a
    // blank comes back as a 0.
    QCOMPARE(fieldsOf(after.holder(1)).mid(1), fieldsOf(a).mid(1));
    QCOMPARE(fieldsOf(after.holder(2)), fieldsOf(b));
    QCOMPARE(after.holder(3).isValid(), geldig == '1');
    QCOMPARE(fieldsOf(after.holder(3)).mid(1), fieldsOf(nameless).mid(1));
    // This is what counts for the doors: each reader would get the same keys in the same order as
    // before.
    QCOMPARE(keyListsOf(after), keyListsOf(before));
}

// A site made in the program starts with a key holder 1 of zero bytes, which is nobody: check
// passes it, the export leaves it out, and the export imports back into another new site.
void TestReports::newSiteRoundTrip() {
    NamedSite from;
    QVERIFY(makeNewSite(from));
    QCOMPARE(runTool({QStringLiteral("check"), from.dir()}).code, 0);
    const QByteArray empty = exportByTool(from);
    QCOMPARE(empty, csvFile(QStringLiteral("nummer;geldig;naam;adres;woonplaats;telefoon;mobiel;sleutelcode;"
                                           "matrixtekst;toegang1;toegang2\r\n")));
    NamedSite to;
    QVERIFY(makeNewSite(to));
    // Kept to show that importing a file with only a header leaves the zero record alone and does
    // not write the file anew.
    const QByteArray untouched = readFile(to.path(KeyHolderFileName));
    ToolRun run = importByTool(to, empty);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.contains(QStringLiteral("geen sleutelhouders")), qPrintable(run.out));
    QCOMPARE(readFile(to.path(KeyHolderFileName)), untouched);

    // Key holders added as "Nieuw" adds them: after record 1.
    writeFile(from.path(KeyHolderFileName),
              readFile(from.path(KeyHolderFileName)) +
                  recordsOf({person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1}),
                             person(QStringLiteral("Bram"), QString(), {}, {1}, false)}));
    QCOMPARE(runTool({QStringLiteral("check"), from.dir()}).code, 0);
    const QByteArray csv = exportByTool(from);
    // The zero record is skipped but still counts in the numbering, so the first exported holder
    // has number 2.
    QVERIFY2(!csv.contains("\r\n1;"), csv.constData());
    run = importByTool(to, csv);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const site::Site after = loaded(to);
    // In the second site the lone zero record is replaced, so the two holders get numbers 1 and 2
    // where the first site has them as 2 and 3. The key lists are still equal, because they
    // compare key entries.
    QCOMPARE(after.holderCount(), 2);
    QCOMPARE(store::shownText(after.holder(1).Naam()), QStringLiteral("Anna"));
    QCOMPARE(store::shownText(after.holder(2).Naam()), QStringLiteral("Bram"));
    QCOMPARE(keyListsOf(after), keyListsOf(loaded(from)));
}

// The files allow a key holder in both lists of a reader; an export of one imports as it is.
void TestReports::bothListsImportedAsTheyAre() {
    NamedSite from;
    // Reader 2 is in both sets, which the import must neither refuse nor tidy up.
    const SleutelRecord both = person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1, 2}, {2, 3});
    from.write(doors(), recordsOf({both}));
    NamedSite to;
    to.write(doors(), QByteArray());
    const ToolRun run = importByTool(to, exportByTool(from));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Readers 1, 2 and 3 are marked once each, although the two sets name four numbers together.
    QCOMPARE(run.out, QStringLiteral("Ingelezen: 1 sleutelhouder(s), 3 lezer(s) gemarkeerd\n"));
    QCOMPARE(fieldsOf(loaded(to).holder(1)), fieldsOf(both));
    QCOMPARE(keyListsOf(loaded(to)), keyListsOf(loaded(from)));
}

// The same rows as each encoding a spreadsheet saves them in; the BOM never in a column name.
void TestReports::encodings_data() {
    QTest::addColumn<QByteArray>("csv");
    // The letters are chosen to differ between the encodings, and the euro sign separates
    // Windows-1252 from Latin-1.
    const QString text = QStringLiteral("naam;woonplaats;matrixtekst\r\nZoë Ærts;Café;€ 5\r\n");
    QString tabs = text;
    // A spreadsheet's Unicode text uses tabs where its CSV uses semicolons, so the separator has
    // to be recognised as well as the encoding.
    tabs.replace(u';', u'\t');
    QTest::newRow("UTF-8 with BOM") << csvFile(text);
    QTest::newRow("UTF-8 without BOM") << text.toUtf8();
    QTest::newRow("Windows-1252") << encodeText(text);
    QTest::newRow("UTF-16 LE, TAB (Unicode text)") << testsupport::utf16(tabs, true);
    QTest::newRow("UTF-16 BE, TAB") << testsupport::utf16(tabs, false);
    QTest::newRow("UTF-16 LE, ;") << testsupport::utf16(text, true);
}

void TestReports::encodings() {
    QFETCH(QByteArray, csv);
    NamedSite s;
    s.write(doors(), QByteArray());
    const ToolRun run = importByTool(s, csv);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The site had no key holders, so the only row becomes number 1.
    const SleutelRecord h = loaded(s).holder(1);
    QCOMPARE(store::shownText(h.Naam()), QStringLiteral("Zoë Ærts"));
    QCOMPARE(store::shownText(h.Woonplaats()), QStringLiteral("Café"));
    QCOMPARE(store::shownText(h.MatrixTekst()), QStringLiteral("€ 5"));
    // The name starts at byte 14 and is stored in Windows-1252 whatever the CSV used: eight
    // characters in eight bytes, where UTF-8 would need ten.
    QCOMPARE(readFile(s.path(KeyHolderFileName)).mid(14, 8), QByteArray("Zo\xEB \xC6rts"));
}

void TestReports::refusals_data() {
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("reason");
    const QString head = QStringLiteral("naam;geldig;sleutelcode;toegang1;toegang2\r\n");
    // Puts the common header in front, so the first data row of these cases is row 2. Cases about
    // the header or the encoding build their whole file themselves.
    const auto file = [&](const QString& rows) { return csvFile(head + rows); };
    QTest::newRow("comma separator") << csvFile(QStringLiteral("naam,geldig\r\nAnna,1\r\n"))
                                     << QStringLiteral("rij 1: de kolommen zijn gescheiden door \",\"");
    QTest::newRow("unknown column") << csvFile(QStringLiteral("naam;kleur\r\nAnna;rood\r\n"))
                                    << QStringLiteral("rij 1: onbekende kolom \"kleur\"");
    QTest::newRow("no naam column") << csvFile(QStringLiteral("adres\r\nStraat 1\r\n"))
                                    << QStringLiteral("rij 1: de kolom \"naam\" ontbreekt");
    QTest::newRow("geldig 2") << file(QStringLiteral("Anna;2;;;\r\n")) << QStringLiteral("rij 2: geldig is \"2\"");
    QTest::newRow("short key code") << file(QStringLiteral("Anna;1;12345;;\r\n"))
                                    << QStringLiteral("rij 2: sleutelcode \"12345\" is geen 10");
    QTest::newRow("not hexadecimal") << file(QStringLiteral("Anna;1;GG00000000;;\r\n"))
                                     << QStringLiteral("rij 2: sleutelcode \"GG00000000\"");
    // The site has this code in capitals and the row in small letters, while the next case is the
    // other way round. Codes are compared without regard to case and reported in capitals.
    QTest::newRow("code of an existing key holder")
        << file(QStringLiteral("Anna;1;aaaa000001;;\r\n"))
        << QStringLiteral("rij 2: sleutelcode AAAA000001 hoort al bij sleutelhouder 1");
    QTest::newRow("lower-case code of an existing key holder")
        << file(QStringLiteral("Anna;1;BBBB000002;;\r\n"))
        << QStringLiteral("rij 2: sleutelcode BBBB000002 hoort al bij sleutelhouder 2");
    // The site does not have this code yet, so the clash is within the file, and the later row is
    // the one refused.
    QTest::newRow("code of an earlier row") << file(QStringLiteral("Anna;1;1234567890;;\r\nBram;1;1234567890;;\r\n"))
                                            << QStringLiteral("rij 3: sleutelcode 1234567890 staat ook op rij 2");
    QTest::newRow("reader 0") << file(QStringLiteral("Anna;1;;0;\r\n"))
                              << QStringLiteral("rij 2: toegang1: \"0\" is geen lezernummer");
    // Reader numbers run from 1 to 128, one bit each in the access set, so 129 is no reader number
    // at all. Number 4 further down could be one, but this site has only three readers.
    QTest::newRow("reader 129") << file(QStringLiteral("Anna;1;;;129\r\n"))
                                << QStringLiteral("rij 2: toegang2: \"129\" is geen lezernummer");
    QTest::newRow("reader 10000") << file(QStringLiteral("Anna;1;;10000;\r\n"))
                                  << QStringLiteral("rij 2: toegang1: \"10000\" is geen lezernummer");
    // 2^32 + 5: a number read without a bound on its length would come out as reader 5.
    QTest::newRow("a number past 32 bits") << file(QStringLiteral("Anna;1;;4294967301;\r\n"))
                                           << QStringLiteral("rij 2: toegang1: \"4294967301\" is geen lezernummer");
    QTest::newRow("not a number") << file(QStringLiteral("Anna;1;;1,2;\r\n"))
                                  << QStringLiteral("rij 2: toegang1: \"1,2\"");
    QTest::newRow("beyond the last reader")
        << file(QStringLiteral("Anna;1;;4;\r\n")) << QStringLiteral("rij 2: toegang1: lezer 4 bestaat niet");
    // One character more than the 30 the field can hold. A name too long is refused and not cut,
    // so the user can decide how to shorten it.
    QTest::newRow("name too long") << file(QString(31, u'x') + QStringLiteral(";1;;;\r\n"))
                                   << QStringLiteral("rij 2: naam is langer dan 30 tekens");
    QTest::newRow("outside Windows-1252")
        << file(QStringLiteral("Łukasz;1;;;\r\n")) << QStringLiteral("rij 2: naam bevat het teken \"Ł\"");
    QTest::newRow("no name, key or access")
        << file(QStringLiteral(";1;0000000000;;\r\n")) << QStringLiteral("rij 2: de naam ontbreekt");
    // The header has five columns and this row six fields; the x would belong to none of them.
    QTest::newRow("more fields than columns")
        << file(QStringLiteral("Anna;1;;;;x\r\n")) << QStringLiteral("rij 2: 6 velden");
    QTest::newRow("a quoted line break is one row")
        << file(QStringLiteral("\"A\r\nB\";1;;;\r\nC;7;;;\r\n")) << QStringLiteral("rij 3: geldig is \"7\"");
    // The header is row 1 and the first holder row 2. Rows 3 to 5 are blank but keep their
    // numbers, so the next holder is row 6, where a spreadsheet shows it too.
    QTest::newRow("blank rows skipped and counted")
        << file(QStringLiteral("Anna;1;;;\r\n;;;;\r\n ; ;;;\r\n\r\nBram;7;;;\r\n;;;;\r\n"))
        << QStringLiteral("rij 6: geldig is \"7\"");
    // Without a closing quote the field runs to the end of the file, so the message names the row
    // where it began.
    QTest::newRow("unterminated quote") << file(QStringLiteral("Anna;1;;;\r\n\"Bram;1;;;\r\n"))
                                        << QStringLiteral("rij 3: een veld met \"");
    // A line of Windows-1252 in a UTF-8 file, with or without the BOM, is refused by its row.
    QTest::newRow("Windows-1252 line in UTF-8")
        << QByteArray("naam;woonplaats\r\nZo\xC3\xAB;Gent\r\n\"Jos\xE9\r\nJansen\";Caf\xE9\r\n")
        << QStringLiteral("rij 3: de tekst is geen UTF-8");
    // Dropping the first two bytes removes the mark. What is left has a zero byte beside each
    // letter, which no header may contain.
    QTest::newRow("UTF-16 without its BOM") << testsupport::utf16(QStringLiteral("naam\r\nAnna\r\n"), true).mid(2)
                                            << QStringLiteral("rij 1: de kopregel bevat nul-bytes");
    QTest::newRow("Windows-1252 after a BOM")
        << QByteArray("\xEF\xBB\xBFnaam\r\nJos\xE9\r\n") << QStringLiteral("rij 2: de tekst is geen UTF-8");
}

// Every refusal names its row and changes no file, also when other rows were acceptable.
void TestReports::refusals() {
    QFETCH(QByteArray, csv);
    QFETCH(QString, reason);
    NamedSite s;
    s.write(doors(), recordsOf({person(QStringLiteral("Al"), QStringLiteral("AAAA000001"), {1}),
                                person(QStringLiteral("Bo"), QStringLiteral("bbbb000002"), {2})}));
    const QByteArray readersBefore = readFile(s.path(ReaderFileName)),
                     holdersBefore = readFile(s.path(KeyHolderFileName));
    // Tried on the library first and through the tool afterwards, so a reason lost between the two
    // would show.
    const site::ImportPlan plan = site::planImport(loaded(s), csv);
    QVERIFY(!plan.ok());
    QVERIFY2(plan.refusals.join(u'\n').contains(reason), qPrintable(plan.refusals.join(u'\n')));
    // A refused plan offers no holders at all, so a caller cannot store part of the file by
    // mistake.
    QVERIFY(plan.holders.isEmpty());
    const ToolRun run = importByTool(s, csv);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    // Counts the lines that start with a row number. More than one would mean that a single
    // mistake brings further refusals with it.
    QCOMPARE(run.err.split(u'\n').filter(QRegularExpression(QStringLiteral("^rij \\d+:"))).size(), 1); // that one alone
    QCOMPARE(readFile(s.path(ReaderFileName)), readersBefore);
    QCOMPARE(readFile(s.path(KeyHolderFileName)), holdersBefore);
    // The backup folder is made when an import writes, so its absence shows that writing never
    // began.
    QVERIFY(!QDir(s.path(QStringLiteral("reservekopie"))).exists());
}

void TestReports::importAppendsAndMarks() {
    NamedSite s;
    s.write(doors(4), recordsOf({person(QStringLiteral("Al"), QStringLiteral("AAAA000001"), {1})}));
    // The header mixes capitals and puts the number last, which the import must accept. The 77 is
    // ignored, as new holders are numbered by their place in the file.
    const QString csv = QStringLiteral("NAAM;Geldig;sleutelcode;toegang1;toegang2;nummer\r\n"
                                       "Bo;1;bbbb000002;1;;77\r\n" // reader 1
                                       "Cor;0;CCCC000003;2;3;\r\n" // invalid: reader 3 only
                                       "Dea;;;4;;\r\n"             // no key: nothing
                                       ";;;;;\r\n;;;;;\r\n");      // what a spreadsheet leaves below
    const ToolRun run = importByTool(s, csvFile(csv));
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // Readers 1 and 3 are marked. Reader 2 is named by an invalid holder's first list and reader 4
    // by a holder without a key, so neither would get a different image.
    QCOMPARE(run.out, QStringLiteral("Ingelezen: 3 sleutelhouder(s), 2 lezer(s) gemarkeerd\n"));
    const QByteArray holders = readFile(s.path(KeyHolderFileName));
    // The existing holder and three new ones of 512 bytes each; the blank rows at the end add
    // nothing.
    QCOMPARE(holders.size(), 4 * 512);
    QCOMPARE(holders.left(512), person(QStringLiteral("Al"), QStringLiteral("AAAA000001"), {1}).bytes());
    SleutelRecord expected;
    expected.setGeldig(QStringLiteral("1"));
    expected.setNaam(QStringLiteral("Bo"));
    // The import fills text columns that the CSV lacks with an empty text, so the expected record
    // has to set them as well. The comparison below is byte by byte and would see the difference.
    for (auto set : {&SleutelRecord::setAdres, &SleutelRecord::setWoonplaats, &SleutelRecord::setTelefoon,
                     &SleutelRecord::setMobiel, &SleutelRecord::setMatrixTekst})
        (expected.*set)(QString());
    expected.setSleutelCode(QStringLiteral("BBBB000002"));
    expected.setToegang1(accessSet({1}));
    expected.setToegang2(accessSet({}));
    QCOMPARE(holders.mid(512, 512), expected.bytes()); // every other byte zero
    // The third new row left its validity empty, and an empty field means valid.
    QCOMPARE(SleutelRecord(testsupport::recordInFile<SleutelRecord>(s.path(KeyHolderFileName), 4)).Geldig(),
             QStringLiteral("1"));
    for (int n = 1; n <= 4; ++n) {
        const auto r = testsupport::recordInFile<AutonoomRecord>(s.path(ReaderFileName), n);
        const bool mark = n == 1 || n == 3;
        QCOMPARE(r.Gewijzigd(), mark ? QStringLiteral("X") : QStringLiteral(" "));
        // Marking a reader sets the date as well. Readers 2 and 4 must keep the date the fixture
        // gave them.
        QCOMPARE(r.Datum(), mark ? todayText() : dateText(QDate(2026, 1, 2)));
    }
}

void TestReports::importReusesLoneZeroRecord() {
    NamedSite s;
    // One record of zero bytes is what a new site has. It is replaced and not counted, so two rows
    // give two holders and not three.
    s.write(doors(), QByteArray(512, '\0'));
    QCOMPARE(importByTool(s, csvFile(QStringLiteral("naam\r\nAnna\r\nBram\r\n"))).code, 0);
    const site::Site after = loaded(s);
    QCOMPARE(after.holderCount(), 2);
    QCOMPARE(store::shownText(after.holder(1).Naam()), QStringLiteral("Anna"));
}

// Record numbers are 16-bit: an import that would go past the last one is refused.
void TestReports::importKeepsRecordNumbersInRange() {
    NamedSite s;
    // One record short of the limit. A lone zero record would be replaced, but here there are
    // 32766 of them, and they all count.
    s.write(doors(), QByteArray(qsizetype(MaxRecords - 1) * SleutelRecord::Length, '\0'));
    const site::Site site = loaded(s);
    // The first row brings the file to 32767 records, which is just allowed; with two rows it
    // would be one too many.
    QVERIFY(site::planImport(site, csvFile(QStringLiteral("naam\r\nAnna\r\n"))).ok());
    const site::ImportPlan plan = site::planImport(site, csvFile(QStringLiteral("naam\r\nAnna\r\nBram\r\n")));
    QVERIFY(!plan.ok());
    QVERIFY2(plan.refusals.join(u' ').contains(QStringLiteral("ten hoogste 32767")),
             qPrintable(plan.refusals.join(u' ')));
}

void TestReports::pdfHoldsSiteAndNames() {
    // pdftotext and pdfinfo are Linux programs, out of wine's reach; scripts/windows/test reads
    // torvane-tool's PDF back outside it.
    TORVANE_POSIX_ONLY("no pdftotext under wine");
    NamedSite s;
    // Sixty holders fill more than one page, and access to reader 40 makes the matrix wider than
    // one page.
    QList<SleutelRecord> holders;
    for (int i = 1; i <= 60; ++i)
        holders << person(QStringLiteral("Persoon %1").arg(i), QStringLiteral("%1000000").arg(i, 4, 10, QChar(u'0')),
                          {1, 40}, {2});
    s.write(doors(40), recordsOf(holders));
    const site::Site site = loaded(s);
    const QString readerPdf = s.path(QStringLiteral("lezer.pdf")), matrixPdf = s.path(QStringLiteral("matrix.pdf"));
    QVERIFY(reports::writePdf(reports::readerTable(site, 1), site.name(), QDate(2026, 12, 18), readerPdf).isOk());
    const QString text = pdfText(readerPdf);
    QVERIFY2(text.contains(QStringLiteral("Kantoor Zuid")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("18 december 2026")));
    // The name must be followed by a space or a line end. Otherwise "Persoon 1" would be found
    // inside "Persoon 10", and a missing row would go unnoticed.
    for (int i = 1; i <= 60; ++i)
        QVERIFY2(text.contains(QStringLiteral("Persoon %1 ").arg(i)) ||
                     text.contains(QStringLiteral("Persoon %1\n").arg(i)),
                 qPrintable(QStringLiteral("Persoon %1").arg(i)));
    QVERIFY(text.count(u'\f') >= 2);                                         // more than one page
    QVERIFY(text.count(QStringLiteral("sleutelcode")) == text.count(u'\f')); // the header on every page

    // The count the program works out must equal the pages that are really in the file.
    QCOMPARE(pdfPages(readerPdf), reports::pageCount(reports::readerTable(site, 1)));
    QVERIFY(reports::writePdf(reports::matrixTable(site), site.name(), QDate(2026, 12, 18), matrixPdf).isOk());
    QCOMPARE(pdfPages(matrixPdf), reports::pageCount(reports::matrixTable(site)));
    const QString matrix = pdfText(matrixPdf);
    QVERIFY(matrix.contains(QStringLiteral("Kantoor Zuid")));
    QVERIFY(matrix.contains(QStringLiteral("Persoon 60")));
    QVERIFY(matrix.contains(QStringLiteral("40 = Deur 40"))); // the legend
    QVERIFY(matrix.count(QStringLiteral("Persoon 60")) == 2); // names again with readers 33-40
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {matrixPdf});
    QVERIFY(info.waitForFinished(30000));
    // A landscape A4 page reads roughly "842 x 595 pts (A4)", so after the split the width is word
    // 0 and the height is word 2.
    const QString pageSize =
        QString::fromUtf8(info.readAllStandardOutput()).section(QStringLiteral("Page size:"), 1).simplified();
    const QStringList sides = pageSize.split(u' ');
    QVERIFY2(sides.size() > 2 && sides[0].toDouble() > sides[2].toDouble(), qPrintable(pageSize)); // landscape
}

// The pages counted beforehand are the pages drawn, also where texts take two lines (remarks too
// wide for their column, a long title) and where the legend of 128 readers takes columns.
void TestReports::pdfPagesAsCounted_data() {
    QTest::addColumn<QString>("siteName");
    QTest::addColumn<int>("readers");
    QTest::addColumn<int>("holders");
    QTest::addColumn<QString>("name");  // of key holder %1
    QTest::addColumn<QString>("shown"); // what the text of the PDF holds of it
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<bool>("matrix");
    // Guards the case itself: if the texts no longer wrapped, the report would need fewer pages
    // and the row would fail, even with an equal count.
    QTest::addColumn<int>("minimumPages");
    const QString site = QStringLiteral("Kantoor Zuid"), name = QStringLiteral("Persoon %1 van den Hoogenband");
    QTest::newRow("reader, one line a row") << site << 3 << 150 << name << name << true << false << 4;
    // Without a key each row gets a long remark. Its second line takes the report from at least 4
    // pages to at least 6.
    QTest::newRow("reader, remarks over two lines") << site << 3 << 150 << name << name << false << false << 6;
    // The line break inside the name makes the row two lines high, so only the first part can be
    // looked for as one text.
    QTest::newRow("reader, names over two lines")
        << site << 3 << 150 << QStringLiteral("Persoon %1\r\nvan den Hoogenband") << QStringLiteral("Persoon %1 ")
        << true << false << 6;
    QTest::newRow("reader, title over two lines")
        << QStringLiteral("Gemeentelijk Sportcomplex De Hoge Weide Noord en Zuid") << 3 << 44 << name << name << true
        << false << 2; // the first page full with a title of one line
    // A report without rows still gives a page.
    QTest::newRow("reader, no rows") << site << 3 << 0 << name << name << true << false << 1;
    // Beside 32 readers a name this long takes two lines.
    QTest::newRow("matrix, 128 readers") << site << 128 << 100 << name << QStringLiteral("Persoon %1 van") << true
                                         << true << 13;
}

void TestReports::pdfPagesAsCounted() {
    QFETCH(QString, siteName);
    QFETCH(int, readers);
    QFETCH(int, holders);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(bool, withKey);
    QFETCH(bool, matrix);
    QFETCH(int, minimumPages);
    TORVANE_POSIX_ONLY("no pdftotext under wine");
    NamedSite s;
    QList<SleutelRecord> list;
    for (int i = 1; i <= holders; ++i)
        list << person(name.arg(i), withKey ? QStringLiteral("%1000000").arg(i, 4, 10, QChar(u'0')) : QString(),
                       {1, readers}, {2});
    s.write(doors(readers), recordsOf(list));
    const site::Site site = loaded(s);
    const reports::Table table = matrix ? reports::matrixTable(site) : reports::readerTable(site, 1);
    const QString path = s.path(QStringLiteral("overzicht.pdf"));
    QVERIFY(reports::writePdf(table, siteName, QDate(2026, 12, 18), path).isOk());
    // Gets the same title as the PDF, because a title over two lines leaves less room for rows. It
    // is passed separately, so the site itself keeps its short name.
    const int pages = reports::pageCount(table, siteName);
    QCOMPARE(pdfPages(path), pages);
    QVERIFY2(pages >= minimumPages, qPrintable(QString::number(pages)));
    const QString text = pdfText(path);
    QVERIFY(text.contains(QStringLiteral("18 december 2026")));
    // The number stands alone on its line or at the end of one, depending on how the layout option
    // spaces it. A wrong total would leave it out.
    QVERIFY2(text.contains(QStringLiteral("\n%1\n").arg(pages)) || text.contains(QStringLiteral(" %1\n").arg(pages)),
             qPrintable(text.right(200))); // the last page's number
    for (int i = 1; i <= holders; ++i)
        QVERIFY2(text.contains(shown.arg(i)), qPrintable(shown.arg(i)));
    // For the matrix the legend must name each reader. For a reader's overview the remark may be
    // broken anywhere between two words, so each word is counted by itself and must occur at least
    // once for each holder without a key.
    if (matrix)
        for (int n = 1; n <= readers; ++n)
            QVERIFY2(text.contains(QStringLiteral("%1 = Deur %1").arg(n)), qPrintable(QString::number(n)));
    else
        for (const QString& word : QStringLiteral("geen van vier tekens: blijft buiten de lezer").split(u' '))
            QVERIFY(withKey || text.count(word) >= holders);
}

void TestReports::tool_data() {
    QTest::addColumn<QStringList>("args"); // after the data folder
    // The tool ends with 0 when it did its work, 1 when the data does not allow it, such as a
    // reader that does not exist, and 2 when the command line is wrong.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // the start of stdout, read as UTF-8 (which drops the BOM)
    QTest::newRow("export") << QStringList{} << 0 << QStringLiteral("nummer;geldig;naam;");
    QTest::newRow("export matrix") << QStringList{QStringLiteral("--matrix")} << 0
                                   << QStringLiteral("nummer;naam;1;2;3\r\n1;Anna;1;;");
    // The text report has a heading, notes and a column for remarks, while the CSV of the same
    // view below has only the four data columns.
    QTest::newRow("report reader") << QStringList{QStringLiteral("--reader"), QStringLiteral("1")} << 0
                                   << QStringLiteral(
                                          "Lezer 1: Deur 1\nLezerkode: 010201\nNiet gemarkeerd voor "
                                          "programmeren\nEerste lijst: 1 sleutel(s); tweede lijst: 0 "
                                          "sleutel(s)\n\nlijst  nummer  naam  sleutelcode  opmerking\n1      "
                                          "1       Anna  1A2B3C4D5E\n");
    QTest::newRow("report reader csv") << QStringList{QStringLiteral("--reader"), QStringLiteral("1"),
                                                      QStringLiteral("--csv")}
                                       << 0
                                       << QStringLiteral("lijst;nummer;naam;sleutelcode\r\n1;1;Anna;1A2B3C4D5E\r\n");
    QTest::newRow("report holder csv") << QStringList{QStringLiteral("--holder"), QStringLiteral("1"),
                                                      QStringLiteral("--csv")}
                                       << 0 << QStringLiteral("lijst;lezer;naam\r\n1;1;Deur 1\r\n");
    QTest::newRow("report marked csv") << QStringList{QStringLiteral("--marked"), QStringLiteral("--csv")} << 0
                                       << QStringLiteral("lezer;naam;datum\r\n");
    QTest::newRow("no such reader") << QStringList{QStringLiteral("--reader"), QStringLiteral("4")} << 1 << QString();
    QTest::newRow("no such holder") << QStringList{QStringLiteral("--holder"), QStringLiteral("2")} << 1 << QString();
    // A report shows one view in one form, so two views, no view, or CSV together with PDF are
    // errors in the command line.
    QTest::newRow("two views") << QStringList{QStringLiteral("--marked"), QStringLiteral("--reader"),
                                              QStringLiteral("1")}
                               << 2 << QString();
    QTest::newRow("no view") << QStringList{QStringLiteral("--csv")} << 2 << QString();
    QTest::newRow("csv and pdf") << QStringList{QStringLiteral("--marked"), QStringLiteral("--csv"),
                                                QStringLiteral("--pdf"), QStringLiteral("x.pdf")}
                                 << 2 << QString();
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--marked"), QStringLiteral("--frob")} << 2
                                    << QString();
}

void TestReports::tool() {
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    NamedSite s;
    s.write(doors(), recordsOf({person(QStringLiteral("Anna"), QStringLiteral("1A2B3C4D5E"), {1})}));
    // The name of the row decides the command: one that starts with "export" runs the export and
    // all others run the report. Renaming a row can therefore change what it tests.
    const QString command =
        QByteArray(QTest::currentDataTag()).startsWith("export") ? QStringLiteral("export") : QStringLiteral("report");
    const ToolRun run = runTool(QStringList{command, s.dir()} + args);
    QVERIFY2(run.code == code, qPrintable(run.err));
    // Only the start is compared, so a row need not spell out the whole report. The rows with an
    // error expect an empty text here, which fits any output.
    QVERIFY2(run.out.startsWith(out), qPrintable(run.out));
}

// Dry run writes nothing; the import writes both files; a usage error is 2; --out writes the file.
void TestReports::toolImport() {
    NamedSite s;
    s.write(doors(), QByteArray());
    writeFile(s.path(QStringLiteral("in.csv")),
              csvFile(QStringLiteral("naam;sleutelcode;toegang1\r\nAnna;1A2B3C4D5E;2\r\n")));
    // The dry run is measured against this copy of the reader file.
    const QByteArray readersBefore = readFile(s.path(ReaderFileName));
    {
        // While Torvane works on the folder an import writes nothing; a dry run still answers.
        store::InstanceLock running(store::lockFolderOfDataDir(s.dir()));
        // The lock is held by this process and the tool runs as another, as when the program is
        // open. It lasts until the end of the block, so the real import further down can get
        // through.
        QVERIFY(running.lock().isOk());
        const ToolRun locked = runTool({QStringLiteral("import"), s.dir(), s.path(QStringLiteral("in.csv"))});
        QCOMPARE(locked.code, 1);
        QVERIFY2(locked.err.contains(QStringLiteral("er is niets geschreven")), qPrintable(locked.err));
        QCOMPARE(readFile(s.path(KeyHolderFileName)), QByteArray());
        const QStringList dryRun{QStringLiteral("import"), s.dir(), s.path(QStringLiteral("in.csv")),
                                 QStringLiteral("--dry-run")};
        // A dry run only reads, so it does not have to wait for the lock.
        QCOMPARE(runTool(dryRun).code, 0);
    }
    ToolRun run =
        runTool({QStringLiteral("import"), s.dir(), s.path(QStringLiteral("in.csv")), QStringLiteral("--dry-run")});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Zou inlezen: 1 sleutelhouder(s), 1 lezer(s) gemarkeerd (niets geschreven)\n"));
    QCOMPARE(readFile(s.path(ReaderFileName)), readersBefore);
    // The key holder file was empty and has to be so still.
    QCOMPARE(readFile(s.path(KeyHolderFileName)), QByteArray());
    run = runTool({QStringLiteral("import"), s.dir(), s.path(QStringLiteral("in.csv"))});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QStringLiteral("Ingelezen: 1 sleutelhouder(s), 1 lezer(s) gemarkeerd\n"));
    QList<changelog::LogEntry> log;
    QVERIFY(changelog::readLog(s.dir(), log).isOk());
    // One entry only: the import that met the lock and the dry runs left nothing in the log.
    QCOMPARE(log.size(), 1);
    QCOMPARE(log[0].handeling, QStringLiteral("import"));
    // The range gives the record numbers of the new holders, and with a single one it starts and
    // ends at 1.
    QCOMPARE(log[0].onderwerp, QStringLiteral("sleutelhouders 1 tot en met 1"));
    QCOMPARE(log[0].details,
             QStringLiteral("1 sleutelhouder(s), 1 lezer(s) gemarkeerd uit in.csv; gemarkeerde lezers: 2"));
    QCOMPARE(readFile(s.path(KeyHolderFileName)).size(), 512);
    QCOMPARE(testsupport::recordInFile<AutonoomRecord>(s.path(ReaderFileName), 2).Gewijzigd(), QStringLiteral("X"));
    // A missing argument is an error in the command line and gives 2. In the next line the command
    // is complete but its file is not there, which gives 1.
    QCOMPARE(runTool({QStringLiteral("import"), s.dir()}).code, 2);
    QCOMPARE(runTool({QStringLiteral("import"), s.dir(), s.path(QStringLiteral("missing.csv"))}).code, 1);
    // Outside "bestanden": inside it every file is the data's.
    run = runTool({QStringLiteral("export"), s.dir(), QStringLiteral("--out"), s.root.filePath(QStringLiteral("out.csv"))});
    QCOMPARE(run.code, 0);
    QVERIFY(readFile(s.root.filePath(QStringLiteral("out.csv"))).startsWith("\xEF\xBB\xBFnummer;geldig;naam"));
    // Reader 2 is the one the imported holder has access to, so the name must appear in this
    // report.
    run = runTool({QStringLiteral("report"), s.dir(), QStringLiteral("--reader"), QStringLiteral("2"),
                   QStringLiteral("--pdf"), s.root.filePath(QStringLiteral("r.pdf"))});
    QVERIFY2(run.code == 0, qPrintable(run.err));
#ifndef Q_OS_WIN // no pdftotext under wine
    QVERIFY(pdfText(s.root.filePath(QStringLiteral("r.pdf"))).contains(QStringLiteral("Anna")));
#endif
}

// Called from a main() that runs several test classes. The result is 0 only when no test failed,
// so the caller can combine the results.
int runTestReports(int argc, char** argv) {
    TestReports t;
    return QTest::qExec(&t, argc, argv);
}

#include "TestReports.moc"
