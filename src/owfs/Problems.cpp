/*
 * Turns a failed start or a lost connection of OWFS into a Dutch message that says what the user
 * can do. For a failed start the device arguments are sorted into server, USB or device path, in
 * that order. For the last two kinds the system is then examined (device nodes, access rights,
 * sysfs) to pick the likely cause. Nothing here opens an adapter or calls OWFS, so the cause is
 * inferred from what the system shows after the failure. Places supplies the sysfs and device
 * roots for the USB search and, optionally, the access check.
 */
#include "owfs/Problems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <unistd.h>

namespace {
// Gives the free functions a tr() with the context owfs::Problems. Examples is marked with that
// same context; if the two differed, Text::tr(Examples) would not find its translation.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(owfs::Problems)
};
} // namespace

namespace owfs {

namespace {

// The USB adapter DS9490R (its bridge, the DS2490).
const QString UsbVendor = QStringLiteral("04fa");
const QString UsbProduct = QStringLiteral("2490");

const char* const Examples =
    QT_TRANSLATE_NOOP("owfs::Problems", "-u voor een USB-adapter, /dev/ttyUSB0 voor een DS2480B, --passive=/dev/ttyS0 "
                                        "voor een passieve adapter, -s localhost:4304 voor een owserver");

// Without USER in the environment the literal $USER goes into the message, so the usermod command
// shown still works when pasted into a shell, which fills it in.
QString userName() {
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QStringLiteral("$USER") : user;
}

bool mayReadWrite(const Places& places, const QString& path) {
    if (places.mayReadWrite)
        return places.mayReadWrite(path);
    // access() judges by the groups this process runs with. A group the user joined after logging
    // in does not count yet, which is why noRights also tells them to log out and in again.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
}

// The value of an option given as "-x VALUE", "-xVALUE" or "--long=VALUE"/"--long VALUE".
QString optionValue(const QStringList& words, QChar shortName, const QString& longName, bool* present) {
    // The first match wins. The flag is only ever set to true here, so the caller must start it at
    // false.
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        const QString next = i + 1 < words.size() ? words[i + 1] : QString();
        if (w == u'-' + QString(shortName) || w == QStringLiteral("--") + longName) {
            *present = true;
            // A next word with a dash is another option, not a value: "-s -u" reports -s as
            // present with an empty value.
            return next.startsWith(u'-') ? QString() : next;
        }
        if (w.startsWith(QStringLiteral("--") + longName + u'=')) {
            *present = true;
            // The 3 covers the two dashes and the equals sign: "--server=localhost:4304" is cut at
            // 6 + 3 = 9, which leaves localhost:4304.
            return w.mid(longName.size() + 3);
        }
        if (w.size() > 2 && w.startsWith(u'-' + QString(shortName)) && !w.startsWith(QStringLiteral("--"))) {
            *present = true;
            return w.mid(2);
        }
    }
    return QString();
}

// The serial or I²C device the arguments name: a bare path or the value of a device option.
QString devicePath(const QStringList& words) {
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w.startsWith(u'/'))
            return w;
        // In "--passive=/dev/ttyS0" the equals sign is at 9 and the path starts at 10. Long
        // options whose value does not begin with a slash are passed over.
        const int eq = int(w.indexOf(u'='));
        if (w.startsWith(QStringLiteral("--")) && eq > 0 && w.mid(eq + 1).startsWith(u'/'))
            return w.mid(eq + 1);
        if (w == QStringLiteral("-d") && i + 1 < words.size())
            return words[i + 1];
    }
    return QString();
}

QString noRights(const QString& what, const QString& path) {
    QString group = QFileInfo(path).group();
    // Advising membership of root would give far more than access to one device, so dialout is
    // named instead, also when the group has no name.
    if (group.isEmpty() || group == QStringLiteral("root"))
        group = QStringLiteral("dialout");
    return Text::tr("Geen rechten op %1 (%2). Maak gebruiker \"%3\" lid van de groep \"%4\", bijvoorbeeld met "
                    "\"sudo usermod -aG %4 %3\", en meld u daarna af en opnieuw aan.")
        .arg(what, path, userName(), group);
}

QString serverProblem(const QString& address) {
    return Text::tr("Geen owserver bereikbaar op %1. Start de owserver (\"sudo systemctl start owserver\") of "
                    "controleer het adres en de poort in \"I/O poort instellen\".")
        .arg(address.isEmpty() ? QStringLiteral("localhost:4304") : address);
}

