#include "gdi_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

using Images = GdiCanvas;

namespace {

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A picture kept as a fuzz seed, whole; empty when it is missing (every seed holds bytes).
std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
std::string readSeed(const std::string& name) { return readWhole(std::string(PV_IMAGE_SEEDS) + "/" + name); }

// A 2 x 1 24-bit BMP: a blue pixel, then a red one.
std::string tinyBmp()
{
    std::string b;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b += char((v >> (8 * i)) & 0xFF);
    };
    b += "BM";
    put(14 + 40 + 8, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(2, 4);
    put(1, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(8, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    b += std::string("\xFF\x00\x00\x00\x00\xFF\x00\x00", 8);  // BGR blue, BGR red, padding
    return b;
}

// A 1 x 1 GIF whose only pixel is colour 0 of a red/black palette.
const char kGif[] = "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00,"
                    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;";

COLORREF pixelOf(CBitmap& bm, int x, int y)
{
    CDC m;
    m.CreateCompatibleDC(nullptr);
    CBitmap* old = m.SelectObject(&bm);
    const COLORREF c = m.GetPixel(x, y);
    m.SelectObject(old);
    return c;
}

}  // namespace

TEST_F(Images, PngRoundTripAndOtherFormats)
{
    dc.FillSolidRect(0, 0, 64, 48, RGB(10, 20, 30));
    dc.SetPixel(3, 4, RGB(250, 128, 1));
    const std::string png = ::testing::TempDir() + "gdi_image_test.png";
    ASSERT_TRUE(bitmap.PvSavePng(png.c_str()));
    CBitmap back;
    ASSERT_TRUE(back.PvLoadImageFile(png.c_str()));
    BITMAP bm{};
    back.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);
    EXPECT_EQ(pixelOf(back, 3, 4), RGB(250, 128, 1));
    EXPECT_EQ(pixelOf(back, 0, 0), RGB(10, 20, 30));
    std::remove(png.c_str());

    const std::string bmp = ::testing::TempDir() + "gdi_image_test.bmp";
    writeFile(bmp, tinyBmp());
    CBitmap fromBmp;
    ASSERT_TRUE(fromBmp.PvLoadImageFile(bmp.c_str()));
    EXPECT_EQ(pixelOf(fromBmp, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(pixelOf(fromBmp, 1, 0), RGB(255, 0, 0));
    std::remove(bmp.c_str());

    // JPEG: a flat colour survives the lossy round trip closely. The file is a 16 x 16 picture of
    // RGB(200, 100, 50), written once at quality 95 by another encoder than ours.
    const std::string jpg = readWhole(std::string(PV_IMAGE_FIXTURES) + "/flat-orange-16x16.jpg");
    ASSERT_FALSE(jpg.empty()) << "missing fixture";
    CBitmap fromJpg;
    ASSERT_TRUE(fromJpg.PvLoadImageMemory(jpg.data(), jpg.size()));
    const COLORREF c = pixelOf(fromJpg, 8, 8);
    EXPECT_NEAR(GetRValue(c), 200, 4);
    EXPECT_NEAR(GetGValue(c), 100, 4);
    EXPECT_NEAR(GetBValue(c), 50, 4);

    CBitmap gif;
    ASSERT_TRUE(gif.PvLoadImageMemory(kGif, sizeof kGif - 1));
    EXPECT_EQ(pixelOf(gif, 0, 0), RGB(255, 0, 0));
}

TEST_F(Images, BadInputFailsCleanly)
{
    CBitmap bm;
    EXPECT_FALSE(bm.PvLoadImageFile("/nonexistent/file.png"));
    // A photo path naming a FIFO or a device fails at once instead of waiting or reading for ever.
    char dir[] = "/tmp/pvfifo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string fifo = std::string(dir) + "/photo.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(bm.PvLoadImageFile(fifo.c_str()));
    std::remove(fifo.c_str());
    rmdir(dir);
    EXPECT_FALSE(bm.PvLoadImageFile("/dev/zero"));
    // A JPEG Huffman table declaring more codes than a table holds (16 lengths of 255 codes).
    std::string dht = std::string("\xFF\xD8\xFF\xC4\x01\x3F\x00", 7) + std::string(16, '\xFF') +
                      std::string(300, '\x01') +
                      std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00\xFF\xD9", 15);
    int w = 0, h = 0;
    EXPECT_FALSE(PvImageFileSize(dht.data(), dht.size(), &w, &h));
    EXPECT_FALSE(bm.PvLoadImageMemory(dht.data(), dht.size()));
    // ... and one whose second table's lengths run past the end of the file (read as zeros).
    const std::string pastEnd = std::string("\xFF\xD8\xFF\xC4\x01\xA2\x00", 7) + std::string(16, '\0') + "\x00\xB7\xFE";
    EXPECT_FALSE(PvImageFileSize(pastEnd.data(), pastEnd.size(), &w, &h));
    // Damaged files the decoder once failed on: a scan whose code has no symbol in its table (an
    // assertion), and a PNM width of a hundred digits (an integer overflow). Each loads as some
    // picture or fails; the sanitizer build stops on either fault.
    for (const char* name : {"huffman-code-without-symbol.jpg", "pnm-width-overflow.pgm"}) {
        SCOPED_TRACE(name);
        const std::string bytes = readSeed(name);
        ASSERT_FALSE(bytes.empty()) << "missing seed";
        CBitmap damaged;
        if (damaged.PvLoadImageMemory(bytes.data(), bytes.size())) {
            BITMAP info{};
            ASSERT_TRUE(damaged.GetBitmap(&info));
            EXPECT_GT(info.bmWidth, 0);
            EXPECT_GT(info.bmHeight, 0);
        }
    }
    // A JPEG whose scan names Huffman tables the file never defines (its AC tables taken out)
    // is refused; the decoder read such a table from whatever its memory held before.
    {
        const std::string jpeg = readSeed("gradient.jpg");
        ASSERT_FALSE(jpeg.empty()) << "missing seed";
        CBitmap whole;
        ASSERT_TRUE(whole.PvLoadImageMemory(jpeg.data(), jpeg.size()));
        std::string noAcTables = jpeg.substr(0, 2);
        for (size_t i = 2; i + 4 <= jpeg.size() && jpeg[i] == '\xFF';) {
            const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
            if (marker == 0xDA) {
                noAcTables += jpeg.substr(i);
                break;
            }
            const size_t length =
                (size_t(static_cast<unsigned char>(jpeg[i + 2])) << 8) | static_cast<unsigned char>(jpeg[i + 3]);
            if (marker != 0xC4) {
                noAcTables += jpeg.substr(i, 2 + length);
            } else {
                // Only the DC tables stay: the AC tables' room then holds what it held before.
                std::string dc;
                for (size_t t = i + 4; t + 17 <= i + 2 + length;) {
                    size_t codes = 0;
                    for (size_t k = 1; k <= 16; ++k) codes += static_cast<unsigned char>(jpeg[t + k]);
                    if ((static_cast<unsigned char>(jpeg[t]) >> 4) == 0) dc += jpeg.substr(t, 17 + codes);
                    t += 17 + codes;
                }
                noAcTables +=
                    std::string("\xFF\xC4", 2) + char((dc.size() + 2) >> 8) + char((dc.size() + 2) & 0xFF) + dc;
            }
            i += 2 + length;
        }
        ASSERT_LT(noAcTables.size(), jpeg.size());
        EXPECT_FALSE(bm.PvLoadImageMemory(noAcTables.data(), noAcTables.size()));
    }
    // A PNG whose second data chunk claims 2 GB in a 65-byte file: refused before any room is
    // made for it.
    {
        const std::string bytes = readSeed("idat-longer-than-file.png");
        ASSERT_FALSE(bytes.empty()) << "missing seed";
        EXPECT_FALSE(bm.PvLoadImageMemory(bytes.data(), bytes.size()));
    }
    // A 1 x 1 PNG whose data inflates to 300 MB (a zlib bomb) is refused, not inflated.
    {
        std::string idat(512 << 10, '\0');
        z_stream z{};
        ASSERT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
        const std::string zeros(1 << 20, '\0');
        size_t used = 0;
        for (int mb = 0; mb < 300; ++mb) {
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
            z.avail_in = uInt(zeros.size());
            do {
                z.next_out = reinterpret_cast<Bytef*>(&idat[used]);
                z.avail_out = uInt(idat.size() - used);
                ASSERT_NE(deflate(&z, mb == 299 ? Z_FINISH : Z_NO_FLUSH), Z_STREAM_ERROR);
                used = idat.size() - z.avail_out;
            } while (z.avail_in > 0 || (mb == 299 && z.avail_out == 0));
        }
        deflateEnd(&z);
        idat.resize(used);
        auto chunk = [](const char* type, const std::string& d) {
            std::string c;
            for (int i = 3; i >= 0; --i) c += char((d.size() >> (8 * i)) & 0xFF);
            c += type + d + std::string(4, '\0');  // the decoder does not check the CRC
            return c;
        };
        const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) +
                                chunk("IHDR", std::string("\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 13)) +
                                chunk("IDAT", idat) + chunk("IEND", "");
        EXPECT_FALSE(bm.PvLoadImageMemory(png.data(), png.size()));
    }
    const std::string longPnm = "P5 " + std::string(100, '5') + " 1 255\n";
    EXPECT_FALSE(bm.PvLoadImageMemory(longPnm.data(), longPnm.size()));
    EXPECT_FALSE(bm.PvLoadImageMemory("not an image", 12));
    EXPECT_FALSE(bm.PvLoadImageMemory(nullptr, 10));
    // A truncated PNG header claiming a huge image.
    static const char kHuge[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff\x08\x02\0\0\0\0\0\0\0";
    const std::string huge(kHuge, sizeof kHuge - 1);
    EXPECT_FALSE(bm.PvLoadImageMemory(huge.data(), huge.size()));
    std::string bmp = tinyBmp().substr(0, 40);
    EXPECT_FALSE(bm.PvLoadImageMemory(bmp.data(), bmp.size()));
    EXPECT_EQ(bm.m_hObject, nullptr);
    EXPECT_FALSE(bm.LoadBitmap(20026));  // no resource loader installed

    PvSetBitmapResourceLoader([](UINT id, LPCTSTR, std::vector<BYTE>& out) {
        if (id != 20026) return false;
        const std::string b = tinyBmp();
        out.assign(b.begin(), b.end());
        return true;
    });
    EXPECT_TRUE(bm.LoadBitmap(20026));
    EXPECT_FALSE(bm.LoadBitmap(1));
    PvSetBitmapResourceLoader(nullptr);
}
