/*
 * Decodes one image file named on the command line and prints its description line by line. The
 * image functions do the decoding and the wording, while runDecode sorts the arguments and turns
 * the outcome into an exit code.
 */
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
    QStringList files = args;
    // The option may stand before or after the file name. Once it is taken out, exactly one
    // argument must remain, and one that starts with '-' is refused as a usage error.
    const bool asMemory = files.removeAll(QStringLiteral("--memory")) > 0;
    if (files.size() != 1 || files.first().startsWith(u'-'))
        return usageError(cmd, Text::tr("verwacht precies één bestand (zie --help)"), err);
    image::DecodedImage image;
    if (const store::Status s = image::decodeImageFile(files.first(), image, asMemory); !s) {
        err << "torvane-tool " << cmd.name << ": " << s.message() << '\n';
        return 1;
    }
    for (const QString& line : image::describeImage(image))
        out << line << '\n';
    // Problems in a decoded image come after its full description and only change the exit code.
    return image.problems.isEmpty() ? 0 : 1;
}

} // namespace

const Command& decodeCommand() {
    static const Command c{"decode", "BESTAND [--memory]",
                           "ontleedt een programmeerbeeld: de 512 bytes van een Programmeersleutel (binair, de 16 "
                           "regels van 'keyimage' of de hexdump van OWFS: 1024 hexadecimale cijfers) of een "
                           "autonoom.hex; --memory leest het bestand altijd als sleutelinhoud; afsluitcode 1 bij een "
                           "fout (CRC-8, een tekenpaar zonder bytewaarde, een tweede lijst die na de sleutels begint)",
                           runDecode};
    return c;
}
