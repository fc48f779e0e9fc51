#include "site/Site.h"

#include "store/DataFiles.h"

#include "store/AccessBits.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <bit>

namespace site {

bool isZeroRecord(const char* record, int length) {
    return std::all_of(record, record + length, [](char b) { return b == '\0'; });
}

namespace {

// The name the location list gives the site folder `dataDir`, or the folder's own name.
QString siteName(const QString& dataDir) {
    // Without cleanPath a trailing slash would leave fileName() empty.
    const QString folder = QFileInfo(QDir::cleanPath(dataDir)).fileName();
    QByteArray sites;
    const QString list = QFileInfo(QDir::cleanPath(dataDir)).absolutePath() + u'/' + store::LocationFileName;
    if (!image::readWholeFile(list, sites, true))
        return folder;
    store::LocatieRecord site;
    // Only whole records are looked at; a partial one at the end is ignored.
    for (qsizetype at = 0; at + store::LocatieRecord::Length <= sites.size(); at += store::LocatieRecord::Length) {
        site.setBytes(sites.constData() + at, store::LocatieRecord::Length);
        const QString name = store::shownText(site.Locatie());
        // A folder name counts without its surrounding blanks.
        if (!name.isEmpty() && store::shownText(site.Map()).trimmed().compare(folder, Qt::CaseInsensitive) == 0)
            return name;
    }
    return folder;
}

} // namespace

store::Status Site::load(const QString& dataDir) {
    m_dataDir = dataDir;
    // Key lists selected from the earlier content must not outlive it.
    m_keys.clear();
    m_keysSelected = false;
    store::Status s = image::readWholeFile(dataDir + store::ReaderFileName, m_readers, true);
    if (s)
        s = image::readWholeFile(dataDir + store::KeyHolderFileName, m_holders, true);
    m_name = siteName(dataDir);
    return s;
}

store::AutonoomRecord Site::reader(int n) const {
    store::AutonoomRecord r;
    // A number out of range gives a default-constructed record instead of a read outside the
    // content.
    if (n >= 1 && n <= readerCount())
        r.setBytes(m_readers.constData() + qsizetype(n - 1) * store::AutonoomRecord::Length,
                   store::AutonoomRecord::Length);
    return r;
}

store::SleutelRecord Site::holder(int k) const {
    store::SleutelRecord h;
    if (k >= 1 && k <= holderCount())
        h.setBytes(holderData(k), store::SleutelRecord::Length);
    return h;
}

const std::vector<image::ReaderKeys>& Site::keyLists() const {
    if (!m_keysSelected) {
        m_keys = image::selectKeyLists(m_holders, 0, readerCount());
        m_keysSelected = true;
    }
    return m_keys;
}

namespace {

// The digits of the numbers 0..128, three characters kept for each, and how many of them count.
struct Digits {
    char16_t text[3];
    int length;
};
constexpr std::array<Digits, store::MaxAccessReaders + 1> NumberDigits = [] {
    std::array<Digits, store::MaxAccessReaders + 1> all{};
    for (int n = 0; n <= store::MaxAccessReaders; ++n) {
        Digits& d = all[size_t(n)];
        d.length = n >= 100 ? 3 : n >= 10 ? 2 : 1;
        for (int i = d.length - 1, rest = n; i >= 0; --i, rest /= 10)
            d.text[i] = char16_t(u'0' + rest % 10);
    }
    return all;
}();

} // namespace

void appendReaderNumbers(QString& out, const char* set, int readers, QChar separator) {
    // Written into one buffer, each number after a separator (the first one left off): 128 numbers of at
    // most three digits. No test of a number's size: which readers a set holds is anyone's guess.
    char16_t buffer[store::MaxAccessReaders * 4];
    qsizetype at = 0;
    const int last = std::min(readers, store::MaxAccessReaders);
    for (int byte = 0; byte * 8 < last; ++byte)
        for (unsigned bits = quint8(set[byte]); bits; bits &= bits - 1) {
            const int n = byte * 8 + std::countr_zero(bits) + 1;
            if (n > last)
                break;
            const Digits& d = NumberDigits[size_t(n)];
            buffer[at] = separator.unicode();
            std::copy(d.text, d.text + 3, buffer + at + 1);
            at += 1 + d.length;
        }
    if (at > 0)
        out.append(reinterpret_cast<const QChar*>(buffer + 1), at - 1);
}

QString readerNumbers(const char* set, int readers) {
    QString out;
    appendReaderNumbers(out, set, readers);
    return out;
}

} // namespace site
