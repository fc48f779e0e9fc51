#pragma once

#include "changelog/Logboek.h"
#include "store/InstanceLock.h"

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>
#include <memory>
#include <vector>

namespace tool {

// An option of a command: "fields" for --fields, or "since" with a value for --since DATUM.
struct Option {
    const char* name;
    bool takesValue = false;
};

// What a command's first argument is: it says what a wrong number of arguments lacks, and a data
// folder must exist.
enum class First { DataDir, File, AppDir };

// A command line as its command's parser read it: every option known to be given once, at most,
// and with a value where it takes one; the arguments counted, a data folder found.
struct Arguments {
    QCommandLineParser parser;
    QStringList positional; // for a command on a data folder, the first is that folder, real
    bool isSet(const char* option) const { return parser.isSet(QLatin1String(option)); }
    QString value(const char* option) const { return parser.value(QLatin1String(option)); }
};

// One subcommand of torvane-tool. Exit codes: 0 fine, 1 something found or refused, 2 usage.
struct Command {
    const char* name;
    const char* usage;       // one line: arguments and options
    const char* description; // what it does: its --help and its entry in the manual page
    First first;
    int positionals;             // how many arguments besides the options
    std::vector<Option> options; // besides --help and --lang, which every command takes
    int (*body)(const Arguments& given, QTextStream& out, QTextStream& err);

    // Reads args with the command's own parser; --help shows the help, a usage error says what is
    // wrong (exit code 2), else the command runs.
    int run(const QStringList& args, QTextStream& out, QTextStream& err) const;
};

// A command's usage and description in the chosen language.
QString usageText(const Command& command);
QString descriptionText(const Command& command);
// `text` broken into lines of at most 79 characters, each after `indent` blanks.
QString wrapped(const QString& text, int indent);

// The options that every command line takes: -h/--help, and --lang, chosen before any parsing.
QCommandLineOption helpOption();
QCommandLineOption langOption();
// Gives `parser` those two and `options`; a single-dash word is one option ("-frob", not -f -r ...).
void addOptions(QCommandLineParser& parser, const std::vector<Option>& options);
// Parses the tool's own options up to the command: the command's name and its arguments are the
// positional arguments then.
bool parseToolLine(QCommandLineParser& parser, const QStringList& args);
// Why `parser` refused `args` (its parse() returned false), in the tool's own words.
QString parseError(const QCommandLineParser& parser, const QStringList& args, const std::vector<Option>& options);

// Every command, in the order the help lists them.
const std::vector<const Command*>& commands();
// Each command file defines its commands.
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

} // namespace tool
