#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Site data for tests: record builders, an empty data folder, and runs of torvane-tool.

// One run of the built torvane-tool.
struct ToolRun {
    int code;
    QString out;
    QString err;
};
ToolRun runTool(const QStringList& args, int timeoutMs = 30000);

// An empty site folder, emptied again by reset().
class DataFolder {
public:
    void reset();
    QString dir() const { return m_dir.path() + u'/'; }
    QString path(const QString& name) const { return dir() + name; }

private:
    QTemporaryDir m_dir;
};

// A reader record named "deur", marked changed, with a stale key count of 77.
QByteArray reader(const QString& code, quint8 werking = 18, qint16 relais = 0);
QByteArray readerRecords(int n, const QString& code = QStringLiteral("010203"));

// A key-holder record; `first`/`second` are the record numbers of readers in Toegang1/Toegang2,
// set byte by byte (reader n is bit (n-1) mod 8 of byte (n-1) div 8).
QByteArray holder(const char* geldig, const QByteArray& code, const QList<int>& first, const QList<int>& second);
// `count` valid key holders with the codes 0000.., 0001.., ... in the first list of one reader.
QByteArray manyHolders(int count, int readerNumber);
