#pragma once
// The images pages show. A file is decoded once for the process whatever address names it
// ("big.png", "./big.png", "../Media/big.png", its absolute path, "file://…", another case):
// the key is the file itself. A decoded image lives while a page holds it and is freed when
// none does. What one page and the whole process hold decoded is bounded: an image past a bound
// is left out (its box keeps the size the file declares) and the page counts as cut.

#include "platform/base/geometry.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <tuple>

class CBitmap;

namespace pvhtml {

// Decoded bytes one page may hold: two photos of 4096 x 4096 pixels, half a second of decoding.
constexpr size_t kMaxPageImageBytes = 128u << 20;
// Decoded bytes the pages of the process may hold together.
constexpr size_t kMaxImageBytes = 256u << 20;

struct DecodedImage;

class PageImages {
public:
    struct Entry {
        std::shared_ptr<DecodedImage> image;  // null: not shown
        CSize size;                           // the image's own size; 0 x 0 when unreadable
        CBitmap* Bitmap() const;
    };
    PageImages() = default;
    ~PageImages();
    PageImages(const PageImages&) = delete;
    PageImages& operator=(const PageImages&) = delete;

    // The image of a file (a path as FilePathOf answers it; empty for none).
    const Entry& Get(const std::string& path);
    // Lets go of every image the page held (a new page, or the page closing).
    void Clear();
    // Whether an image was left out at a bound.
    bool Cut() const { return m_cut; }
    // Decoded bytes the page holds, at most kMaxPageImageBytes.
    size_t Bytes() const { return m_bytes; }

private:
    using FileKey = std::tuple<unsigned long long, unsigned long long, long long, long long, long long>;
    std::map<std::string, Entry> m_byPath;
    std::map<FileKey, Entry> m_byFile;
    size_t m_bytes = 0;
    bool m_cut = false;
};

// Images decoded since the process began, and the bytes held decoded now (tests, benchmarks).
size_t ImageDecodes();
size_t ImageBytesHeld();

}  // namespace pvhtml
