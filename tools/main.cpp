#include "Command.h"
#include "language/Language.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>
#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(torvane_tool)
};

#ifdef Q_OS_WIN
// The offscreen platform draws only with the fonts of one folder: those beside the program (the
// ones Linux uses, so that a PDF's text comes out the same), else the system's.
void chooseFontFolder() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        return;
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const QString beside = QFileInfo(QString::fromWCharArray(path, int(n))).absolutePath() + QStringLiteral("/fonts");
    const QString folder =
        QFileInfo(beside).isDir() ? beside : qEnvironmentVariable("WINDIR") + QStringLiteral("/Fonts");
    qputenv("QT_QPA_FONTDIR", QDir::toNativeSeparators(folder).toLocal8Bit());
}
#endif

std::vector<const Command*> commands() {
    return {&dumpCommand(),    &checkCommand(),  &imageCommand(),   &keyimageCommand(),
            &programCommand(), &roundCommand(),  &verifyCommand(),  &decodeCommand(),
            &demoCommand(),    &backupCommand(), &backupsCommand(), &restoreCommand(),
            &logCommand(),     &exportCommand(), &importCommand(),  &reportCommand()};
}

void printHelp(QTextStream& out) {
    out << Text::tr("torvane-tool: hulpmiddel bij de gegevens van Torvane\n\n")
        << Text::tr("Gebruik: torvane-tool <opdracht> [argumenten]\n\n");
    for (const Command* c : commands())
        out << "  " << c->name << ' ' << usageText(*c) << "\n      " << summaryText(*c) << '\n';
    out << Text::tr("\n'torvane-tool <opdracht> --help' toont de hulp bij een opdracht.\n");
}

// Dutch unless --lang en, wherever it stands; the option is taken out before the command sees
// its arguments. False for a language that does not exist.
bool chooseLanguage(QStringList& args) {
    const QString lang = language::optionValue(QStringList{QString()} + args, QStringLiteral("lang"));
    for (int i = 0; i < args.size();) {
        if (args[i] == QStringLiteral("--lang") && i + 1 < args.size())
            args.remove(i, 2);
        else if (args[i].startsWith(QStringLiteral("--lang=")))
            args.removeAt(i);
        else
            ++i;
    }
    language::install(lang.isEmpty() ? QString::fromLatin1(language::Dutch) : lang);
    return lang.isEmpty() || language::isKnown(lang);
}

} // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    // Output as on Linux, byte for byte: UTF-8 with LF line ends, whatever reads it.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    // A PDF needs fonts, not a screen: without a platform named, the offscreen one.
    if (needsGui(given) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_WIN
        chooseFontFolder();
#endif
    }
    const std::unique_ptr<QCoreApplication> app = needsGui(given) ? std::make_unique<QGuiApplication>(argc, argv)
                                                                  : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app->arguments().mid(1);
    if (!chooseLanguage(args)) {
        err << Text::tr("torvane-tool: --lang kent alleen nl en en.\n");
        return 2;
    }
    if (args.isEmpty() || args.first() == QStringLiteral("--help") || args.first() == QStringLiteral("-h")) {
        printHelp(out);
        return args.isEmpty() ? 2 : 0;
    }
    const QString name = args.takeFirst();
    for (const Command* c : commands())
        if (name == QLatin1String(c->name))
            return c->run(args, out, err);
    err << Text::tr("torvane-tool: onbekende opdracht '") << name << Text::tr("' (zie torvane-tool --help)\n");
    return 2;
}
