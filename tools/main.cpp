/*
 * Picks the command named by the first argument and returns its exit code. The raw arguments are
 * looked at before Qt starts, because they decide which application object is made; the command
 * then gets the list that Qt leaves.
 */
#include "Command.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Serves both the help and the lookup in main: a command added here is listed and can be run, in
// this order.
std::vector<const Command*> commands() {
    return {&dumpCommand(),   &checkCommand(),  &imageCommand(),  &keyimageCommand(), &programCommand(), &roundCommand(), &verifyCommand(),
            &decodeCommand(), &demoCommand(),   &backupCommand(), &backupsCommand(),  &restoreCommand(),
            &logCommand(),    &exportCommand(), &importCommand(), &reportCommand()};
}

void printHelp(QTextStream& out) {
    out << "torvane-tool: hulpmiddel bij de gegevens van Torvane\n\n"
        << "Gebruik: torvane-tool <opdracht> [argumenten]\n\n";
    for (const Command* c : commands())
        out << "  " << c->name << ' ' << c->usage << "\n      " << c->summary << '\n';
    out << "\n'torvane-tool <opdracht> --help' toont de hulp bij een opdracht.\n";
}

} // namespace

int main(int argc, char** argv) {
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // A PDF needs fonts, not a screen: without a platform named, the offscreen one.
    if (needsGui(given) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must follow the qputenv above, since QGuiApplication reads the platform when it is
    // constructed.
    const std::unique_ptr<QCoreApplication> app = needsGui(given) ? std::make_unique<QGuiApplication>(argc, argv)
                                                                  : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h")) {
        printHelp(out);
        // The help is the same, but a call without arguments counts as wrong usage.
        return args.isEmpty() ? 2 : 0;
    }
    // Taken off the list, so a command's run sees its own arguments from index 0.
    const QString name = args.takeFirst();
    for (const Command* c : commands())
        if (name == QLatin1String(c->name))
            return c->run(args, out, err);
    err << "torvane-tool: onbekende opdracht '" << name << "' (zie torvane-tool --help)\n";
    return 2;
}
