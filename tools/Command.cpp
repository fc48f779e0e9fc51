/*
 * Gives the subcommands their shared steps: help, usage errors, reading the data folder from the
 * arguments, and locking it before a write. takeDataDir comes first and yields a resolved path
 * ending in '/', which lockForWriting then uses to find the lock folder.
 */
#include "Command.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

bool takeDataDir(const Command& cmd, const QStringList& args, QTextStream& out, QTextStream& err, QString* dir,
                 int* code, QStringList* more, int moreCount) {
    if (wantsHelp(cmd, args, out)) {
        *code = 0;
        return false;
    }
    // Empty arguments and those starting with '-' are filtered out, so the second size test below
    // rejects them: with moreCount 1, [D, N] passes, but [D, N, --x] gives 2 against 3 and exit
    // code 2.
    const QStringList positional = args.filter(QRegularExpression(QStringLiteral("^[^-]")));
    if (positional.size() != 1 + moreCount || positional.size() != args.size()) {
        *code = usageError(cmd,
                           moreCount == 0 ? QStringLiteral("verwacht precies één map (zie --help)")
                                          : QStringLiteral("verwacht %1 (zie --help)").arg(QLatin1String(cmd.usage)),
                           err);
        return false;
    }
    if (!QFileInfo(positional.first()).isDir()) {
        *code = usageError(cmd, QStringLiteral("map '%1' bestaat niet").arg(positional.first()), err);
        return false;
    }
    *dir = realDataDir(positional.first());
    if (more)
        *more = positional.mid(1);
    return true;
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
            << (lock->heldElsewhere() ? " Sluit Torvane en probeer het opnieuw" : "") << "; er is niets geschreven.\n";
        return nullptr;
    }
    QStringList finished;
    // Recovery runs under the lock, before the caller writes; if it fails, the caller gets nullptr
    // and must stop, as when the lock is refused.
    const store::Status recovered = store::recoverFolder(dataDir, &finished);
    for (const QString& line : finished)
        err << "torvane-tool " << command.name << ": " << line << '\n';
    if (!recovered) {
        err << "torvane-tool " << command.name << ": " << recovered.message() << '\n';
        return nullptr;
    }
    return lock;
}
