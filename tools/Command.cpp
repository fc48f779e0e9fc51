#include "Command.h"
#include "store/SafeFile.h"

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

std::unique_ptr<store::InstanceLock> lockForWriting(const Command& command, const QString& dataDir, QTextStream& err) {
    const QString folder = store::lockFolderOfDataDir(dataDir);
    auto lock = std::make_unique<store::InstanceLock>(folder);
    if (const store::Status s = lock->lock(); !s) {
        err << "torvane-tool " << command.name << ": " << s.message().section(u'\n', 0, 0)
            << "\nSluit Torvane en probeer het opnieuw; er is niets geschreven.\n";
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
