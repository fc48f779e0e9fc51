/*
 * Keeps the bytes of a site's reader and key holder files and cuts records out of them by number,
 * counted from 1. Loading replaces those bytes and drops the key lists derived from them, which
 * are selected again at the first request after it.
 */
#include "reports/Site.h"

#include "store/DataFiles.h"

#include <QDir>
#include <QFileInfo>

namespace reports {

QString unpadded(QString text) {
    qsizetype n = text.size();
    while (n > 0 && (text[n - 1] == u' ' || text[n - 1] == QChar(0)))
        --n;
    text.truncate(n); // in place: a field's text is usually its own
    return text;
}

namespace {

// The name the location list gives the site folder `dataDir`, or the folder's own name.
QString siteName(const QString& dataDir) {
    // cleanPath drops a trailing slash; without that, fileName would be empty for a folder given
    // as "sites/12/".
    const QString folder = QFileInfo(QDir::cleanPath(dataDir)).fileName();
    QByteArray sites;
    const QString list = QFileInfo(QDir::cleanPath(dataDir)).absolutePath() + u'/' + store::LocationFileName;
    if (!image::readWholeFile(list, sites, true))
        return folder;
    store::LocatieRecord site;
    // Steps by whole records, so a remainder shorter than one at the end is not read.
    for (qsizetype at = 0; at + store::LocatieRecord::Length <= sites.size(); at += store::LocatieRecord::Length) {
        site.setBytes(sites.constData() + at, store::LocatieRecord::Length);
        const QString name = unpadded(site.Locatie()).trimmed();
        if (!name.isEmpty() && unpadded(site.Map()).trimmed().compare(folder, Qt::CaseInsensitive) == 0)
            return name;
    }
    return folder;
}

} // namespace

store::Status Site::load(const QString& dataDir) {
    m_dataDir = dataDir;
    m_keys.clear();
    m_keysSelected = false;
    store::Status s = image::readWholeFile(dataDir + store::ReaderFileName, m_readers, true);
    if (s)
        s = image::readWholeFile(dataDir + store::KeyHolderFileName, m_holders, true);
    // Set even when a read failed, so the name belongs to the folder asked for.
    m_name = siteName(dataDir);
    return s;
}

// A number out of range gives a default record instead of a read outside the bytes.
store::AutonoomRecord Site::reader(int n) const {
    store::AutonoomRecord r;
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

} // namespace reports
