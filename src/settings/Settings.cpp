#include "Settings.h"

#include <QSettings>

#include <algorithm>

#include <cmath>

namespace settings {

namespace {

bool numbered(const Key& key) {
    return key.last >= key.first;
}

// The entry of a per-number list, or `otherwise` for a list that does not reach n.
int entry(std::span<const int> list, const Key& key, int n, int otherwise) {
    const qsizetype i = qsizetype(n) - key.first;
    return numbered(key) && i >= 0 && i < qsizetype(list.size()) ? list[size_t(i)] : otherwise;
}

QString stored(const QSettings& store, const QString& at) {
    return store.value(at).toString().trimmed();
}

// The number stored at `at`; `fallback` where that is no number, or lies beyond the row's limits
// and the row does not clamp.
int readNumber(const QSettings& store, const QString& at, const Number& row, int fallback) {
    bool ok = false;
    const double whole = std::trunc(stored(store, at).toDouble(&ok));
    if (!ok || !std::isfinite(whole))
        return fallback;
    if (whole >= row.least && whole <= row.most)
        return int(whole);
    if (row.beyond == Beyond::Fallback)
        return fallback;
    return whole < row.least ? row.least : row.most;
}

} // namespace

QString path(const Key& key, int n, const char* section) {
    Q_ASSERT((key.section == nullptr) != (section == nullptr));
    const QString name = numbered(key) ? QString::fromLatin1(key.key).arg(n) : QString::fromLatin1(key.key);
    const QLatin1StringView group(section ? section : key.section);
    return group.isEmpty() ? name : group + u'/' + name;
}

int number(const QSettings& store, const Number& row, int n) {
    const int fallback = entry(row.fallbacks, row.place, n, row.fallback);
    const int value = readNumber(store, path(row.place, n), row, fallback);
    return std::max(value, entry(row.floors, row.place, n, value));
}

void setNumber(QSettings& store, const Number& row, int value, int n) {
    store.setValue(path(row.place, n), QString::number(value));
}

QString text(const QSettings& store, const Text& row, int n) {
    const QString value = stored(store, path(row.place, n));
    const bool chosen =
        row.choices.empty() || std::any_of(row.choices.begin(), row.choices.end(),
                                           [&](const char* choice) { return value == QLatin1StringView(choice); });
    if (!value.isEmpty() && chosen)
        return value;
    return QString::fromLatin1(row.fallback);
}

void setText(QSettings& store, const Text& row, const QString& value, int n) {
    store.setValue(path(row.place, n), value);
}

QRect placement(const QSettings& store, const Window& window) {
    const auto part = [&](const Number& row, int fallback) {
        return readNumber(store, path(row.place, Single, window.section), row, fallback);
    };
    const QRect& d = window.twips;
    return {part(WindowLeft, d.x()), part(WindowTop, d.y()), part(WindowWidth, d.width()),
            part(WindowHeight, d.height())};
}

bool isPlaced(const QSettings& store, const Window& window) {
    return !stored(store, path(WindowLeft.place, Single, window.section)).isEmpty();
}

namespace {
void setPart(QSettings& store, const Window& window, const Number& row, int value) {
    store.setValue(path(row.place, Single, window.section), QString::number(value));
}
} // namespace

void setPlacement(QSettings& store, const Window& window, const QRect& twips) {
    setPart(store, window, WindowLeft, twips.x());
    setPart(store, window, WindowTop, twips.y());
    setSize(store, window, twips.size());
}

void setSize(QSettings& store, const Window& window, const QSize& twips) {
    setPart(store, window, WindowHeight, twips.height());
    setPart(store, window, WindowWidth, twips.width());
}

} // namespace settings
