#include "Command.h"
#include "image/ImageDecode.h"

#include <QCoreApplication>

namespace tool {

namespace {

int runDecode(const Arguments& given, QTextStream& out, QTextStream& err) {
    const Command& cmd = decodeCommand();
    image::DecodedImage image;
    if (const store::Status s = image::decodeImageFile(given.positional.first(), image, given.isSet("memory")); !s) {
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
        "decode",
        QT_TRANSLATE_NOOP("tool::Command", "BESTAND [--memory]"),
        QT_TRANSLATE_NOOP("tool::Command",
                          "ontleedt een programmeerbeeld: de 512 bytes van een Programmeersleutel (binair, de 16 "
                          "regels van 'keyimage' of de hexdump van OWFS: 1024 hexadecimale cijfers) of een "
                          "autonoom.hex; --memory leest het bestand altijd als sleutelinhoud; afsluitcode 1 bij een "
                          "fout (CRC-8, een tekenpaar zonder bytewaarde, een tweede lijst die na de sleutels begint)"),
        First::File,
        1,
        {{"memory"}},
        runDecode};
    return c;
}

} // namespace tool
