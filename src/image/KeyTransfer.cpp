#include "image/KeyTransfer.h"

#include "onewire/Link.h"

#include <QList>

namespace image {

bool isProgrammingKey(int family) {
    return family == 0x04 || family == 0x06;
}

bool writeKey(onewire::Link& link, const QByteArray& image, const void* owner,
              const std::function<void(int page, bool ok)>& pageDone, QString* why) {
    QList<int> failed;
    for (int page = 1; page <= KeyPages; ++page) {
        const bool ok = link.DOW_WritePage(page, image.mid((page - 1) * PageSize, PageSize), owner);
        if (!ok)
            failed << page;
        if (pageDone)
            pageDone(page, ok);
    }
    QString reason;
    if (!failed.isEmpty()) {
        reason = QStringLiteral("Mislukt: %1 van de %2 pagina's niet geschreven, de eerste is pagina %3")
                     .arg(failed.size())
                     .arg(KeyPages)
                     .arg(failed.first());
    } else {
        QByteArray memory;
        if (!link.DOW_ReadMemory(memory, owner))
            reason = QStringLiteral("Mislukt: de sleutel kon niet worden teruggelezen");
        else if (memory != image)
            reason = QStringLiteral("Mislukt: de sleutel bevat niet wat erin is geschreven");
    }
    if (why)
        *why = reason;
    return reason.isEmpty();
}

} // namespace image
