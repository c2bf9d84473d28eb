// Image files into bitmaps (stb_image) and bitmaps out as PNG (Cairo); window surfaces.

#include "third_party/stb/stb_image.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <sys/stat.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/surface.h"
#include "platform/sys/fileio.h"
#include "platform/sys/system.h"

using namespace pvgdi;

namespace {

PvBitmapResourceLoader& loader()
{
    static PvBitmapResourceLoader l;
    return l;
}

// The JPEG decoder copies a Huffman table's code lengths into room for 256 codes without
// checking the count the file declares. A table declaring more cannot be valid (a byte has 256
// values), so such files are refused before the decoder sees them.
bool jpegHuffmanTablesFit(const unsigned char* p, size_t size)
{
    // The decoder takes fill bytes (0xFF) before a marker, the first one included.
    size_t pos = 0;
    while (pos < size && p[pos] == 0xFF) ++pos;
    if (pos == 0 || pos >= size || p[pos] != 0xD8) return true;  // not a JPEG
    ++pos;
    while (pos + 1 < size) {
        if (p[pos] != 0xFF) {  // entropy-coded data of a scan: on to the next marker
            ++pos;
            continue;
        }
        const unsigned char marker = p[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;  // stuffed byte, or a marker without a length
            continue;
        }
        if (marker == 0xD9) return true;
        if (pos + 4 > size) return true;
        const size_t length = (size_t(p[pos + 2]) << 8) | p[pos + 3];
        if (marker == 0xC4) {
            // As the decoder reads them: table after table for the segment's length, bytes past
            // the end of the file reading as 0.
            auto at = [&](size_t i) { return i < size ? size_t(p[i]) : 0; };
            for (long left = long(length) - 2, t = long(pos + 4); left > 0;) {
                size_t codes = 0;
                for (size_t i = 1; i <= 16; ++i) codes += at(size_t(t) + i);
                if (codes > 256) return false;
                left -= long(17 + codes);
                t += long(17 + codes);
            }
        }
        if (length < 2) return false;
        pos += 2 + length;
    }
    return true;
}

// A program asked to end decodes nothing more: a large photo can take most of a second.
stbi_uc* decodePixels(const void* data, size_t size, int* w, int* h)
{
    if (PvTerminateRequested()) return nullptr;
    int n = 0;
    return stbi_load_from_memory(static_cast<const stbi_uc*>(data), int(size), w, h, &n, 4);
}

}  // namespace

void PvSetBitmapResourceLoader(PvBitmapResourceLoader l) { loader() = std::move(l); }

BOOL PvImageFileSize(const void* data, size_t size, int* pWidth, int* pHeight)
{
    if (!data || size == 0 || size > kPvMaxImageFile) return FALSE;
    if (!jpegHuffmanTablesFit(static_cast<const unsigned char*>(data), size)) return FALSE;
    int n = 0;
    return stbi_info_from_memory(static_cast<const stbi_uc*>(data), int(size), pWidth, pHeight, &n) != 0;
}

BOOL CBitmap::PvLoadImageMemory(const void* data, size_t size)
{
    int w = 0, h = 0;
    if (!PvImageFileSize(data, size, &w, &h)) return FALSE;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767 || long(w) * h > kPvMaxImagePixels) return FALSE;
    // The decoder's 16-bit PNM path reads past its own buffer on short files; no photo of ours
    // is a 16-bit PNM, so refuse those rather than risk it.
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes[0] == 'P' && stbi_is_16_bit_from_memory(bytes, int(size))) return FALSE;
    stbi_uc* px = decodePixels(data, size, &w, &h);
    if (!px) return FALSE;
    BitmapObj* b = NewBitmap(w, h, false);
    if (!b) {
        stbi_image_free(px);
        return FALSE;
    }
    auto* out = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b->surface));
    const int stride = cairo_image_surface_get_stride(b->surface) / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = px + (size_t(y) * size_t(w) + size_t(x)) * 4;
            // Transparent pixels are composed over white, as a viewer shows them.
            const unsigned a = p[3];
            auto ch = [&](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
            out[size_t(y) * size_t(stride) + size_t(x)] = 0xFF000000u | (ch(p[0]) << 16) | (ch(p[1]) << 8) | ch(p[2]);
        }
    cairo_surface_mark_dirty(b->surface);
    stbi_image_free(px);
    DeleteObject();
    Attach(b);
    return TRUE;
}

BOOL CBitmap::PvLoadImageFile(LPCTSTR lpszPath)
{
    if (!lpszPath) return FALSE;
    std::string bytes;
    if (pvsys::readWholeFile(lpszPath, bytes, kPvMaxImageFile) != 0 || bytes.empty()) return FALSE;
    return PvLoadImageMemory(bytes.data(), bytes.size());
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    std::vector<BYTE> bytes;
    if (!loader() || !loader()(nIDResource, nullptr, bytes)) return FALSE;
    return PvLoadImageMemory(bytes.data(), bytes.size());
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    std::vector<BYTE> bytes;
    if (!lpszResourceName || !loader() || !loader()(0, lpszResourceName, bytes)) return FALSE;
    return PvLoadImageMemory(bytes.data(), bytes.size());
}

BOOL CBitmap::PvSavePng(LPCTSTR lpszPath) const
{
    if (!lpszPath || !IsLive(m_hObject) || m_hObject->pvType != OBJ_BITMAP) return FALSE;
    return PvWriteSurfacePng(static_cast<BitmapObj*>(m_hObject)->surface, lpszPath);
}

