/*
 * Writes and reads a site's change log, a CSV file in its data folder, and words the changes that
 * go into it. The tables ReaderFields and KeyHolderFields decide which record fields appear, under
 * which label and in what form. values() walks such a table and gives pairs of label and text,
 * which are joined into a list of the differences or of all fields. The builders return a Change
 * without touching the log; appendLog writes it. Error messages go through translation, while
 * header, labels and subjects are fixed text, so that the lines of one log stay alike.
 */
#include "changelog/Logboek.h"

#include "store/AccessBits.h"
#include "store/Csv.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimeZone>
#ifndef Q_OS_WIN
#include <pwd.h>
#endif
#include <unistd.h>

namespace {
// Gives the free functions below a tr() with its own translation context, since they belong to no
// QObject class.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(changelog::Logboek)
};
} // namespace

using store::Status;

namespace changelog {

namespace {

using store::AutonoomRecord;
using store::FieldDescription;
using store::shownText;
using store::SleutelRecord;

// Years of changes, yet not a device that never ends.
constexpr qint64 MaxLogBytes = qint64(512) * 1024 * 1024;

// A record's fields the log names, each with its label and its value as shown.
using Values = QList<std::pair<QString, QString>>;

// A field the log names: its label, the field, and how it is shown when not as the field's kind.
struct Logged {
    // Read as Latin-1 in values(), so a label has to stay within that set. It is not translated.
    const char* label;
    FieldDescription field;
    // A plain function pointer, so that the tables can be constexpr. Null makes values() use
    // store::shownValue.
    QString (*show)(const store::Record&, const FieldDescription&) = nullptr;
};

// The Werking byte is read twice, here for the led and in relaisShown for the relay, so the table
// has two rows for the one field.
QString ledShown(const store::Record& r, const FieldDescription& f) {
    return store::werking::ledText(r.byte(f.offset));
}

QString relaisShown(const store::Record& r, const FieldDescription& f) {
    return store::werking::relaisText(r.byte(f.offset));
}

// The cast is unchecked, so this may stand only in KeyHolderFields. The text follows isValid(),
// not the field's raw value.
QString validShown(const store::Record& r, const FieldDescription&) {
    // Only a key holder has the field.
    return static_cast<const SleutelRecord&>(r).isValid() ? QStringLiteral("ja") : QStringLiteral("nee");
}

// A word for the empty list keeps a change readable: "lijst 1: geen → 4" instead of a gap before
// the arrow.
QString readersShown(const store::Record& r, const FieldDescription& f) {
    const QString numbers = store::shownValue(r, f);
    return numbers.isEmpty() ? QStringLiteral("geen") : numbers;
}

// The row order is the order in the log text. A row added here appears at once in the full
// listings and in the differences. Being constexpr, the field lookups by name are done while
// compiling.
constexpr Logged ReaderFields[] = {{"kode", AutonoomRecord::field("LezerKode")},
                                   {"naam", AutonoomRecord::field("LezerNaam")},
                                   {"led", AutonoomRecord::field("Werking"), ledShown},
                                   {"relais", AutonoomRecord::field("Werking"), relaisShown},
                                   {"tijd", AutonoomRecord::field("RelaisTijd")}};

constexpr Logged KeyHolderFields[] = {{"geldig", SleutelRecord::field("Geldig"), validShown},
                                      {"naam", SleutelRecord::field("Naam")},
                                      {"adres", SleutelRecord::field("Adres")},
                                      {"woonplaats", SleutelRecord::field("Woonplaats")},
                                      {"telefoon", SleutelRecord::field("Telefoon")},
                                      {"mobiel", SleutelRecord::field("Mobiel")},
                                      {"sleutelcode", SleutelRecord::field("SleutelCode")},
                                      {"matrixtekst", SleutelRecord::field("MatrixTekst")},
                                      {"lijst 1", SleutelRecord::field("Toegang1"), readersShown},
                                      {"lijst 2", SleutelRecord::field("Toegang2"), readersShown}};

// The result has one pair for each row of the table, in table order, whatever the record holds.
// changes() depends on this when it compares two results by position.
template <std::size_t N> Values values(const store::Record& r, const Logged (&fields)[N]) {
    Values out;
    for (const Logged& f : fields)
        out.append({QString::fromLatin1(f.label), f.show ? f.show(r, f.field) : store::shownValue(r, f.field)});
    return out;
}

// Ties the table to its record type: values() takes any store::Record and would read a key holder
// at a reader's offsets without complaint.
Values readerValues(const AutonoomRecord& r) {
    return values(r, ReaderFields);
}

Values keyHolderValues(const SleutelRecord& h) {
    return values(h, KeyHolderFields);
}

// "label: old → new" for each field that differs, joined by "; ".
QString changes(const Values& before, const Values& after) {
    QStringList out;
    // The loop is bounded by `before` alone, so both lists must come from the same table. Shown
    // texts are compared, so records that differ only in bytes the texts do not show count as
    // equal. If just tijd goes from 5 to 8, the result is "tijd: 5 → 8"; with no difference it is
    // empty.
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i].second != after[i].second)
            out << QStringLiteral("%1: %2 → %3").arg(before[i].first, before[i].second, after[i].second);
    return out.join(QStringLiteral("; "));
}

