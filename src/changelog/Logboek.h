#pragma once

#include "store/Records.h"
#include "store/Status.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The change log of a site, "logboek.csv" in its data folder: one line per change, appended and
// flushed as the change is written, so a site manager can tell who changed which access when.
namespace changelog {

inline const QString LogFileName = QStringLiteral("logboek.csv");
QStringList logHeader(); // tijd;gebruiker;handeling;onderwerp;details

// The values of the column "handeling".
namespace handeling {
inline const QString LezerNieuw = QStringLiteral("lezer nieuw");
inline const QString LezerGewijzigd = QStringLiteral("lezer gewijzigd");
inline const QString LezerVerwijderd = QStringLiteral("lezer verwijderd");
inline const QString SleutelhouderNieuw = QStringLiteral("sleutelhouder nieuw");
inline const QString SleutelhouderGewijzigd = QStringLiteral("sleutelhouder gewijzigd");
inline const QString SleutelhouderVerwijderd = QStringLiteral("sleutelhouder verwijderd");
inline const QString Toegang = QStringLiteral("toegang");
inline const QString Geprogrammeerd = QStringLiteral("geprogrammeerd");
inline const QString ProgrammerenMislukt = QStringLiteral("programmeren mislukt");
inline const QString Import = QStringLiteral("import");
inline const QString Reservekopie = QStringLiteral("reservekopie");
inline const QString Herstel = QStringLiteral("herstel");
inline const QString LocatieGekozen = QStringLiteral("locatie gekozen");
} // namespace handeling

struct LogEntry {
    QString tijd; // as written: ISO 8601 with seconds and the offset from UTC
    QString gebruiker;
    QString handeling;
    QString onderwerp;
    QString details;
    QDateTime time() const { return QDateTime::fromString(tijd, Qt::ISODate); }
};

// One change as the log takes it; empty when there is nothing to log (a save that changed none
// of the fields the log names).
struct Change {
    QString handeling;
    QString onderwerp;
    QString details;
    bool isEmpty() const { return handeling.isEmpty(); }
};

// The lines of the windows' changes, each from the records as they were and are.
Change readerSaved(int n, const store::AutonoomRecord& before, const store::AutonoomRecord& after, bool isNew);
Change readerDeleted(int n, const store::AutonoomRecord& reader);
Change keyHolderSaved(int k, const store::SleutelRecord& before, const store::SleutelRecord& after, bool isNew);
Change keyHolderDeleted(int k, const store::SleutelRecord& holder);
// A press in the access matrix: key holder k's lists before and after, at reader n.
Change accessChanged(int k, const store::SleutelRecord& before, const store::SleutelRecord& after, int n,
                     const QString& readerName);
Change programmed(int n, const QString& readerName, const QString& romCode, int firstList, int secondList);
Change programmingFailed(int n, const QString& readerName, const QString& romCode, const QString& why);
Change siteChosen(const QString& name, const QString& folder);
Change backedUp(const QString& backupName);
Change restored(const QString& backupName, const QString& safetyBackup);

// "2026-12-18T19:53:27+01:00": local time, seconds, and always an offset (also "+00:00").
QString timeText(const QDateTime& time);
// The login name of the user running the program.
QString loginName();

// Appends one line to the site's log, creating it (byte-order mark and header) when missing.
store::Status appendLog(const QString& dataDir, const QString& handeling, const QString& onderwerp,
                        const QString& details, const QDateTime& now = QDateTime::currentDateTime());
store::Status appendLog(const QString& dataDir, const Change& change);
// The log's lines in the order written; a missing log has none.
store::Status readLog(const QString& dataDir, QList<LogEntry>& entries);

// "lezer N (naam)" and "sleutelhouder K (naam)", the name as it stands now, without its padding.
QString readerSubject(int n, const QString& naam);
QString keyHolderSubject(int k, const QString& naam);
// The name of reader n of the site as the reader file holds it now (empty without that reader).
QString readerNameInSite(const QString& dataDir, int n);
// "naam: oud → nieuw; adres: …" for the fields that differ.
QString readerChanges(const store::AutonoomRecord& before, const store::AutonoomRecord& after);
QString keyHolderChanges(const store::SleutelRecord& before, const store::SleutelRecord& after);
// A reader's or a key holder's fields as one text, for a line about a new or deleted record.
QString readerFields(const store::AutonoomRecord& reader);
QString keyHolderFields(const store::SleutelRecord& holder);

} // namespace changelog