BOOL PvWriteSurfacePng(cairo_surface_t* surface, LPCTSTR lpszPath)
{
    if (!surface || !lpszPath) return FALSE;
    cairo_surface_flush(surface);
    std::string png;
    auto append = [](void* out, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    };
    // Whoever waits for a picture file (a test, a script) never reads half of one; a pipe or a
    // device is written as it is.
    struct stat st {};
    if (::stat(lpszPath, &st) == 0 && !S_ISREG(st.st_mode))
        return cairo_surface_write_to_png(surface, lpszPath) == CAIRO_STATUS_SUCCESS;
    if (cairo_surface_write_to_png_stream(surface, append, &png) != CAIRO_STATUS_SUCCESS) return FALSE;
    return pvsys::writeFileAtomic(lpszPath, png) == 0;
}

cairo_surface_t* PvCreateWindowSurface(int width, int height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width), std::max(1, height));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

void PvDestroyWindowSurface(cairo_surface_t* surface)
{
    if (surface) cairo_surface_destroy(surface);
}

// ---- Bitmap creation and bits ----

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    if (nPlanes != 1 || (nBitcount != 1 && nBitcount != 24 && nBitcount != 32)) return FALSE;
    BitmapObj* b = NewBitmap(nWidth, nHeight, nBitcount == 1);
    if (!b) return FALSE;
    DeleteObject();
    Attach(b);
    if (lpBits && nBitcount == 24) {
        // Rows of BGR triples padded to 16 bits, widened to the 32-bit layout.
        const size_t inRow = ((size_t(nWidth) * 24 + 15) / 16) * 2;
        std::vector<BYTE> wide(size_t(nWidth) * 4 * size_t(nHeight));
        const auto* in = static_cast<const BYTE*>(lpBits);
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                std::memcpy(&wide[(size_t(y) * size_t(nWidth) + size_t(x)) * 4], in + inRow * size_t(y) + size_t(x) * 3,
                            3);
        SetBitmapBits(DWORD(wide.size()), wide.data());
    } else if (lpBits) {
        const size_t rowBytes = nBitcount == 32 ? size_t(nWidth) * 4 : ((size_t(nWidth) + 15) / 16) * 2;
        SetBitmapBits(DWORD(rowBytes * size_t(nHeight)), lpBits);
    }
    return TRUE;
}

BOOL CBitmap::CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm) return FALSE;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    bool mono = false;
    if (pDC && pDC->m_hDC && pDC->m_hDC->kind == DCKind::Memory && pDC->m_hDC->bitmap) mono = pDC->m_hDC->bitmap->mono;
    if (nWidth == 0 || nHeight == 0) {
        nWidth = nHeight = 1;
        mono = true;
    }
    BitmapObj* b = NewBitmap(nWidth, nHeight, mono);
    if (!b) return FALSE;
    DeleteObject();
    Attach(b);
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const { return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap); }

DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    if (!lpBits || !IsLive(m_hObject) || m_hObject->pvType != OBJ_BITMAP) return 0;
    auto* b = static_cast<BitmapObj*>(m_hObject);
    cairo_surface_flush(b->surface);
    auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b->surface));
    const int stride = cairo_image_surface_get_stride(b->surface) / 4;
    const auto* in = static_cast<const BYTE*>(lpBits);
    const size_t rowBytes = b->mono ? ((size_t(b->w) + 15) / 16) * 2 : size_t(b->w) * 4;
    const int rows = int(std::min<size_t>(size_t(b->h), dwCount / rowBytes));
    for (int y = 0; y < rows; ++y) {
        const BYTE* row = in + rowBytes * size_t(y);
        for (int x = 0; x < b->w; ++x) {
            uint32_t v;
            if (b->mono)
                v = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
            else
                v = 0xFF000000u | (uint32_t(row[4 * x + 2]) << 16) | (uint32_t(row[4 * x + 1]) << 8) | row[4 * x];
            px[size_t(y) * size_t(stride) + size_t(x)] = v;
        }
    }
    cairo_surface_mark_dirty(b->surface);
    return DWORD(rowBytes * size_t(rows));
}

DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
    if (!lpBits || !IsLive(m_hObject) || m_hObject->pvType != OBJ_BITMAP) return 0;
    auto* b = static_cast<BitmapObj*>(m_hObject);
    cairo_surface_flush(b->surface);
    const auto* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b->surface));
    const int stride = cairo_image_surface_get_stride(b->surface) / 4;
    auto* out = static_cast<BYTE*>(lpBits);
    const size_t rowBytes = b->mono ? ((size_t(b->w) + 15) / 16) * 2 : size_t(b->w) * 4;
    const int rows = int(std::min<size_t>(size_t(b->h), dwCount / rowBytes));
    std::memset(out, 0, rowBytes * size_t(rows));
    for (int y = 0; y < rows; ++y) {
        BYTE* row = out + rowBytes * size_t(y);
        for (int x = 0; x < b->w; ++x) {
            const uint32_t v = px[size_t(y) * size_t(stride) + size_t(x)];
            if (b->mono) {
                if (v & 0xFFFFFF) row[x / 8] |= BYTE(0x80 >> (x % 8));
            } else {
                row[4 * x] = BYTE(v);
                row[4 * x + 1] = BYTE(v >> 8);
                row[4 * x + 2] = BYTE(v >> 16);
                row[4 * x + 3] = 0;
            }
        }
    }
    return DWORD(rowBytes * size_t(rows));
}
