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

// Writes the 512 bytes of `image` into the key on the link, 16 pages, then reads the whole key
// back once and compares every byte. A read-back that disagrees is read again before any page
// is judged; pages that still differ are written again, up to two more rounds, each followed by
// a read-back of the pages concerned. Every page is attempted even after one has failed.
// `pageDone` hears of each page of the first round as it ends (false: the key did not answer).
// True only when every byte read back equals the image; else false, with a Dutch reason in `why`.
bool writeKey(onewire::Link& link, const QByteArray& image, const void* owner,
              const std::function<void(int page, bool ok)>& pageDone, QString* why);

} // namespace image
