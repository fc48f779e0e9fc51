#pragma once

#include "changelog/Logboek.h"
#include "store/InstanceLock.h"

#include <QStringList>
#include <QTextStream>
#include <memory>

// One subcommand of torvane-tool. Exit codes: 0 fine, 1 something found or refused, 2 usage.
struct Command {
    const char* name;
    const char* usage;   // one line: arguments and options
    const char* summary; // one line: what it does
    int (*run)(const QStringList& args, QTextStream& out, QTextStream& err);
};

// A command's usage and summary in the chosen language.
QString usageText(const Command& command);
QString summaryText(const Command& command);

// Each command file defines its commands; main.cpp lists them.
const Command& dumpCommand();
const Command& checkCommand();
const Command& imageCommand();
const Command& keyimageCommand();
const Command& programCommand();
const Command& roundCommand();
const Command& verifyCommand();
const Command& decodeCommand();
const Command& demoCommand();
const Command& backupCommand();
const Command& backupsCommand();
const Command& restoreCommand();
const Command& logCommand();
const Command& exportCommand();
const Command& importCommand();
const Command& reportCommand();
// True for a command line that draws (a PDF) and so needs a QGuiApplication.
bool needsGui(const QStringList& args);

// True when args ask for help; prints the command's usage then.
bool wantsHelp(const Command& command, const QStringList& args, QTextStream& out);
// The data folder a command takes as its first argument, and `moreCount` further arguments into
// `more`; no options. False with the exit code set for --help or a usage error.
bool takeDataDir(const Command& cmd, const QStringList& args, QTextStream& out, QTextStream& err, QString* dir,
                 int* code, QStringList* more = nullptr, int moreCount = 0);
// The data folder a command was given, absolute, links resolved, ending in '/': the files and
// the lock that guards them are those of the real folder.
QString realDataDir(const QString& typed);
// The warning on err when a change's log line could not be written.
void warnIfNotLogged(const Command& cmd, const store::Status& logged, QTextStream& err);
// Prints "torvane-tool <name>: <message>" on err and returns 2.
int usageError(const Command& command, const QString& message, QTextStream& err);

// Every command that writes into a data folder first takes the program's lock on it, so that it
// never writes while Torvane (or another writing command) works there, and then finishes what a
// crash left unfinished in the folder. Null after printing why on err (exit code 1).
std::unique_ptr<store::InstanceLock> lockForWriting(const Command& command, const QString& dataDir, QTextStream& err);
