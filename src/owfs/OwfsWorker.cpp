#include "owfs/OwfsWorker.h"

#include "image/KeyTransfer.h"
#include "onewire/Crc8.h"
#include "owfs/Api.h"
#include "owfs/Problems.h"

#include <QRegularExpression>
#include <atomic>

namespace owfs {

namespace {

// OWFS keeps one engine per process.
std::atomic<bool> engineTaken{false};

constexpr int AdapterFamily = 0x81;
constexpr int RewriteRounds = 2;

QString pageList(const QList<int>& pages) {
    QStringList numbers;
    for (const int page : pages)
        numbers << QString::number(page);
    return numbers.join(QStringLiteral(", "));
}

// Every listing of a working engine names its bus; a client whose owserver went away gets an
// empty one, which would otherwise look like a bus without keys.
bool listsBus(const QByteArray& listing) {
    static const QRegularExpression bus(QStringLiteral("(^|,)bus\\.[0-9]+/?(,|$)"));
    return bus.match(QString::fromLatin1(listing)).hasMatch();
}

} // namespace

OwfsWorker::OwfsWorker(Api* api, const QString& arguments) : m_api(api), m_arguments(arguments) {}

QStringList OwfsWorker::candidates(const QByteArray& listing) {
    static const QRegularExpression device(QStringLiteral("^([0-9A-F]{2})\\.[0-9A-F]{12}/?$"));
    QStringList names;
    for (const QByteArray& entry : listing.split(',')) {
        const QString name = QString::fromLatin1(entry.trimmed());
        const QRegularExpressionMatch m = device.match(name);
        if (m.hasMatch() && m.captured(1).toInt(nullptr, 16) != AdapterFamily)
            names << name.left(15);
    }
    return names;
}

onewire::ProbeResult OwfsWorker::keyResult(const QString& name) {
    onewire::ProbeResult r;
    const int family = name.left(2).toInt(nullptr, 16);
    r.outcome = onewire::ProbeResult::Outcome::Key;
    // OWFS shows the serial bytes in bus order; RomCode has them the other way round (r_id).
    for (int i = 13; i >= 3; i -= 2)
        r.serial += name.mid(i, 2);
    r.typeText = onewire::FamilyNames(family);
    r.familyText = QString::number(family, 16).toUpper();
    return r;
}

void OwfsWorker::report(const QString& message) {
    if (message == m_problem)
        return;
    m_problem = message;
    emit problem(message);
}

bool OwfsWorker::open() {
    if (m_open)
        return true;
    if (!m_api) {
        report(missingPlugin());
        return false;
    }
    if (m_arguments.trimmed().isEmpty()) {
        report(noArguments());
        return false;
    }
    if (engineTaken.exchange(true)) {
        report(engineInUse());
        return false;
    }
    m_api->finish();
    if (!m_api->init(m_arguments.toLocal8Bit())) {
        engineTaken = false;
        report(initProblem(m_arguments));
        return false;
    }
    m_open = true;
    return true;
}

void OwfsWorker::close() {
    if (!m_open)
        return;
    m_api->finish();
    m_open = false;
    m_key.clear();
    engineTaken = false;
}

// The uncached listing of the bus; false when the engine cannot give one. An engine that lost
// its adapter (an owserver that went away) is opened afresh once, so that what is said is why.
bool OwfsWorker::list(QByteArray* listing) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!open())
            return false;
        if (m_api->get(QByteArrayLiteral("/uncached/"), listing) && listsBus(*listing))
            return true;
        close();
    }
    report(lostProblem(m_arguments));
    return false;
}

void OwfsWorker::probe() {
    onewire::ProbeResult result;
    QByteArray listing;
    if (!list(&listing)) {
        result.outcome = onewire::ProbeResult::Outcome::NotConnected;
    } else {
        m_problem.clear();
        const QStringList keys = candidates(listing);
        // Two keys at once are as good as none: which one is meant cannot be told.
        m_key = keys.size() == 1 ? keys.first() : QString();
        if (m_key.isEmpty())
            result.outcome = onewire::ProbeResult::Outcome::NoKey;
        else
            result = keyResult(m_key);
    }
    emit found(result);
}

bool OwfsWorker::putPage(int page, const QByteArray& image) {
    const QByteArray path = '/' + m_key.toLatin1() + "/pages/page." + QByteArray::number(page - 1);
    return m_api->put(path, image.mid((page - 1) * image::PageSize, image::PageSize));
}

// Reads the pages back (all of them in one read of the memory) and gives those that differ
// from the image. A read-back that disagrees is read once more before any page is judged.
QList<int> OwfsWorker::differingPages(const QByteArray& image, const QList<int>& pages, bool* unread) {
    const QByteArray base = "/uncached/" + m_key.toLatin1();
    auto readBack = [&](int page, QByteArray* bytes) {
        bytes->clear();
        if (page == 0)
            return m_api->get(base + "/memory", bytes) && bytes->size() == image.size();
        return m_api->get(base + "/pages/page." + QByteArray::number(page - 1), bytes) &&
               bytes->size() == image::PageSize;
    };
    const bool whole = pages.size() == image::KeyPages;
    const QList<int> reads = whole ? QList<int>{0} : pages;
    QList<int> wrong;
    *unread = false;
    for (const int read : reads) {
        const QByteArray want = read == 0 ? image : image.mid((read - 1) * image::PageSize, image::PageSize);
        QByteArray got;
        bool ok = readBack(read, &got) && got == want;
        if (!ok)
            ok = readBack(read, &got) && got == want;
        const bool gotIt = got.size() == want.size();
        *unread = *unread || !gotIt;
        if (ok)
            continue;
        if (read != 0) {
            wrong << read;
            continue;
        }
        for (int page = 1; page <= image::KeyPages; ++page) {
            const int at = (page - 1) * image::PageSize;
            if (!gotIt || got.mid(at, image::PageSize) != image.mid(at, image::PageSize))
                wrong << page;
        }
    }
    return wrong;
}

void OwfsWorker::write(const QByteArray& image) {
    if (!m_open || m_key.isEmpty() || image.size() != image::KeyPages * image::PageSize) {
        emit written(false, QStringLiteral("Mislukt: geen sleutel op de adapter"));
        return;
    }
    QList<int> all;
    for (int page = 1; page <= image::KeyPages; ++page) {
        all << page;
        emit pageDone(page, putPage(page, image));
    }
    bool unread = false;
    QList<int> wrong = differingPages(image, all, &unread);
    for (int round = 0; round < RewriteRounds && !wrong.isEmpty() && !unread; ++round) {
        for (const int page : wrong)
            putPage(page, image);
        wrong = differingPages(image, wrong, &unread);
    }
    QString why;
    if (unread)
        why = QStringLiteral("Mislukt: de sleutel kon niet worden teruggelezen");
    else if (!wrong.isEmpty())
        why = (wrong.size() == 1 ? QStringLiteral("Mislukt: pagina %1 van de sleutel bevat niet wat erin is geschreven")
                                 : QStringLiteral("Mislukt: de pagina's %1 van de sleutel bevatten niet wat erin is "
                                                  "geschreven"))
                  .arg(pageList(wrong));
    emit written(why.isEmpty(), why);
}

} // namespace owfs
