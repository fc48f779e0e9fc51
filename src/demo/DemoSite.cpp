/*
 * Builds a small ready-made site on disk and later recognises the application folder that holds
 * it. The helpers compose each data file in memory from record bytes, and access lists refer to
 * readers by their record number. createDemoSite writes the data files, then the marker, and
 * touches the settings only once those writes have succeeded. isDemoFolder compares the marker
 * with the same text that was written.
 */
#include "demo/DemoSite.h"

#include "demo/VirtualKeys.h"
#include "settings/Settings.h"
#include "store/AccessBits.h"
#include "store/DataFiles.h"
#include "store/RecordFile.h"
#include "store/Records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// Gives the free functions below a tr() with the translation context demo::DemoSite, as they
// belong to no QObject class.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(demo::DemoSite)
};
} // namespace

namespace demo {
namespace {

using store::Status;

store::AutonoomRecord reader(const QString& name, const QString& code, quint8 werking, qint16 relais) {
    store::AutonoomRecord r = store::defaultReader(QDate::currentDate());
    r.setLezerNaam(name);
    r.setLezerKode(code);
    r.setWerking(werking);
    r.setRelaisTijd(relais);
    r.setGewijzigd(QStringLiteral(" "));
    return r;
}

// Reader numbers count from 1 and bit positions from 0, so {1, 2} reaches BitFind as 0 and 1. An
// empty list leaves the set all zero bytes.
QByteArray accessSet(const QList<int>& readerNumbers) {
    QByteArray set(store::SleutelRecord::AccessSetLength, '\0');
    for (const int n : readerNumbers) {
        int mode = 1;
        store::BitFind(set, n - 1, mode);
    }
    return set;
}

store::SleutelRecord holder(const QString& name, const QString& street, const QString& town, const QString& code,
                            bool valid, const QList<int>& first, const QList<int>& second) {
    store::SleutelRecord h;
    h.setGeldig(valid ? QStringLiteral("1") : QStringLiteral("0"));
    h.setNaam(name);
    h.setAdres(street);
    h.setWoonplaats(town);
    h.setTelefoon(QStringLiteral("030-1234567"));
    h.setMobiel(QString());
    h.setMatrixTekst(QString());
    h.setSleutelCode(code);
    h.setToegang1(accessSet(first));
    h.setToegang2(accessSet(second));
    return h;
}

// The order fixes the numbers that holders() uses: Voordeur is 1, Magazijn 2, Serverruimte 3.
// Reordering them would give the key holders access to other readers.
QByteArray readers() {
    return reader(QStringLiteral("Voordeur"), QStringLiteral("0A0001"), 18, 5).bytes() +
           reader(QStringLiteral("Magazijn"), QStringLiteral("0A0002"), 26, 10).bytes() +
           reader(QStringLiteral("Serverruimte"), QStringLiteral("0A0003"), 14, 1).bytes();
}

// Reader 1 gets Anna and Bram in its first list and Eva in its second, which also takes holders
// who are not valid. Reader 2 gets Bram, reader 3 nobody. Carla has a key code but no access, Dirk
// has neither. standardKeys() must hold at least two keys.
QByteArray holders() {
    const QList<VirtualKey>& keys = standardKeys();
    const QString utrecht = QStringLiteral("Utrecht");
    return holder(QStringLiteral("Anna de Vries"), QStringLiteral("Kerkstraat 1"), utrecht, keyCode(keys[0].serial),
                  true, {1}, {})
               .bytes() +
           holder(QStringLiteral("Bram Jansen"), QStringLiteral("Molenweg 12"), utrecht, keyCode(keys[1].serial), true,
                  {1, 2}, {})
               .bytes() +
           holder(QStringLiteral("Carla Bakker"), QStringLiteral("Dorpsplein 3"), QStringLiteral("Zeist"),
                  QStringLiteral("C0FFEE0001"), true, {}, {})
               .bytes() +
           holder(QStringLiteral("Dirk Visser"), QStringLiteral("Stationsweg 8"), QStringLiteral("Houten"), QString(),
                  true, {}, {})
               .bytes() +
           holder(QStringLiteral("Eva Smit"), QStringLiteral("Laan 44"), utrecht, QStringLiteral("5A5A5A5A5A"), false,
                  {}, {1})
               .bytes();
}

QByteArray site() {
    store::LocatieRecord l;
    l.setLocatie(QStringLiteral("Demo kantoor"));
    l.setContactpersoon(QStringLiteral("Anna de Vries"));
    l.setAdres(QStringLiteral("Kerkstraat 1"));
    l.setPlaats(QStringLiteral("Utrecht"));
    l.setTelefoonnr(QStringLiteral("030-1234567"));
    // Must match the folder the data files go into and the SubDir setting, so all three take
    // DemoFolder.
    l.setMap(DemoFolder);
    return l.bytes();
}

// Windows and columns wide enough for the demo's names, in twips.
void demoLayout(QSettings& store) {
    const auto widths = [&](const settings::Number& grid, const QList<int>& twips) {
        for (int c = 0; c < twips.size(); ++c)
            settings::setNumber(store, grid, twips[c], c);
    };
    settings::setSize(store, settings::MainWindow, {11400, 4200});
    widths(settings::ReaderGridColumn, {500, 450, 1900, 1500, 1100, 1500});
    settings::setSize(store, settings::MatrixWindow, {10500, 4200});
    widths(settings::MatrixGridColumn, {450, 1700, 1600, 1100, 300, 1300});
    // Tall enough to show the key code below the buttons.
    settings::setSize(store, settings::KeyHolderWindow, {6000, 4200});
}

// isDemoFolder compares these bytes exactly, newline included, so changing them makes folders
// marked earlier unrecognised. The line appended on writing is not compared.
const QByteArray MarkerText = "Deze programmamap is een demo van Torvane, gemaakt door torvane-tool demo.\n";

QString markerPath(const QString& appDir) {
    return QDir(appDir).filePath(DemoMarkerName);
}

} // namespace

Status createDemoSite(const QString& appDir, QSettings& settings) {
    const QString base = QDir(appDir).filePath(QStringLiteral("bestanden"));
    if (QFileInfo::exists(base))
        return Status::fail(Text::tr("%1 bestaat al; de demo komt alleen in een map zonder gegevens.").arg(base));
    const QString data = base + u'/' + DemoFolder + u'/';
    if (!QDir().mkpath(data))
        return Status::fail(Text::tr("De map %1 kan niet worden aangemaakt.").arg(data));
    // Each later write runs only when the one before succeeded, so s keeps the first failure. The
    // marker goes last, so a folder is not marked before its data files are written.
    Status s = store::RecordFile::replaceFile(base + u'/' + store::LocationFileName, site());
    if (s)
        s = store::RecordFile::replaceFile(data + store::ReaderFileName, readers());
    if (s)
        s = store::RecordFile::replaceFile(data + store::KeyHolderFileName, holders());
    if (s)
        s = store::RecordFile::replaceFile(markerPath(appDir),
                                           MarkerText + "Alleen hier start Torvane met --simulate.\n");
    if (!s)
        return s;
    settings::setText(settings, settings::SubDir, DemoFolder);
    demoLayout(settings);
    // QSettings may hold changes back; sync() writes them now, so that status() can report a
    // failed write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Status::fail(Text::tr("De instellingen %1 kunnen niet worden geschreven.").arg(settings.fileName()));
    return Status::ok();
}

bool isDemoFolder(const QString& appDir) {
    const QFileInfo marker(markerPath(appDir));
    // isFile() follows links, so a link to a regular file would pass without the separate
    // isSymLink() test.
    if (marker.isSymLink() || !marker.isFile())
        return false;
    QFile file(marker.filePath());
    // A file shorter than the text yields fewer bytes and so compares unequal.
    return file.open(QIODevice::ReadOnly) && file.read(MarkerText.size()) == MarkerText;
}

} // namespace demo
