// Decoded page images, shared by file identity and bounded per page and per process.

#include "platform/html/pageimages.h"

#include "platform/gdi/gdiobj.h"
#include "platform/sys/fileio.h"
#include "platform/sys/system.h"

#include <mutex>

#include <sys/stat.h>

namespace pvhtml {

// One decoded bitmap shared by every page that shows the same file; bytes is width x height x 4
// from the size the file declares, the figure counted against both bounds.
struct DecodedImage {
    CBitmap bitmap;
    CSize size;
    size_t bytes = 0;
};

namespace {

// Process-wide state, every field read and written under lock: live finds a still-held image by
// file identity, held sums the bytes of live images, decodes counts decode attempts, failed ones
// included.
struct Store {
    std::mutex lock;
    // A file's identity (device, inode, size, modification time): an image rewritten in place
    // is decoded again.
    std::map<std::tuple<unsigned long long, unsigned long long, long long, long long, long long>,
             std::weak_ptr<DecodedImage>>
        live;
    size_t held = 0;
    size_t decodes = 0;
};

Store& store()
{
    static Store* s = new Store;  // pages may let go of their images as the process ends
    return *s;
}

}  // namespace

// Null when the image was left out or could not be read.
CBitmap* PageImages::Entry::Bitmap() const { return image ? &image->bitmap : nullptr; }

PageImages::~PageImages() { Clear(); }

// Dropping the entries releases the page's references; an image no other page holds is freed, and
// its bytes leave the process total through the deleter.
void PageImages::Clear()
{
    m_byPath.clear();
    m_byFile.clear();
    m_bytes = 0;
    m_cut = false;
}

const PageImages::Entry& PageImages::Get(const std::string& path)
{
    // Each path is looked up once per page, failures included, so asking again returns the same
    // entry without touching the disk.
    if (auto it = m_byPath.find(path); it != m_byPath.end()) return it->second;
    Entry& entry = m_byPath[path];
    if (path.empty()) return entry;
    const std::string found = pvsys::findPathNoCase(path);
    struct stat st {};
    if (::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return entry;
    // Two paths naming one file, such as "big.png" and "./big.png", stat to the same key and share
    // one entry, counted once in m_bytes.
    const FileKey key{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
    if (auto it = m_byFile.find(key); it != m_byFile.end()) return entry = it->second;

    Store& s = store();
    // Example: a 4096 x 4096 image costs 67,108,864 bytes, so a page holds two within 128 MiB and
    // a third sets m_cut.
    auto fits = [&](size_t bytes, size_t heldElsewhere) {
        if (m_bytes + bytes <= kMaxPageImageBytes && heldElsewhere + bytes <= kMaxImageBytes) return true;
        m_cut = true;
        return false;
    };
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (auto it = s.live.find(key); it != s.live.end()) {
            if (std::shared_ptr<DecodedImage> shared = it->second.lock()) {
                entry.size = shared->size;
                // Already held: it costs the process nothing more, the page its share.
                if (fits(shared->bytes, 0)) {
                    m_bytes += shared->bytes;
                    entry.image = std::move(shared);
                }
                return m_byFile[key] = entry;
            }
            // The last holder let go; the expired entry is forgotten and the file decoded again.
            s.live.erase(it);
        }
    }
    // A program asked to end decodes nothing more.
    if (PvTerminateRequested()) return entry;
    std::string bytes;
    int w = 0, h = 0;
    // A file that cannot be read, declares no positive size or has too many pixels is recorded by
    // key with size 0 x 0, so other paths to it are not read again.
    if (pvsys::readWholeFile(found, bytes, kPvMaxImageFile) != 0 ||
        !PvImageFileSize(bytes.data(), bytes.size(), &w, &h) || w <= 0 || h <= 0 || long(w) * h > kPvMaxImagePixels)
        return m_byFile[key] = entry;
    // The bounds are checked on the declared size before decoding, so an image that would not fit
    // costs no decode.
    const size_t size = size_t(w) * size_t(h) * 4;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (!fits(size, s.held)) {
            entry.size = CSize(w, h);
            return m_byFile[key] = entry;
        }
    }
    auto decoded = std::make_unique<DecodedImage>();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.decodes;
    }
    if (!decoded->bitmap.PvLoadImageMemory(bytes.data(), bytes.size())) return m_byFile[key] = entry;
    BITMAP bm{};
    decoded->bitmap.GetBitmap(&bm);
    decoded->size = CSize(bm.bmWidth, bm.bmHeight);
    decoded->bytes = size;
    // Runs when the last page lets go; it takes the store lock itself to subtract the image's
    // bytes from held.
    std::shared_ptr<DecodedImage> shared(decoded.release(), [](DecodedImage* image) {
        Store& st = store();
        {
            std::lock_guard<std::mutex> guard(st.lock);
            st.held -= image->bytes;
        }
        delete image;
    });
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.held += size;
        s.live[key] = shared;
    }
    m_bytes += size;
    entry.size = shared->size;
    entry.image = std::move(shared);
    return m_byFile[key] = entry;
}

size_t ImageDecodes()
{
    std::lock_guard<std::mutex> guard(store().lock);
    return store().decodes;
}

size_t ImageBytesHeld()
{
    std::lock_guard<std::mutex> guard(store().lock);
    return store().held;
}

}  // namespace pvhtml