// For a record that is new or deleted, where there is no second one to compare; fields without a
// value are listed too.
QString fields(const Values& values) {
    QStringList out;
    for (const auto& [label, value] : values)
        out << label + QStringLiteral(": ") + value;
    return out.join(QStringLiteral("; "));
}

} // namespace

// Serves both sides: appendLog writes it at the top of a new log and readLog drops each row equal
// to it. With other labels the header of an existing log would show up as an entry.
QStringList logHeader() {
    return {QStringLiteral("tijd"), QStringLiteral("gebruiker"), QStringLiteral("handeling"),
            QStringLiteral("onderwerp"), QStringLiteral("details")};
}

QString timeText(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    // Taken without its sign, which is put in front separately, so that hours and minutes do not
    // both get a minus. An offset of 19800 seconds is 330 minutes: 5 hours and 30 minutes, written
    // "+05:30".
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString loginName() {
#ifndef Q_OS_WIN
    // getpwuid may give null or an account without a name; both lead on to the environment, where
    // USERNAME counts only if USER is not set.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
}

Status appendLog(const QString& dataDir, const QString& handeling, const QString& onderwerp, const QString& details,
                 const QDateTime& now) {
    const QString path = dataDir + LogFileName;
    // Never through a link, never waiting on a pipe; a new log is shared as its folder is.
    int fd = -1;
    if (const Status s = store::openForAppend(path, fd); !s)
        return Status::fail(
            Text::tr("Het logboek %1 kan niet worden geschreven. %2").arg(store::fileLabel(path), s.message()));
    QFile file;
    // From a successful open on, QFile owns the descriptor and closes it on every return. If the
    // open fails it has not taken it over, so it must be closed by hand or it would leak.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Status::fail(
            Text::tr("Het logboek %1 kan niet worden geschreven: %2").arg(store::fileLabel(path), file.errorString()));
    }
    QByteArray bytes;
    // An empty log gets the byte order mark and header in the same write as its first line, so
    // these stand once, at the top.
    if (file.size() == 0)
        bytes = store::csv::bom() + store::csv::line(logHeader()).toUtf8();
    bytes += store::csv::line({timeText(now), loginName(), handeling, onderwerp, details}).toUtf8();
    // The flush hands the buffered bytes to the system, so that an error is seen here and can be
    // returned; closing the file at the end of the function could not report it.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Status::fail(
            Text::tr("Het logboek %1 kan niet worden geschreven: %2").arg(store::fileLabel(path), file.errorString()));
    return Status::ok();
}

// Nothing to log is not an error: an empty Change, as for a save without a shown difference,
// leaves the file untouched and gives ok.
Status appendLog(const QString& dataDir, const Change& change) {
    return change.isEmpty() ? Status::ok() : appendLog(dataDir, change.handeling, change.onderwerp, change.details);
}

Status readLog(const QString& dataDir, QList<LogEntry>& entries) {
    // Cleared before anything can fail, so a caller never sees entries of an earlier read next to
    // an error.
    entries.clear();
    const QString path = dataDir + LogFileName;
    QByteArray bytes;
    // The limit is 512 times 1024 times 1024, or 536,870,912 bytes. The status of a failed read is
    // passed on as it is; a failed parse below gets the log's name put before it.
    if (const Status s = store::readDataFile(path, bytes, true, MaxLogBytes); !s)
        return s;
    QList<store::csv::Row> rows;
    if (const Status s = store::csv::parse(bytes, rows); !s)
        return Status::fail(Text::tr("Het logboek %1 is onleesbaar. %2").arg(store::fileLabel(path), s.message()));
    for (const store::csv::Row& row : rows) {
        // Looked for in each row, so a header further down, as in two logs put together, is
        // dropped as well.
        if (row.fields == logHeader())
            continue;
        QStringList f = row.fields;
        // Filled up to five so that the indexing below stays in range: a row with just a time
        // gives an entry with four empty texts.
        while (f.size() < 5)
            f << QString();
        // A longer row loses nothing: the fifth and later fields are joined by ";" into the
        // details.
        entries.append({f[0], f[1], f[2], f[3], f.mid(4).join(u';')});
    }
    return Status::ok();
}

// The name goes in last, so a percent sign with a digit in it is left as it is.
QString readerSubject(int n, const QString& naam) {
    return QStringLiteral("lezer %1 (%2)").arg(n).arg(shownText(naam));
}