QString deviceProblem(const QString& path, const Places& places) {
    // Existence is tested before rights, since access() fails on a missing path too and would
    // wrongly lead to advice about groups.
    if (!QFileInfo::exists(path))
        return Text::tr("Het apparaat %1 bestaat niet. Sluit de adapter aan, of kies in \"I/O poort instellen\" "
                        "het apparaat waarop hij zit.")
            .arg(path);
    if (!mayReadWrite(places, path))
        return noRights(Text::tr("de adapter"), path);
    return Text::tr("De adapter op %1 antwoordt niet of is bezet. Controleer de kabel en de soort adapter in de "
                    "argumenten (--passive= voor een passieve adapter), en of geen ander programma, zoals een "
                    "owserver, het apparaat gebruikt.")
        .arg(path);
}

// The device node of every DS2490 on the USB buses.
QStringList usbAdapters(const Places& places) {
    QStringList nodes;
    const QDir devices(places.sys + QStringLiteral("/bus/usb/devices"));
    for (const QString& name : devices.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = devices.filePath(name) + u'/';
        // A file that cannot be opened gives an empty string, so entries without an idVendor, such
        // as USB interfaces, drop out in the comparison below.
        auto field = [&](const char* file) {
            QFile f(dir + QLatin1String(file));
            return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
        };
        if (field("idVendor") != UsbVendor || field("idProduct") != UsbProduct)
            continue;
        // The numbers are padded to three digits, as the device nodes are named: bus 1, device 7
        // becomes 001/007.
        nodes << QStringLiteral("%1/bus/usb/%2/%3")
                     .arg(places.dev)
                     .arg(field("busnum").toInt(), 3, 10, QChar(u'0'))
                     .arg(field("devnum").toInt(), 3, 10, QChar(u'0'));
    }
    return nodes;
}

QString usbProblem(const Places& places) {
    const QStringList nodes = usbAdapters(places);
    if (nodes.isEmpty())
        return QStringLiteral(
            "Geen USB-1-Wire-adapter (DS9490R) gevonden. Steek de adapter in en probeer het opnieuw.");
    // The first adapter without access decides the message. The text about an adapter in use is
    // reached only when every node found can be read and written.
    for (const QString& node : nodes) {
        if (!mayReadWrite(places, node))
            return QStringLiteral(
                       "Geen rechten op de USB-adapter (%1). Geef de groep plugdev toegang met een udev-regel: zet "
                       "in /etc/udev/rules.d/60-torvane-owfs.rules de regel SUBSYSTEM==\"usb\", "
                       "ATTRS{idVendor}==\"04fa\", ATTRS{idProduct}==\"2490\", GROUP=\"plugdev\", MODE=\"0660\", "
                       "voer \"sudo udevadm control --reload\" uit, steek de adapter opnieuw in en maak gebruiker "
                       "\"%2\" lid van plugdev (\"sudo usermod -aG plugdev %2\"; daarna af- en aanmelden).")
                .arg(node, userName());
    }
    return Text::tr("De USB-adapter is bezet: een owserver of de kernelmodule ds2490 gebruikt hem. Stop die "
                    "owserver (\"sudo systemctl stop owserver\") of gebruik hem met -s localhost:4304, of haal "
                    "de module weg (\"sudo modprobe -r ds2490\").");
}

} // namespace

QString initProblem(const QString& arguments, const Places& places) {
    const QStringList words = QProcess::splitCommand(arguments);
    if (words.isEmpty())
        return noArguments();
    bool server = false;
    const QString address = optionValue(words, u's', QStringLiteral("server"), &server);
    // The flag decides, not the address: a bare "-s" has an empty address but is still a server,
    // and serverProblem then names localhost:4304.
    if (server)
        return serverProblem(address);
    bool usb = false;
    // Only the presence of the option matters here; its value is dropped, and usbProblem looks at
    // all matching adapters.
    optionValue(words, u'u', QStringLiteral("usb"), &usb);
    if (usb)
        return usbProblem(places);
    const QString path = devicePath(words);
    if (!path.isEmpty())
        return deviceProblem(path, places);
    return Text::tr("OWFS kan met \"%1\" geen adapter openen. Controleer de argumenten in \"I/O poort "
                    "instellen\": %2.")
        .arg(arguments, Text::tr(Examples));
}

QString lostProblem(const QString& arguments) {
    return Text::tr("De OWFS-adapter (%1) antwoordt niet meer. Controleer of hij aangesloten is en, bij een "
                    "owserver, of die nog draait.")
        .arg(arguments);
}

QString missingPlugin() {
    return Text::tr("De OWFS-ondersteuning is niet geïnstalleerd. Installeer het pakket torvane-owfs "
                    "(\"sudo apt install ./torvane-owfs_*.deb\") of kies \"Probe (seriële poort)\".");
}

QString noArguments() {
    return Text::tr("Voor de OWFS-adapter zijn geen argumenten ingesteld. Vul ze in bij \"I/O poort "
                    "instellen\": %1.")
        .arg(Text::tr(Examples));
}

QString engineInUse() {
    return Text::tr("OWFS is al in gebruik in dit programma. Sluit het andere venster dat de adapter gebruikt.");
}

} // namespace owfs
