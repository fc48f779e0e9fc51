#pragma once

#include "onewire/Link.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace owfs {

class Api;

// Makes every OWFS call, on the adapter's worker thread, and reports by signal.
class OwfsWorker : public QObject {
    Q_OBJECT
public:
    OwfsWorker(Api* api, const QString& arguments);

    // The OWFS name of a listed device ("06.665544332211") into what a probe reports.
    static onewire::ProbeResult keyResult(const QString& name);
    // The devices of a directory listing that can be a key: all but the adapter's own (0x81).
    static QStringList candidates(const QByteArray& listing);

public slots:
    void probe();
    void write(const QByteArray& image);
    void read();
    void close(); // OW_finish, when this worker had the engine open

signals:
    void found(const onewire::ProbeResult& result);
    void pageDone(int page, bool ok);
    void written(bool ok, const QString& why);
    void memoryRead(bool ok, const QByteArray& memory, const QString& why);
    void problem(const QString& message);

private:
    bool open();
    bool list(QByteArray* listing);
    class Memory;
    void report(const QString& message);
    bool libraryStopped();

    Api* m_api;
    QString m_arguments;
    bool m_open = false;
    QString m_key;     // the one key the last probe found
    QString m_problem; // the last message given, so it is given once
};

} // namespace owfs
