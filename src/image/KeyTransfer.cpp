#include "image/KeyTransfer.h"

#include "onewire/Crc8.h"
#include "onewire/Link.h"

#include <QList>
#include <QStringList>

namespace image {

namespace {

constexpr int RewriteRounds = 2;

QByteArray page(const QByteArray& bytes, int p) {
    return bytes.mid((p - 1) * PageSize, PageSize);
}

// The pages of `pages` whose bytes in `memory` (read from the first of them on) differ.
QList<int> differing(const QByteArray& memory, const QByteArray& image, const QList<int>& pages) {
    QList<int> out;
    const int offset = (pages.first() - 1) * PageSize;
    for (const int p : pages)
        if (memory.mid((p - 1) * PageSize - offset, PageSize) != page(image, p))
            out << p;
    return out;
}

// Reads `pages` back in one transaction, and once more when they disagree with the image: a
// misread echo or a key that left for a moment must not fail a good page. The pages that
// still differ go to `bad`; false when the key could not be read.
bool readBack(KeyMemory& key, const QByteArray& image, const QList<int>& pages, QList<int>& bad) {
    QByteArray memory;
    for (int read = 0; read < 2; ++read) {
        if (!key.readPages(pages.first(), pages.last(), memory))
            return false;
        bad = differing(memory, image, pages);
        if (bad.isEmpty())
            return true;
    }
    return true;
}

// The link's memory commands, for one owner.
class LinkMemory : public KeyMemory {
public:
    LinkMemory(onewire::Link& link, const void* owner) : m_link(link), m_owner(owner) {}
    PageWrite writePage(int page, const QByteArray& bytes) override {
        if (m_link.DOW_WritePage(page, bytes, m_owner))
            return PageWrite::Written;
        return m_link.keyAnswered ? PageWrite::Failed : PageWrite::NoKey;
    }
    bool readPages(int first, int last, QByteArray& memory) override {
        return m_link.DOW_ReadMemory((first - 1) * PageSize, (last - first + 1) * PageSize, memory, m_owner);
    }

private:
    onewire::Link& m_link;
    const void* m_owner;
};

// "pagina 7", "pagina's 2, 5", "pagina's 6 tot en met 16": runs of three or more joined.
QString pageList(const QList<int>& pages) {
    QStringList parts;
    for (qsizetype i = 0; i < pages.size();) {
        qsizetype j = i;
        while (j + 1 < pages.size() && pages[j + 1] == pages[j] + 1)
            ++j;
        if (j - i >= 2) {
            parts << QStringLiteral("%1 tot en met %2").arg(pages[i]).arg(pages[j]);
        } else {
            for (qsizetype k = i; k <= j; ++k)
                parts << QString::number(pages[k]);
        }
        i = j + 1;
    }
    return (pages.size() == 1 ? QStringLiteral("pagina ") : QStringLiteral("pagina's ")) + parts.join(u", ");
}

} // namespace

bool readWholeKey(KeyMemory& key, QByteArray& memory) {
    for (int read = 0; read < 2; ++read) {
        if (!key.readPages(1, KeyPages, memory))
            return false;
        if (quint8(memory.at(511)) == onewire::crc8(memory.left(511)))
            return true;
    }
    return true;
}

bool readWholeKey(onewire::Link& link, const void* owner, QByteArray& memory) {
    LinkMemory key(link, owner);
    return readWholeKey(key, memory);
}

bool isProgrammingKey(int family) {
    return family == 0x04 || family == 0x06;
}

bool writeKey(onewire::Link& link, const QByteArray& image, const void* owner,
              const std::function<void(int page, bool ok)>& pageDone, QString* why) {
    LinkMemory memory(link, owner);
    return writeKey(memory, image, pageDone, why);
}

bool writeKey(KeyMemory& key, const QByteArray& image, const std::function<void(int page, bool ok)>& pageDone,
              QString* why) {
    QList<int> pages;
    for (int p = 1; p <= KeyPages; ++p)
        pages << p;
    QString reason;
    for (int round = 0; round <= RewriteRounds; ++round) {
        QList<int> unwritten;
        bool left = false;
        for (const int p : pages) {
            const PageWrite w = left ? PageWrite::NoKey : key.writePage(p, page(image, p));
            left = w == PageWrite::NoKey;
            if (w != PageWrite::Written)
                unwritten << p;
            if (round == 0 && pageDone)
                pageDone(p, w == PageWrite::Written);
        }
        if (left) {
            // Nothing to read back from a key that is gone; the mark stays.
            reason = QStringLiteral("Mislukt: de sleutel antwoordt niet meer, %1 niet geschreven").arg(pageList(unwritten));
            break;
        }
        QList<int> bad;
        if (!readBack(key, image, pages, bad)) {
            reason = unwritten.isEmpty()
                         ? QStringLiteral("Mislukt: de sleutel kon niet worden teruggelezen")
                         : QStringLiteral("Mislukt: %1 van de %2 pagina's niet geschreven, de eerste is pagina %3")
                               .arg(unwritten.size())
                               .arg(KeyPages)
                               .arg(unwritten.first());
            break;
        }
        if (bad.isEmpty()) {
            reason.clear();
            break;
        }
        reason = QStringLiteral("Mislukt: de sleutel bevat niet wat erin is geschreven (%1)").arg(pageList(bad));
        pages = bad;
    }
    if (why)
        *why = reason;
    return reason.isEmpty();
}

} // namespace image
