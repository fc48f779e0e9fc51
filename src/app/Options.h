#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

namespace app {

// What the command line asks of a start.
struct Options {
    QString home;         // --home
    QString settingsFile; // --settings
    bool simulate = false;
    bool demo = false;
    bool quitAfterStart = false;
    QString error; // why the command line cannot be followed: the start ends with 1
};

// The user's settings, or those in `file` (--settings) when it is given.
std::unique_ptr<QSettings> openSettings(const QString& file);

// --lang over the setting "taal" over the system's locale, chosen before any text is made.
void startLanguage(const QStringList& arguments);

// The command line (the program's name first). --help and an unknown option end the program
// here, as QCommandLineParser does.
Options parseOptions(const QStringList& arguments);

} // namespace app
