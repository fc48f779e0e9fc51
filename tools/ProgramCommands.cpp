#include "Command.h"
#include "programming/ImageBuilder.h"
#include "store/Records.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// The arguments of the programming commands: DATADIR, then N where asked, and options
// anywhere among them.
struct Arguments {
    QString dataDir;
    int reader = 0;
    QString port;
    int timeout = 30;
};

bool isWholeNumber(const QString& text, int min, int* value) {
    bool ok = !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
    const int v = ok ? text.toInt(&ok) : 0;
    if (!ok || v < min)
        return false;
    *value = v;
    return true;
}

// Takes the option at args[i] (and its value); false with `why` set when it is not one of `options`.
bool takeOption(const QStringList& args, qsizetype& i, const QStringList& options, Arguments& a, QString& why) {
    QString name = args[i], value;
    const qsizetype eq = name.indexOf(u'=');
    if (eq > 0) {
        value = name.mid(eq + 1);
        name = name.left(eq);
    } else if (i + 1 < args.size()) {
        value = args[++i];
    }
    if (!options.contains(name)) {
        why = QStringLiteral("onbekende optie '%1'").arg(name);
        return false;
    }
    if (value.isEmpty()) {
        why = QStringLiteral("optie %1 verwacht een waarde").arg(name);
        return false;
    }
    if (name == QStringLiteral("--port")) {
        a.port = value;
        return true;
    }
    if (!isWholeNumber(value, 1, &a.timeout)) {
        why = QStringLiteral("--timeout verwacht een geheel aantal seconden vanaf 1, niet '%1'").arg(value);
        return false;
    }
    return true;
}

// Shows the help when asked, else parses args into `a`; returns -1 when the command goes on,
// else its exit code.
int parse(const Command& cmd, const QStringList& args, bool withReader, const QStringList& options, Arguments& a,
          QTextStream& out, QTextStream& err) {
    if (wantsHelp(cmd, args, out))
        return 0;
    QStringList positional;
    QString why;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QStringLiteral("--")))
            positional << args[i];
        else if (!takeOption(args, i, options, a, why))
            return usageError(cmd, why, err);
    }
    const qsizetype wanted = withReader ? 2 : 1;
    if (positional.size() != wanted)
        return usageError(cmd, QStringLiteral("verwacht %1 (zie --help)").arg(QLatin1String(cmd.usage)), err);
    if (!QFileInfo(positional[0]).isDir())
        return usageError(cmd, QStringLiteral("map '%1' bestaat niet").arg(positional[0]), err);
    a.dataDir = QDir(positional[0]).absolutePath() + u'/';
    if (withReader && !isWholeNumber(positional[1], 1, &a.reader))
        return usageError(cmd, QStringLiteral("lezernummer '%1' is geen geheel getal vanaf 1").arg(positional[1]), err);
    if (options.contains(QStringLiteral("--port")) && a.port.isEmpty())
        return usageError(cmd, QStringLiteral("--port APPARAAT ontbreekt"), err);
    return -1;
}

// "torvane-tool <name>: <message>" on err, and exit code 1.
int refused(const Command& cmd, const QString& message, QTextStream& err) {
    err << "torvane-tool " << cmd.name << ": " << message << '\n';
    return 1;
}

int runImage(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = imageCommand();
    Arguments a;
    if (const int code = parse(cmd, args, true, {}, a, out, err); code >= 0)
        return code;
    const programming::ImageBuild build = programming::buildImage(a.dataDir, a.reader);
    if (!build.status)
        return refused(cmd, build.status.message(), err);
    if (build.keysCut())
        err << "torvane-tool " << cmd.name << ": waarschuwing: " << build.cutWarning() << '\n';
    out << "lezer: " << build.readerNumber << '\n'
        << "lezerkode: " << build.readerCode.trimmed() << '\n'
        << "eerste lijst: " << build.firstList << '\n'
        << "tweede lijst: " << build.secondList << '\n'
        << "SecondListStart: " << build.secondListStart << '\n';
    return 0;
}

int runKeyImage(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = keyimageCommand();
    Arguments a;
    if (const int code = parse(cmd, args, false, {}, a, out, err); code >= 0)
        return code;
    QByteArray bytes;
    if (const store::Status s = programming::loadKeyImage(a.dataDir, bytes); !s)
        return refused(cmd, s.message(), err);
    for (int page = 0; page < 16; ++page)
        out << bytes.mid(page * 32, 32).toHex().toUpper() << '\n';
    return 0;
}

} // namespace

const Command& imageCommand() {
    static const Command c{"image", "DATAMAP N",
                           "maakt het programmeerbeeld van lezer N (autonoom.hex en het aantal sleutels), zoals een "
                           "klik in kolom 1 van het hoofdscherm",
                           runImage};
    return c;
}

const Command& keyimageCommand() {
    static const Command c{"keyimage", "DATAMAP",
                           "toont de 512 bytes die een Programmeersleutel uit autonoom.hex krijgt (16 pagina's, de "
                           "laatste byte de CRC-8)",
                           runKeyImage};
    return c;
}
