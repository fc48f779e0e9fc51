/*
 * Keeps a change log as CSV text in a data folder, one line for each action, and reads it back.
 * Record data first becomes a list of labels with their shown values, from which either the
 * differing fields or all fields are joined into the details text. The functions that build a
 * Change only word what happened; nothing reaches the disk until appendLog gets that Change. The
 * file is opened anew for each append and each read, and no state is kept in memory. The column
 * order in logHeader, appendLog and readLog has to stay the same.
 */
#include "backup/Logboek.h"

#include "store/AccessBits.h"
#include "store/Csv.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"

#include <QFile>
#include <QTimeZone>
#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

using store::Status;

namespace backup {

namespace {

// A text field as the log shows it: without padding, zero bytes dropped.
QString plain(const QString& text) {
    // Zero bytes go first because trimmed() does not count them as white space: "Jan" followed by
    // two spaces and a zero byte would otherwise keep all three.
    QString out = text;
    out.remove(QChar(u'\0'));
    return out.trimmed();
}

// A record's fields the log names, each with its label and its value as shown.
using Values = QList<std::pair<QString, QString>>;

// The bit set becomes reader numbers, joined as in "1,4,9". An empty set is written as "geen", so
// that a change from or to an empty list has a word on both sides of the arrow.
QString numbers(const QByteArray& set) {
    QStringList out;
    for (int n : store::readersWithBit(set))
        out << QString::number(n);
    return out.isEmpty() ? QStringLiteral("geen") : out.join(u',');
}

// led and relais are two readings of the one Werking value, so a single edit of it can give two
// differences. The pairs must keep one fixed order, as changes() compares them by position.
Values readerValues(const store::AutonoomRecord& r) {
    return {{QStringLiteral("kode"), plain(r.LezerKode())},
            {QStringLiteral("naam"), plain(r.LezerNaam())},
            {QStringLiteral("led"), store::werking::ledText(r.Werking())},
            {QStringLiteral("relais"), store::werking::relaisText(r.Werking())},
            {QStringLiteral("tijd"), QString::number(r.RelaisTijd())}};
}

// The access lists are compared as whole texts, so adding reader 9 shows the old and new list in
// full: "lijst 1: 1,4 → 1,4,9".
Values keyHolderValues(const store::SleutelRecord& h) {
    return {{QStringLiteral("geldig"), h.isValid() ? QStringLiteral("ja") : QStringLiteral("nee")},
            {QStringLiteral("naam"), plain(h.Naam())},
            {QStringLiteral("adres"), plain(h.Adres())},
            {QStringLiteral("woonplaats"), plain(h.Woonplaats())},
            {QStringLiteral("telefoon"), plain(h.Telefoon())},
            {QStringLiteral("mobiel"), plain(h.Mobiel())},
            {QStringLiteral("sleutelcode"), plain(h.SleutelCode())},
            {QStringLiteral("matrixtekst"), plain(h.MatrixTekst())},
            {QStringLiteral("lijst 1"), numbers(h.Toegang1())},
            {QStringLiteral("lijst 2"), numbers(h.Toegang2())}};
}

// "label: old → new" for each field that differs, joined by "; ".
QString changes(const Values& before, const Values& after) {
    QStringList out;
    // Both lists must come from the same builder, as only the length of `before` bounds the loop
    // and the labels are taken from it. The shown values are compared, not the bytes, so a
    // difference in padding alone gives nothing. If just naam goes from "Jan" to "Piet", the
    // result is "naam: Jan → Piet"; if all are equal it is empty, which readerSaved and
    // keyHolderSaved test for.
    for (qsizetype i = 0; i < before.size(); ++i)
        if (before[i].second != after[i].second)
            out << QStringLiteral("%1: %2 → %3").arg(before[i].first, before[i].second, after[i].second);
    return out.join(QStringLiteral("; "));
}

// Lists empty values too; meant for records that are new or deleted and so have nothing to be
// compared with.
QString fields(const Values& values) {
    QStringList out;
    for (const auto& [label, value] : values)
        out << label + QStringLiteral(": ") + value;
    return out.join(QStringLiteral("; "));
}

} // namespace

// readLog skips a row only if it equals this list exactly, so a changed label would turn the
// header of an existing log into an entry.
QStringList logHeader() {
    return {QStringLiteral("tijd"), QStringLiteral("gebruiker"), QStringLiteral("handeling"),
            QStringLiteral("onderwerp"), QStringLiteral("details")};
}

QString timeText(const QDateTime& time) {
    const int offset = time.offsetFromUtc();
    // The sign is written apart, so hours and minutes are split from the absolute value: an offset
    // of -12600 seconds is 210 minutes, which gives 3 and 30 and so "-03:30". An offset of 0 gets
    // the plus sign.
    const int minutes = std::abs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString loginName() {
#ifndef Q_OS_WIN
    // The name is copied at once, as getpwuid may reuse its storage on a later call. The
    // environment is asked only if the account gives no name.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
#endif
    return qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
}

// Append mode creates a missing file and puts the new bytes behind what is already there.
Status appendLog(const QString& dataDir, const QString& handeling, const QString& onderwerp, const QString& details,
                 const QDateTime& now) {
    const QString path = dataDir + LogFileName;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Status::fail(QStringLiteral("Het logboek %1 kan niet worden geschreven: %2")
                                .arg(store::fileLabel(path), file.errorString()));
    QByteArray bytes;
    // Size zero means that there is no header yet. Byte order mark, header and first line then go
    // out in a single write.
    if (file.size() == 0)
        bytes = store::csv::bom() + store::csv::line(logHeader()).toUtf8();
    bytes += store::csv::line({timeText(now), loginName(), handeling, onderwerp, details}).toUtf8();
    // QFile buffers what it is given, so a full disk may show only at the flush. A write of fewer
    // bytes than asked counts as a failure as well.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return Status::fail(QStringLiteral("Het logboek %1 kan niet worden geschreven: %2")
                                .arg(store::fileLabel(path), file.errorString()));
    return Status::ok();
}

// An empty change writes nothing and counts as success, so a save that altered no shown field can
// be passed on untested. The time is left to the default of `now`.
Status appendLog(const QString& dataDir, const Change& change) {
    return change.isEmpty() ? Status::ok() : appendLog(dataDir, change.handeling, change.onderwerp, change.details);
}

// Entries come in file order, oldest first. The list is emptied at the start, so it is also empty
// after a failure; a folder without a log gives an empty list and ok.
Status readLog(const QString& dataDir, QList<LogEntry>& entries) {
    entries.clear();
    const QString path = dataDir + LogFileName;
    QFile file(path);
    if (!file.exists())
        return Status::ok();
    if (!file.open(QIODevice::ReadOnly))
        return Status::fail(QStringLiteral("Het logboek %1 kan niet worden gelezen: %2")
                                .arg(store::fileLabel(path), file.errorString()));
    QList<store::csv::Row> rows;
    if (const Status s = store::csv::parse(file.readAll(), rows); !s)
        return Status::fail(
            QStringLiteral("Het logboek %1 is onleesbaar. %2").arg(store::fileLabel(path), s.message()));
    for (const store::csv::Row& row : rows) {
        if (row.fields == logHeader())
            continue;
        QStringList f = row.fields;
        // The indexing below needs five fields. A row with three gets an empty onderwerp and empty
        // details.
        while (f.size() < 5)
            f << QString();
        // Fields past the fifth are put back into the details: with "e" and "f" as fifth and sixth
        // field the details become "e;f".
        entries.append({f[0], f[1], f[2], f[3], f.mid(4).join(u';')});
    }
    return Status::ok();
}

// The number is filled in before the name, so a "%2" inside the name is not taken for a
// placeholder.
QString readerSubject(int n, const QString& naam) {
    return QStringLiteral("lezer %1 (%2)").arg(n).arg(plain(naam));
}

QString keyHolderSubject(int k, const QString& naam) {
    return QStringLiteral("sleutelhouder %1 (%2)").arg(k).arg(plain(naam));
}

// The name is taken from a cleared record if the file does not open or the read fails, so nothing
// that a failed read left behind gets into the log.
QString readerNameInSite(const QString& dataDir, int n) {
    store::AutonoomRecord reader;
    store::RecordFile file(dataDir + store::ReaderFileName, store::AutonoomRecord::Length);
    if (!file.open() || !file.read(n, reader))
        reader.clear();
    return plain(reader.LezerNaam());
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

// For a new reader `before` is not looked at. The subject has the name after the save; after a
// rename the old name stands in the details.
Change readerSaved(int n, const store::AutonoomRecord& before, const store::AutonoomRecord& after, bool isNew) {
    if (isNew)
        return {handeling::LezerNieuw, readerSubject(n, after.LezerNaam()), readerFields(after)};
    const QString changed = readerChanges(before, after);
    if (changed.isEmpty())
        return {};
    return {handeling::LezerGewijzigd, readerSubject(n, after.LezerNaam()), changed};
}

// All fields are listed, so the log still tells what the record held once it is gone.
Change readerDeleted(int n, const store::AutonoomRecord& reader) {
    return {handeling::LezerVerwijderd, readerSubject(n, reader.LezerNaam()), readerFields(reader)};
}

// Works as readerSaved does: all fields for a new key holder, the differences for a changed one,
// an empty Change if no shown field differs.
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

// Gives a Change even if the records show no difference; the text after the colon is then empty.
// Each differing field is named, not just the two access lists.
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

// Without a romCode the reason stands alone, as there is no key to name before it.
Change programmingFailed(int n, const QString& readerName, const QString& romCode, const QString& why) {
    return {handeling::ProgrammerenMislukt, readerSubject(n, readerName),
            romCode.isEmpty() ? why : QStringLiteral("Programmeersleutel %1: %2").arg(romCode, why)};
}

// There is no reader or key holder here, so the subject stays empty and the details say it all.
// One arg call fills in both texts, so a marker inside the first is not replaced by the second.
Change siteChosen(const QString& name, const QString& folder) {
    return {handeling::LocatieGekozen, QString(),
            QStringLiteral("locatie %1 (map %2)").arg(plain(name), plain(folder))};
}

Change backedUp(const QString& backupName) {
    return {handeling::Reservekopie, QString(), backupName};
}

Change restored(const QString& backupName, const QString& safetyBackup) {
    return {handeling::Herstel, QString(),
            QStringLiteral("reservekopie %1 teruggezet; de toestand ervoor staat in %2").arg(backupName, safetyBackup)};
}

} // namespace backup
