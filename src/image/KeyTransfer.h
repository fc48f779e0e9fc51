#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace onewire {
class Link;
}

namespace image {

constexpr int KeyPages = 16;
constexpr int PageSize = 32;

// Whether a key of this family can hold a programming image (the memory keys 0x04 and 0x06).
bool isProgrammingKey(int family);

// Writes the 512 bytes of `image` into the key on the link, 16 verified pages, and after the
// last page reads the whole key back once and compares every byte. Every page is attempted even
// after one has failed. `pageDone` hears of each page as it ends. False, with a Dutch reason in
// `why`, when any page or the comparison failed.
bool writeKey(onewire::Link& link, const QByteArray& image, const void* owner,
              const std::function<void(int page, bool ok)>& pageDone, QString* why);

} // namespace image
