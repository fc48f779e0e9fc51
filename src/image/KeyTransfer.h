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

// How the write of one page ended.
enum class PageWrite {
    Written,
    Failed, // the key answered, the page did not go in
    NoKey,  // no presence for the whole time a page may take: the key has left
};

// What a transfer asks of the adapter: one page written, a run of pages read back.
class KeyMemory {
public:
    virtual ~KeyMemory() = default;
    virtual PageWrite writePage(int page, const QByteArray& bytes) = 0;  // page from 1
    virtual bool readPages(int first, int last, QByteArray& memory) = 0; // pages first to last
};

// Writes the 512 bytes of `image` into the key, 16 pages, then reads the whole key
// back once and compares every byte. A read-back that disagrees is read again before any page
// is judged; pages that still differ are written again, up to two more rounds, each followed by
// a read-back of the pages concerned. A page that failed but found the key does not stop the
// round; a key that has left ends the transfer at once, the later pages named as not written.
// `pageDone` hears of each page of the first round as it ends (false: not written).
// True only when every byte read back equals the image; else false, with a Dutch reason in `why`.
bool writeKey(KeyMemory& key, const QByteArray& image, const std::function<void(int page, bool ok)>& pageDone,
              QString* why);
// Reads all 512 bytes of the key; a read whose CRC-8 (byte 511 over the rest) is wrong is read
// once more, and the second read stands when it agrees with neither.
bool readWholeKey(KeyMemory& key, QByteArray& memory);
bool readWholeKey(onewire::Link& link, const void* owner, QByteArray& memory);
// The same on the link, for `owner`.
bool writeKey(onewire::Link& link, const QByteArray& image, const void* owner,
              const std::function<void(int page, bool ok)>& pageDone, QString* why);

} // namespace image
