#pragma once

#include "Command.h"
#include "onewire/Adapter.h"
#include "onewire/Clock.h"
#include "onewire/Link.h"
#include "onewire/PortChannel.h"
#include "onewire/UartPortIo.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <memory>
#include <optional>

namespace tool {

// The adapter a programming command works with (the Probe at a device path, or OWFS with its
// device arguments), and the waits for a key on it. Messages go to err after the command's name.
class KeySession {
public:
    KeySession(const Command& cmd, QTextStream& err);
    ~KeySession();

    // Opens the adapter; false after saying why.
    bool open(const QString& port, const QString& owfs);
    QString where() const; // "op /dev/ttyUSB0", "via OWFS (-u)"

    enum class Wait { Found, TimedOut, Failed };
    // Asks every 100 ms until a programming key answers. Keys of another family are named once,
    // and so is what keeps a key from being read. Failed: the adapter did not answer at all, or
    // cannot be used (said on err); TimedOut: `why` says what was seen, empty for nothing.
    Wait waitForKey(int seconds, QString* why);
    // Until no key answers any more: the one written has been taken away.
    Wait waitForNoKey(int seconds, QString* why);
    QString keySerial() const { return m_serial; } // the programming key found last
    int keyFamily() const { return m_family; }

    // Writes and verifies the image into the key found, a line per page on err.
    bool write(const QByteArray& image, QString* why);
    // Reads the whole memory of the key found.
    bool read(QByteArray* memory, QString* why);

private:
    struct Probe;
    onewire::ProbeResult probeOnce(qint64 untilMs);
    QString whyUnreadable();
    static bool answered(bool asked, const std::optional<bool>& result, QString* why);
    QTextStream& say();

    const Command& m_cmd;
    QTextStream& m_err;
    std::unique_ptr<Probe> m_probe;
    std::unique_ptr<onewire::Adapter> m_made; // destroyed before the Probe whose link it works on
    onewire::Adapter* m_adapter = nullptr;
    QString m_where;
    QString m_problem;
    QString m_serial;
    int m_family = 0;
};

} // namespace tool
