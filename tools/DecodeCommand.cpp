#include "Command.h"
#include "image/ImageDecode.h"

#include <QCoreApplication>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(DecodeCommand)
};
} // namespace

namespace {

int runDecode(const QStringList& args, QTextStream& out, QTextStream& err) {
    const Command& cmd = decodeCommand();
    if (wantsHelp(cmd, args, out))
        return 0;
    if (args.size() != 1 || args.first().startsWith(u'-'))
        return usageError(cmd, Text::tr("verwacht precies één bestand (zie --help)"), err);
    image::DecodedImage image;
    if (const store::Status s = image::decodeImageFile(args.first(), image); !s) {
        err << "torvane-tool " << cmd.name << ": " << s.message() << '\n';
        return 1;
    }
    for (const QString& line : image::describeImage(image))
        out << line << '\n';
    return image.problems.isEmpty() ? 0 : 1;
}

} // namespace

const Command& decodeCommand() {
    static const Command c{
        "decode", QT_TRANSLATE_NOOP("Command", "BESTAND"),
        QT_TRANSLATE_NOOP("Command",
                          "ontleedt een programmeerbeeld: de 512 bytes van een Programmeersleutel (binair, of de 16 "
                          "regels van 'keyimage') of een autonoom.hex; afsluitcode 1 bij een fout (CRC-8, een "
                          "tekenpaar zonder bytewaarde, een tweede lijst die na de sleutels begint)"),
        runDecode};
    return c;
}
