/*
 * Runs the built torvane-tool as a child process and builds the bytes of reader and key-holder
 * records. Reader records go through the store's setters, while key-holder records are laid out by
 * fixed offsets.
 */
#include "SiteFixture.h"

#include "store/Records.h"

#include <QDir>
#include <QProcess>

ToolRun runTool(const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(qEnvironmentVariable("TORVANE_BIN_DIR") + QStringLiteral("/tools/torvane-tool"), args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    // A tool that crashed has no exit code of its own, so it gives -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void DataFolder::reset() {
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path());
}

QByteArray reader(const QString& code, quint8 werking, qint16 relais) {
    store::AutonoomRecord r;
    r.setLezerKode(code);
    r.setWerking(werking);
    r.setRelaisTijd(relais);
    r.setLezerNaam(QStringLiteral("deur"));
    r.setGewijzigd(QStringLiteral("X"));
    r.setAantalSleutels(77);
    return r.bytes();
}

QByteArray readerRecords(int n, const QString& code) {
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += reader(code);
    return out;
}

QByteArray holder(const char* geldig, const QByteArray& code, const QList<int>& first, const QList<int>& second) {
    QByteArray rec(store::SleutelRecord::Length, '\0');
    rec[0] = geldig[0];
    // Overwrites as many bytes as the code has, so the record keeps its length and the offsets
    // below hold.
    rec.replace(157, code.size(), code);
    // Reader 10 gives byte 291 + 9 / 8 = 292 and bit 9 % 8 = 1, so 0x02 is added there.
    for (int n : first)
        rec[291 + (n - 1) / 8] = char(quint8(rec[291 + (n - 1) / 8]) | (1 << ((n - 1) % 8)));
    for (int n : second)
        rec[307 + (n - 1) / 8] = char(quint8(rec[307 + (n - 1) / 8]) | (1 << ((n - 1) % 8)));
    return rec;
}

QByteArray manyHolders(int count, int readerNumber) {
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out +=
            holder("1", QStringLiteral("%1000000").arg(i, 4, 16, QChar(u'0')).toUpper().toLatin1(), {readerNumber}, {});
    return out;
}
