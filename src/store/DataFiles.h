#pragma once

#include "Records.h"
#include "Status.h"

#include <QDate>
#include <QList>
#include <QString>

namespace store {

inline const QString ReaderFileName = QStringLiteral("autonoom.bst");
inline const QString KeyHolderFileName = QStringLiteral("asleutel.bst");
inline const QString LocationFileName = QStringLiteral("locatie.bst");
inline const QString ImageFileName = QStringLiteral("autonoom.hex");

// "dd-mm-yy", the date form of the records.
QString dateText(const QDate& date);
inline QString todayText() {
    return dateText(QDate::currentDate());
}

// The reader a new data folder starts with.
AutonoomRecord defaultReader(const QDate& today);

// Makes sure `dataDir` holds `lowerName` (letter case fixed); when it is missing, creates it
// holding `first` as record 1. A folder that cannot be listed gets nothing written: an existing
// file is never taken for a missing one.
Status ensureDataFile(const QString& dataDir, const QString& lowerName, const Record& first);

// Removes reader record k from "autonoom.bst" and moves every key holder's access bits of the
// readers behind it down by one, so each reader keeps its own key holders.
Status deleteReader(const QString& dataDir, int k);
// Gives each of the readers (record numbers) the change mark "X" and today's date, so the main
// window shows that they must be programmed again. Numbers without a reader record are skipped.
Status markReadersChanged(const QString& dataDir, const QList<int>& readers);
// The reader file's content with those marks set, for a change that writes more files at once.
QByteArray withReadersMarked(const QByteArray& readers, const QList<int>& numbers);

} // namespace store
