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

const QString StoppedText = QStringLiteral("Mislukt: de OWFS-bibliotheek is gestopt");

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
        if (keys.size() > 1)
            result.outcome = onewire::ProbeResult::Outcome::TwoKeys;
        else if (m_key.isEmpty())
            result.outcome = onewire::ProbeResult::Outcome::NoKey;
        else
            result = keyResult(m_key);
    }
    emit found(result);
}

// The key's memory through OWFS: a page by its own file, a read-back from the uncached memory.
class OwfsWorker::Memory : public image::KeyMemory {
public:
    Memory(Api& api, const QString& key) : m_api(api), m_key('/' + key.toLatin1()) {}
    image::PageWrite writePage(int page, const QByteArray& bytes) override {
        if (m_api.put(m_key + "/pages/page." + QByteArray::number(page - 1), bytes))
            return image::PageWrite::Written;
        // Without the library nothing more can be written: the transfer ends.
        return m_api.stopped() ? image::PageWrite::NoKey : image::PageWrite::Failed;
    }
    bool readPages(int first, int last, QByteArray& memory) override {
        QByteArray all;
        if (!m_api.get("/uncached" + m_key + "/memory", &all) || all.size() != image::KeyPages * image::PageSize)
            return false;
        memory = all.mid((first - 1) * image::PageSize, (last - first + 1) * image::PageSize);
        return true;
    }

private:
    Api& m_api;
    QByteArray m_key;
};

void OwfsWorker::write(const QByteArray& image) {
    if (!m_open || m_key.isEmpty()) {
        emit written(false, QStringLiteral("Mislukt: geen sleutel op de adapter"));
        return;
    }
    if (m_key.startsWith(QStringLiteral("04."))) {
        // OWFS cannot write a DS1994's pages (libow crashes on it): refused before any write.
        emit written(false, QStringLiteral("Mislukt: een DS1994 (familie 04) kan via OWFS niet worden geschreven; "
                                           "schrijf deze sleutel met de Probe (seriële poort)"));
        return;
    }
    Memory memory(*m_api, m_key);
    QString why;
    const bool ok = image::writeKey(
        memory, image, [this](int page, bool done) { emit pageDone(page, done); }, &why);
    emit written(ok, libraryStopped() ? StoppedText : why);
}

// The helper process that holds libow ended (it crashed): the engine is closed, and the next
// request starts a new one.
bool OwfsWorker::libraryStopped() {
    if (!m_api || !m_api->stopped())
        return false;
    close();
    return true;
}

void OwfsWorker::read() {
    QByteArray bytes;
    if (!m_open || m_key.isEmpty()) {
        emit memoryRead(false, bytes, QStringLiteral("geen sleutel op de adapter"));
        return;
    }
    Memory memory(*m_api, m_key);
    const bool ok = image::readWholeKey(memory, bytes);
    emit memoryRead(ok, bytes,
                    ok                ? QString()
                    : libraryStopped() ? StoppedText
                                       : QStringLiteral("de sleutel kon niet worden gelezen"));
}

} // namespace owfs
