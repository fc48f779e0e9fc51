#include "Command.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tool {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::Command)
};

// The option an argument names, without its dashes and value ("since" for "--since=2026-12-18");
// empty for an argument that is no option.
QString optionName(const QString& arg) {
    if (!arg.startsWith(u'-') || arg.size() < 2)
        return {};
    return arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
}

// The option `name` as it stands on the command line, for a message that quotes it.
QString typed(const QStringList& args, const QString& name) {
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--"))
            break;
        if (optionName(arg) == name)
            return arg.section(u'=', 0, 0);
    }
    return QStringLiteral("--") + name;
}

bool takesValue(const QString& name, const std::vector<Option>& options) {
    if (name == langOption().names().first())
        return true;
    for (const Option& o : options)
        if (name == QLatin1String(o.name))
            return o.takesValue;
    return false;
}

// What the parser let through and the command does not take: an option given twice, or given
// an empty value. Empty when there is nothing.
QString optionProblem(const QCommandLineParser& parser, const std::vector<Option>& options) {
    const QStringList given = parser.optionNames();
    for (const Option& o : options) {
        const QString name = QLatin1String(o.name);
        if (given.count(name) > 1)
            return Text::tr("optie --%1 is meer dan één keer gegeven").arg(name);
        if (o.takesValue && parser.isSet(name) && parser.value(name).isEmpty())
            return Text::tr("optie --%1 verwacht een waarde").arg(name);
    }
    return {};
}

// The message for a wrong number of arguments.
QString countProblem(const Command& cmd) {
    if (cmd.positionals == 1)
        switch (cmd.first) {
        case First::DataDir:
            return Text::tr("verwacht precies één map (zie --help)");
        case First::File:
            return Text::tr("verwacht precies één bestand (zie --help)");
        case First::AppDir:
            return Text::tr("verwacht precies één programmamap (zie --help)");
        }
    return Text::tr("verwacht %1 (zie --help)").arg(usageText(cmd));
}

QString helpText(const Command& cmd) {
    return Text::tr("Gebruik: torvane-tool %1 %2").arg(QLatin1String(cmd.name), usageText(cmd)) +
           QStringLiteral("\n\n") + wrapped(descriptionText(cmd), 0);
}

// -1 when the command goes on with `a`, else its exit code.
int parse(const Command& cmd, const QStringList& args, Arguments& a, QTextStream& out, QTextStream& err) {
    QCommandLineParser& parser = a.parser;
    addOptions(parser, cmd.options);
    const bool parsed = parser.parse(QStringList{QStringLiteral("torvane-tool")} + args);
    if (parser.isSet(helpOption())) {
        out << helpText(cmd);
        return 0;
    }
    if (!parsed)
        return usageError(cmd, parseError(parser, args, cmd.options), err);
    if (const QString why = optionProblem(parser, cmd.options); !why.isEmpty())
        return usageError(cmd, why, err);
    a.positional = parser.positionalArguments();
    if (a.positional.size() != cmd.positionals)
        return usageError(cmd, countProblem(cmd), err);
    if (cmd.first == First::DataDir) {
        if (!QFileInfo(a.positional.first()).isDir())
            return usageError(cmd, Text::tr("map '%1' bestaat niet").arg(a.positional.first()), err);
        a.positional.first() = realDataDir(a.positional.first());
    }
    return -1;
}

} // namespace

int Command::run(const QStringList& args, QTextStream& out, QTextStream& err) const {
    Arguments given;
    if (const int code = parse(*this, args, given, out, err); code >= 0)
        return code;
    return body(given, out, err);
}

const std::vector<const Command*>& commands() {
    static const std::vector<const Command*> all{
        &dumpCommand(),   &checkCommand(),  &imageCommand(),  &keyimageCommand(), &programCommand(), &roundCommand(),
        &verifyCommand(), &decodeCommand(), &demoCommand(),   &backupCommand(),   &backupsCommand(), &restoreCommand(),
        &logCommand(),    &exportCommand(), &importCommand(), &reportCommand()};
    return all;
}

QString usageText(const Command& command) {
    return QCoreApplication::translate("tool::Command", command.usage);
}

QString descriptionText(const Command& command) {
    return QCoreApplication::translate("tool::Command", command.description);
}

QString wrapped(const QString& text, int indent) {
    constexpr qsizetype Width = 79;
    const QString margin(indent, u' ');
    QString all, line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && margin.size() + line.size() + 1 + word.size() > Width) {
            all += margin + line + u'\n';
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    return line.isEmpty() ? all : all + margin + line + u'\n';
}

QCommandLineOption helpOption() {
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

QCommandLineOption langOption() {
    return QCommandLineOption(QStringLiteral("lang"), QString(), QStringLiteral("taal"));
}

void addOptions(QCommandLineParser& parser, const std::vector<Option>& options) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(helpOption());
    parser.addOption(langOption());
    for (const Option& o : options)
        parser.addOption(o.takesValue ? QCommandLineOption(QLatin1String(o.name), QString(), QStringLiteral("waarde"))
                                      : QCommandLineOption(QLatin1String(o.name)));
}

bool parseToolLine(QCommandLineParser& parser, const QStringList& args) {
    addOptions(parser, {});
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    return parser.parse(QStringList{QStringLiteral("torvane-tool")} + args);
}

QString parseError(const QCommandLineParser& parser, const QStringList& args, const std::vector<Option>& options) {
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return Text::tr("onbekende optie '%1' (zie --help)").arg(typed(args, unknown.first()));
    // The parser refuses two more things: a value for an option that takes none ("--fields=ja"),
    // and an option that takes one as the last argument.
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--"))
            break;
        if (const QString name = optionName(arg); arg.contains(u'=') && !takesValue(name, options))
            return Text::tr("optie --%1 neemt geen waarde").arg(name);
    }
    return Text::tr("optie %1 verwacht een waarde").arg(args.isEmpty() ? QString() : args.last());
}

int usageError(const Command& command, const QString& message, QTextStream& err) {
    err << "torvane-tool " << command.name << ": " << message << '\n';
    return 2;
}

QString realDataDir(const QString& typed) {
    // canonicalFilePath resolves symbolic links and '..', and is empty for a path that doesn't
    // exist; then the absolute path is used instead.
    const QString real = QFileInfo(typed).canonicalFilePath();
    return (real.isEmpty() ? QDir(typed).absolutePath() : real) + u'/';
}

std::unique_ptr<store::InstanceLock> lockForWriting(const Command& command, const QString& dataDir, QTextStream& err) {
    const QString folder = store::lockFolderOfDataDir(dataDir);
    auto lock = std::make_unique<store::InstanceLock>(folder);
    if (const store::Status s = lock->lock(); !s) {
        err << "torvane-tool " << command.name << ": " << s.message()
            << (lock->heldElsewhere() ? Text::tr(" Sluit Torvane en probeer het opnieuw") : QString())
            << Text::tr("; er is niets geschreven.\n");
        return nullptr;
    }
    QStringList finished;
    const store::Status recovered = store::recoverFolder(dataDir, &finished);
    for (const QString& line : finished)
        err << "torvane-tool " << command.name << ": " << line << '\n';
    if (!recovered) {
        err << "torvane-tool " << command.name << ": " << recovered.message() << '\n';
        return nullptr;
    }
    return lock;
}

} // namespace tool
