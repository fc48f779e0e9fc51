#include "Command.h"

bool wantsHelp(const Command& command, const QStringList& args, QTextStream& out) {
    if (!args.contains(QStringLiteral("--help")) && !args.contains(QStringLiteral("-h")))
        return false;
    out << "Gebruik: torvane-tool " << command.name << ' ' << command.usage << '\n' << command.summary << '\n';
    return true;
}

int usageError(const Command& command, const QString& message, QTextStream& err) {
    err << "torvane-tool " << command.name << ": " << message << '\n';
    return 2;
}