QString keyHolderSubject(int k, const QString& naam) {
    return QStringLiteral("sleutelhouder %1 (%2)").arg(k).arg(shownText(naam));
}

// No error is passed on: if the file or the record cannot be read, the record is cleared and its
// name is returned. Clearing also wipes what a failed read may have left in it.
QString readerNameInSite(const QString& dataDir, int n) {
    store::AutonoomRecord reader;
    store::RecordFile file(dataDir + store::ReaderFileName, store::AutonoomRecord::Length);
    if (!file.open() || !file.read(n, reader))
        reader.clear();
    return shownText(reader.LezerNaam());
}

QString readerChanges(const store::AutonoomRecord& before, const store::AutonoomRecord& after) {
    return changes(readerValues(before), readerValues(after));
}

QString keyHolderChanges(const store::SleutelRecord& before, const store::SleutelRecord& after) {
    return changes(keyHolderValues(before), keyHolderValues(after));
}

QString readerFields(const store::AutonoomRecord& reader) {
    return fields(readerValues(reader));
}

QString keyHolderFields(const store::SleutelRecord& holder) {
    return fields(keyHolderValues(holder));
}

// `before` matters only if the reader is not new. The name in the subject is the one after the
// save, so after a rename the old one is found in the details under "naam".
Change readerSaved(int n, const store::AutonoomRecord& before, const store::AutonoomRecord& after, bool isNew) {
    if (isNew)
        return {handeling::LezerNieuw, readerSubject(n, after.LezerNaam()), readerFields(after)};
    const QString changed = readerChanges(before, after);
    if (changed.isEmpty())
        return {};
    return {handeling::LezerGewijzigd, readerSubject(n, after.LezerNaam()), changed};
}

// The record has to be read before it is deleted, as its values are written out here in full.
Change readerDeleted(int n, const store::AutonoomRecord& reader) {
    return {handeling::LezerVerwijderd, readerSubject(n, reader.LezerNaam()), readerFields(reader)};
}

// An empty Change is the sign that no shown field differs; appendLog then writes no line.
Change keyHolderSaved(int k, const store::SleutelRecord& before, const store::SleutelRecord& after, bool isNew) {
    if (isNew)
        return {handeling::SleutelhouderNieuw, keyHolderSubject(k, after.Naam()), keyHolderFields(after)};
    const QString changed = keyHolderChanges(before, after);
    if (changed.isEmpty())
        return {};
    return {handeling::SleutelhouderGewijzigd, keyHolderSubject(k, after.Naam()), changed};
}

Change keyHolderDeleted(int k, const store::SleutelRecord& holder) {
    return {handeling::SleutelhouderVerwijderd, keyHolderSubject(k, holder.Naam()), keyHolderFields(holder)};
}

// The subject is repeated in the details, followed by the reader, so that the details can be read
// alone. There is no test for equal records: without a difference the text ends after the colon.
Change accessChanged(int k, const store::SleutelRecord& before, const store::SleutelRecord& after, int n,
                     const QString& readerName) {
    const QString subject = keyHolderSubject(k, after.Naam());
    return {handeling::Toegang, subject,
            QStringLiteral("%1, %2: %3").arg(subject, readerSubject(n, readerName), keyHolderChanges(before, after))};
}

Change programmed(int n, const QString& readerName, const QString& romCode, int firstList, int secondList) {
    return {handeling::Geprogrammeerd, readerSubject(n, readerName),
            QStringLiteral("Programmeersleutel %1; eerste lijst %2 sleutels, tweede lijst %3 sleutels")
                .arg(romCode)
                .arg(firstList)
                .arg(secondList)};
}

// A failure may come before a key code is known; the details are then just the reason.
Change programmingFailed(int n, const QString& readerName, const QString& romCode, const QString& why) {
    return {handeling::ProgrammerenMislukt, readerSubject(n, readerName),
            romCode.isEmpty() ? why : QStringLiteral("Programmeersleutel %1: %2").arg(romCode, why)};
}

// Concerns the site as a whole, so the subject is empty. Both texts go in with one arg call, which
// does not look for markers inside what it has just filled in.
Change siteChosen(const QString& name, const QString& folder) {
    return {handeling::LocatieGekozen, QString(),
            QStringLiteral("locatie %1 (map %2)").arg(shownText(name), shownText(folder))};
}

Change backedUp(const QString& backupName) {
    return {handeling::Reservekopie, QString(), backupName};
}

// Both backups are named, so that the log shows which one leads back to the state before the
// restore.
Change restored(const QString& backupName, const QString& safetyBackup) {
    return {handeling::Herstel, QString(),
            QStringLiteral("reservekopie %1 teruggezet; de toestand ervoor staat in %2").arg(backupName, safetyBackup)};
}

} // namespace changelog
