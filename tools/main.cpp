#include "Command.h"
#include "language/Language.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>
#ifdef Q_OS_WIN
#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace tool {

namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(tool::main)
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

// What the manual page says, section by section, but for "see also".
void printHelp(QTextStream& out) {
    out << Text::tr("torvane-tool - hulpmiddel bij de gegevens van Torvane, zonder vensters") << "\n\n"
        << Text::tr("Gebruik: torvane-tool <opdracht> [argumenten]") << '\n'
        << Text::tr("         torvane-tool [opdracht] --help") << "\n\n"
        << wrapped(Text::tr("torvane-tool leest en schrijft de gegevens van een locatie van Torvane zonder vensters. "
                            "DATAMAP is de map van een locatie, met autonoom.bst, asleutel.bst en autonoom.hex. "
                            "Uitvoer voor programma's (CSV, dump, report --csv en keyimage) heeft een vaste vorm."),
                   0)
        << '\n'
        << Text::tr("Opdrachten:") << '\n';
    for (const Command* c : commands())
        out << "  " << c->name << ' ' << usageText(*c) << '\n' << wrapped(descriptionText(*c), 6);
    out << '\n'
        << Text::tr("Opties:") << '\n'
        << "  -h, --help\n"
        << wrapped(Text::tr("toont de hulp; na een opdracht de hulp bij die opdracht"), 6) << "  --lang en\n"
        << wrapped(Text::tr("meldingen en hulp in het Engels (zonder deze optie Nederlands); mag overal op de regel "
                            "staan; CSV, dump, report --csv en keyimage blijven ongewijzigd"),
                   6)
        << '\n'
        << wrapped(Text::tr("Afsluitcode: 0 gelukt, 1 mislukt of gevonden (zie de opdracht), 2 een fout in het "
                            "gebruik."),
                   0);
}

// Dutch unless --lang en, wherever it stands; chosen before any text is made. False for a
// language that does not exist.
bool chooseLanguage(const QStringList& args) {
    const QString lang = language::optionValue(QStringList{QString()} + args, QStringLiteral("lang"));
    language::install(lang.isEmpty() ? QString::fromLatin1(language::Dutch) : lang);
    return lang.isEmpty() || language::isKnown(lang);
}

// The tool's options, then the command, which reads the rest of the line itself.
int run(const QStringList& args, QTextStream& out, QTextStream& err) {
    QCommandLineParser line;
    const bool parsed = parseToolLine(line, args);
    QStringList words = line.positionalArguments();
    if (line.isSet(helpOption()) || (parsed && words.isEmpty())) {
        printHelp(out);
        return line.isSet(helpOption()) ? 0 : 2;
    }
    if (!parsed) {
        err << "torvane-tool: " << parseError(line, args, {}) << '\n';
        return 2;
    }
    const QString name = words.takeFirst();
    for (const Command* c : commands())
        if (name == QLatin1String(c->name))
            return c->run(words, out, err);
    err << Text::tr("torvane-tool: onbekende opdracht '%1' (zie torvane-tool --help)").arg(name) << '\n';
    return 2;
}

} // namespace
} // namespace tool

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
    if (tool::needsGui(given) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef Q_OS_WIN
        tool::chooseFontFolder();
#endif
    }
    const std::unique_ptr<QCoreApplication> app = tool::needsGui(given)
                                                      ? std::make_unique<QGuiApplication>(argc, argv)
                                                      : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app->arguments().mid(1);
    if (!tool::chooseLanguage(args)) {
        err << tool::Text::tr("torvane-tool: --lang kent alleen nl en en.\n");
        return 2;
    }
    return tool::run(args, out, err);
}
