#pragma once

#include "FakeSerial.h"
#include "program/Program.h"
#include "ui/MessageService.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// A fresh program for one test: an empty application folder, settings in a private file,
// a recording serial channel and port I/O, scripted message boxes. No 1-Wire link unless
// a test sets one.
struct ProgramFixture {
    QTemporaryDir appDir;
    QTemporaryDir settingsDir;
    QSettings settings{settingsDir.filePath(QStringLiteral("torvane.ini")), QSettings::IniFormat};
    FakeSerialChannel serial;
    RecordingPortIo ports;
    ui::ScriptedMessageService messages;
    program::Program program{settings, store::Folders(appDir.path()), serial, ports, nullptr, messages};

    QString app() const { return appDir.path() + u'/'; }
    QString base() const { return app() + QStringLiteral("bestanden/"); }
};

} // namespace testsupport
