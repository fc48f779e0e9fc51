#pragma once

#include "SiteFixture.h"
#include "store/Records.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The test classes of the overviews, run one after the other by main().
int runTestReports(int argc, char** argv);
int runTestReportsWindow(int argc, char** argv);

// A key holder with its texts, key code and access (reader record numbers).
store::SleutelRecord person(const QString& name, const QString& code, const QList<int>& first,
                            const QList<int>& second = {}, bool valid = true);
QByteArray recordsOf(const QList<store::SleutelRecord>& holders);

// A site folder "<root>/bestanden/zuid/" named "Kantoor Zuid" in the location list beside it.
struct NamedSite {
    QTemporaryDir root;
    QString dir() const { return root.path() + QStringLiteral("/bestanden/zuid/"); }
    QString path(const QString& name) const { return dir() + name; }
    NamedSite();
    void write(const QByteArray& readerBytes, const QByteArray& holderBytes) const;
};

// The text of a PDF file as pdftotext gives it.
QString pdfText(const QString& path);
// Its number of pages as pdfinfo gives it.
int pdfPages(const QString& path);
