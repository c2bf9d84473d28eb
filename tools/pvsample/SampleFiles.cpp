#include "tools/pvsample/SampleFiles.h"

#include "platform/controls/imagelist.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace pvsample {

// Section tags are upper case and HTML's own lists are written in lower case, so that a list
// is never taken for a section. Every construct of the template language: the four sections, title bar, value lists with
// comma and label separators, list references, related-table rows, blocks and sections that
// vanish when empty, the placeholders, the link schemes, and text after the page's end. Each
// related list appears once, and every link leads somewhere.
const char* const kDetailsTemplate[] = {
    "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">",
    "<TITLE>Directory Details</TITLE>",
    "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"<DATAPATH>details.css\">",
    "</HEAD><BODY BACKGROUND=\"<IMAGE>paper.bmp\">",
    "<IMG SRC=\"<GRAPHIC>crest.bmp\" ALT=\"Westbrook Academy\" ALIGN=\"right\">",
    "<UL><A NAME=\"top\"></A>",
    "<IF><H1><TITLEBAR><DATA><[Data].[First Name]></DATA><DATA> <[Data].[Last Name]></DATA></TITLEBAR></H1></IF>",
    "<IF><P CLASS=\"photo\"><DATA><IMG SRC=\"<PHOTO><[Photos].[Photo]>\" WIDTH=\"48\" HEIGHT=\"60\" "
    "ALT=\"Photo\"></DATA></P></IF>",
    "<IF><P CLASS=\"role\"><DATA><[Data].[Title]></DATA>, <DATA><[Data].[Section]></DATA>, ",
    "<DATA>Class of <[Data].[Class]></DATA>, <DATA><[Data].[Homeroom]></DATA></P></IF>",
    "<IF><P><DATA><A HREF=\"fjc://<[Data].[Last Name]>/\">Everyone with this last name</A></DATA></P></IF>",
    "this text after the last block never reaches the page</UL>",
    "<UR><H2>Contact</H2>",
    "<IF><P><DATA><A HREF=\"mailto:<[Data].[E-Mail]>\">Send e-mail</A></DATA></P></IF>",
    "<IF><P>Telephone: <DATA><[Data].[Telephone]></DATA></P></IF>",
    "<IF><P><DATA><[Data].[Address]></DATA><BR><DATA><[Data].[City]></DATA> <DATA><[Data].[Zip]></DATA></P></IF>",
    "</UR>",
    "<LL><H2>Activities</H2>",
    "<IF><ul><RELTABLE><li><DATA><[Activities].[Activity]></DATA>, "
    "<DATA><[Activities].[Role]></DATA></li></RELTABLE></ul></IF>",
    "<IF><P>Honors: <DATA><,[Awards].[Award],></DATA></P></IF>",
    "</LL>",
    "<LR><H2>Family</H2>",
    "<IF><TABLE CLASS=\"family\"><RELTABLE><TR><TD><DATA><[Family].[Relation]></DATA>: <DATA><[Family].[Family "
    "Name]></DATA>, ",
    "<DATA><[Family].[Family Phone]></DATA></TD></TR></RELTABLE></TABLE></IF>",
    "</LR>",
    "<P CLASS=\"links\"><A HREF=\"ext://handbook/\">Student handbook</A> | <A HREF=\"ext://lunch/\">Lunch menu</A> | ",
    "<A HREF=\"<MEDIA>calendar.htm\">Calendar</A></P>",
    "</BODY></HTML>",
    "<!-- Anything after the end of the page is dropped, sections too: <LL><IF><DATA><[Data].[Entry]></DATA></IF> -->",
    nullptr,
};

namespace {

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps the "\r\n" line ends exactly as they are given, and trunc replaces any
    // earlier file of the same name. No folders are created, so a missing photos or external
    // subfolder makes this write fail.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The check comes after close so that a failure to open, write or flush the file is caught by
    // the same test.
    if (!out) throw SampleError("cannot write " + path);
}

void put16(std::string& s, uint32_t v)
{
    // Little-endian, low byte first: 0x1234 is stored as 0x34 then 0x12.
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void put32(std::string& s, uint32_t v)
{
    // The low half goes first, so 54 becomes the bytes 36 00 00 00 in hex.
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A media page; `style` is the media folder's stylesheet as seen from the page's own folder.
std::string page(const std::string& title, const std::string& body, const std::string& style = "site.css")
{
    // The title fills both TITLE and H1. Title and body are pasted in unescaped, so they must
    // already be valid HTML, as the "&amp;" on the athletics page is.
    return "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n<TITLE>" + title +
           "</TITLE>\n<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"" + style + "\"></HEAD>\n<BODY>\n<H1>" + title +
           "</H1>\n" + body + "\n</BODY></HTML>\n";
}
// The external pages sit one folder below the media folder, so this relative path reaches the
// media folder's own site.css.
const char kExternalStyle[] = "../site.css";

}  // namespace

// pixels must hold at least width * height entries, top row first; nothing checks the size. A
// positive height in the header makes the file bottom-up, which is why the rows are written from
// the last one.
std::string EncodeBmp(int width, int height, const std::vector<uint32_t>& pixels)
{
    // Each BMP row is padded to a multiple of 4 bytes: width 5 needs 15 bytes, and (15 + 3) & ~3
    // gives 16.
    const uint32_t rowBytes = (uint32_t(width) * 3 + 3) & ~3U;
    const uint32_t imageBytes = rowBytes * uint32_t(height);
    std::string s = "BM";
    // File size: a 14-byte file header plus a 40-byte info header, then the pixel bytes.
    put32(s, 54 + imageBytes);
    // Two reserved 16-bit fields, both zero.
    put32(s, 0);
    // Pixel data starts right after the two headers.
    put32(s, 54);
    put32(s, 40);
    put32(s, uint32_t(width));
    // A positive height marks the rows as stored bottom-up.
    put32(s, uint32_t(height));
    // One colour plane at 24 bits per pixel, so no palette follows.
    put16(s, 1);
    put16(s, 24);
    // Compression 0 means the pixels are stored raw.
    put32(s, 0);
    put32(s, imageBytes);
    // Horizontal and vertical resolution in pixels per metre; these only matter for printing.
    put32(s, 2835);
    put32(s, 2835);
    // Colours used and colours important are both zero, as a 24-bit image has no palette.
    put32(s, 0);
    put32(s, 0);
    for (int y = height - 1; y >= 0; --y) {  // rows are stored bottom-up
        std::string row;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[size_t(y) * size_t(width) + size_t(x)];
            row += char(c & 0xFF);  // blue, green, red
            row += char((c >> 8) & 0xFF);
            row += char((c >> 16) & 0xFF);
        }
        // The zero bytes added here are the padding worked out in rowBytes.
        row.resize(rowBytes, '\0');
        s += row;
    }
    return s;
}

namespace {

uint32_t blend(uint32_t a, uint32_t b, int t, int of)
{
    // Moves each channel in a straight line from a (at t = 0) to b (at t = of). The max keeps of =
    // 0 from dividing by zero. With x = 240, y = 0, t = 1 and of = 2, the result is 240 - 240 / 2
    // = 120; integer division truncates.
    auto ch = [&](int shift) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        return uint32_t(x + (y - x) * t / std::max(1, of)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

bool inEllipse(int x, int y, int cx, int cy, int rx, int ry)
{
    const long dx = x - cx, dy = y - cy;
    // The test (dx/rx)^2 + (dy/ry)^2 <= 1 is multiplied through by rx^2 * ry^2 so it stays in
    // integers, and the edge counts as inside. With centre (0,0), rx = 2 and ry = 1, the point
    // (2,0) gives 4 <= 4, so it is inside.
    return dx * dx * long(ry) * ry + dy * dy * long(rx) * rx <= long(rx) * rx * long(ry) * ry;
}

// A school portrait: a studio backdrop, shoulders in a shirt, a face, hair of one of a few
// cuts; skin, hair, shirt, backdrop and cut all follow from the seed, so neighbours differ.
std::vector<uint32_t> portrait(int w, int h, uint32_t seed)
{
    // The key is scrambled before it seeds the generator. The draws below run in a fixed order, so
    // adding or moving a draw changes every later choice and with it every portrait already made.
    Rng rng(seed * 0x9E3779B1ULL + 17);
    static const uint32_t kBackdrops[][2] = {
        {0x8FA7C4, 0x4A6487}, {0xB9B4A8, 0x6F6A60}, {0x9DB8A2, 0x4E6B55}, {0xC4B59A, 0x7D6A4C}, {0xA9A9B8, 0x5A5A6E}};
    static const uint32_t kSkins[] = {0xF1D3BC, 0xE8B996, 0xD29E76, 0xB7805A, 0x8D5A3C, 0x6B4129};
    static const uint32_t kHair[] = {0x1E1A18, 0x3B2A1E, 0x5A3A22, 0x8A6236, 0xC89F5E, 0x9A4A22, 0x8C8C8C};
    static const uint32_t kShirts[] = {0x1F3A6B, 0x7A1F2B, 0x2F5D3A, 0x3C3C44, 0xE8E4DA, 0x5B4A7A, 0x2A6F8F, 0x9C6B2F};
    const auto& backdrop = kBackdrops[rng.Below(uint32_t(std::size(kBackdrops)))];
    const uint32_t skin = kSkins[rng.Below(uint32_t(std::size(kSkins)))];
    const uint32_t hair = kHair[rng.Below(uint32_t(std::size(kHair)))];
    const uint32_t shirt = kShirts[rng.Below(uint32_t(std::size(kShirts)))];
    const int cut = int(rng.Below(4));  // 0 short, 1 long, 2 bun, 3 cropped
    const bool glasses = rng.Chance(20);
    // For a 48 x 60 photo, the face centre is drawn from x 22..26 and y 23..25.
    const int faceCx = w / 2 + int(rng.Below(5)) - 2, faceCy = h * 2 / 5 + int(rng.Below(3)) - 1;
    // For 48 x 60, the radii come out as 9..11 across and 12..14 down.
    const int faceRx = w / 5 + int(rng.Below(3)), faceRy = h / 5 + int(rng.Below(3));
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = x - w / 2, dy = y - h / 2;
            // The backdrop darkens from backdrop[0] at the centre toward backdrop[1] as the
            // squared distance from the centre grows toward the corners.
            uint32_t c = blend(backdrop[0], backdrop[1], dx * dx + dy * dy, w * w / 4 + h * h / 4);
            // The shoulders are an ellipse centred below the picture's bottom edge, cut off above
            // the chin line.
            const bool shoulders = y > faceCy + faceRy && inEllipse(x, y, w / 2, h + h / 8, w / 2 - 2, h / 3);
            const bool longHair =
                cut == 1 && y > faceCy - faceRy && y < faceCy + faceRy * 3 / 2 && std::abs(x - faceCx) <= faceRx + 3;
            const bool bun = cut == 2 && inEllipse(x, y, faceCx, faceCy - faceRy - 3, faceRx / 2 + 1, 4);
            // Cuts 0 to 2 get a hair cap: the part of a slightly wider ellipse above a line a
            // third of the radius over the face centre. The cropped cut gets a flatter, smaller
            // cap above half the radius.
            const bool crown = cut != 3 ? inEllipse(x, y, faceCx, faceCy - faceRy / 3, faceRx + 2, faceRy + 1) &&
                                              y < faceCy - faceRy / 3
                                        : inEllipse(x, y, faceCx, faceCy - faceRy / 2, faceRx + 1, faceRy / 2 + 1) &&
                                              y < faceCy - faceRy / 2;
            // The order of these assignments is the layering, since each overwrites the last:
            // backdrop, long hair or bun, shirt, neck, face, crown, eyes, glasses, mouth. Long
            // hair comes before the face, so it shows only beside it.
            if (longHair || bun) c = hair;
            if (shoulders) c = shirt;
            if (shoulders && std::abs(x - w / 2) < 3 && y < faceCy + faceRy + 8)
                c = skin;  // the neck and collar opening
            if (inEllipse(x, y, faceCx, faceCy, faceRx, faceRy))
                c = blend(skin, 0x000000, std::abs(x - faceCx), faceRx * 8);
            if (crown) c = hair;
            const int eyeY = faceCy - 1;
            // The eyes are 3-pixel dots on one row, half a radius either side of the centre.
            if (y == eyeY && (std::abs(x - (faceCx - faceRx / 2)) <= 1 || std::abs(x - (faceCx + faceRx / 2)) <= 1))
                c = 0x2A2320;
            // The glasses are two lines, two rows above and below the eyes. Each is 7 pixels wide,
            // centred on each eye and mirrored by the inner abs.
            if (glasses && (y == eyeY - 2 || y == eyeY + 2) && std::abs(std::abs(x - faceCx) - faceRx / 2) <= 3)
                c = 0x202020;
            // The mouth is one row half a radius below the centre, coloured halfway between the
            // skin and a red-brown.
            if (y == faceCy + faceRy / 2 && std::abs(x - faceCx) <= faceRx / 3) c = blend(skin, 0x7A2E2E, 1, 2);
            px[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    }
    return px;
}

// The school's crest: a navy shield with a gold border, a gold chevron and an open book, on
// the white of the page.
std::vector<uint32_t> crest(int w, int h)
{
    const uint32_t kPage = 0xFFFFFF, kNavy = 0x1F3A6B, kGold = 0xD4A92A, kBook = 0xF4EEDC;
    std::vector<uint32_t> px(size_t(w) * size_t(h), kPage);
    const int cx = w / 2;
    // A shield shape shrunk by inset: full half-width down to two thirds of the height, then
    // narrowing linearly to a point. With h = 48, inset 1 and cx = 20, bend = 32 and bottom = 46.
    // At y = 39 this gives 19 * 7 / 14 = 9, so |x - 20| <= 9.
    auto inside = [&](int x, int y, int inset) {
        // straight sides down to two thirds, then a point at the bottom
        const int top = inset, bottom = h - 1 - inset, bend = h * 2 / 3;
        if (y < top || y > bottom) return false;
        const int half = cx - inset;
        if (y <= bend) return std::abs(x - cx) <= half;
        return std::abs(x - cx) <= half * (bottom - y) / std::max(1, bottom - bend);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& c = px[size_t(y) * size_t(w) + size_t(x)];
            if (!inside(x, y, 1)) continue;
            // Pixels inside inset 1 but outside inset 3 form the gold border, about two pixels
            // wide.
            c = inside(x, y, 3) ? kNavy : kGold;
            if (c == kNavy) {
                const int chevron = h / 3 + std::abs(x - cx) * 2 / 3;
                // The chevron is a band four rows thick, lowest at the centre column (starting at
                // h/2). It rises one row for every two columns away from the centre.
                if (y >= h / 2 - std::abs(x - cx) / 2 && y <= h / 2 - std::abs(x - cx) / 2 + 3 && chevron > 0)
                    c = kGold;
                // The book spans rows h/6+2 to h/6+9 and half the shield's width. The centre
                // column and bottom row are gold, showing the spine and the page edge.
                const bool book = y >= h / 6 + 2 && y <= h / 6 + 9 && std::abs(x - cx) <= w / 4;
                if (book) c = (x == cx || y == h / 6 + 9) ? kGold : kBook;
            }
        }
    return px;
}

// A plain page with a faint grain, so the page reads as paper and not as a pattern.
std::vector<uint32_t> paper(int w, int h, uint32_t seed)
{
    Rng rng(seed);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (uint32_t& c : px) {
        const uint32_t d = rng.Below(4);
        // Every channel of a cream colour is lowered by the same 0..3, so the grain changes
        // brightness only. The same seed gives the same grain.
        c = (0xFC - d) << 16 | (0xFA - d) << 8 | (0xF4 - d);
    }
    return px;
}

}  // namespace

std::string DrawBitmap(int width, int height, uint32_t seed, bool portraitPicture)
{
    // portraitPicture chooses between a portrait and paper grain; both use seed the same way, so
    // equal arguments give equal bytes.
    return EncodeBmp(width, height, portraitPicture ? portrait(width, height, seed) : paper(width, height, seed));
}

std::string DrawCrest(int width, int height) { return EncodeBmp(width, height, crest(width, height)); }

namespace {

// This is the same colour given to PvWriteImageListFile as RGB(0xFF, 0x00, 0xFF); the two must
// change together.
constexpr uint32_t kMaskColour = 0xFF00FF;  // transparent in the image list

// A 16 x 16 canvas of the outline's pictures.
struct Icon {
    // Indexed [y][x]. The constructor paints everything with the mask colour, so any pixel left
    // unpainted is transparent.
    uint32_t px[16][16];
    Icon() { fill(0, 0, 15, 15, kMaskColour); }
    // Both corners are inclusive and nothing is clipped, so every coordinate must stay within
    // 0..15.
    void fill(int x0, int y0, int x1, int y1, uint32_t c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) px[y][x] = c;
    }
    // Draws a one-pixel edge by filling the whole box in the edge colour and then its inside.
    void frame(int x0, int y0, int x1, int y1, uint32_t inside, uint32_t edge)
    {
        fill(x0, y0, x1, y1, edge);
        fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, inside);
    }
    void page() { frame(3, 1, 12, 14, 0xFFFFFF, 0x404040); }
    void person()
    {
        fill(7, 4, 8, 6, 0x2060C0);
        fill(5, 8, 10, 11, 0x2060C0);
    }
    // A tab above a body. Open folders get a lighter body and a front flap shifted right, reaching
    // the last column.
    void folder(bool open)
    {
        frame(1, 3, 7, 5, 0xE8C040, 0x806000);
        frame(1, 5, 14, 13, open ? 0xF8E080 : 0xE8C040, 0x806000);
        if (open) frame(4, 8, 15, 13, 0xF8D860, 0x806000);
    }
};

// Pictures 0 to 18 of the outline: 0 a favorite, 1 an open folder (also the Favorites root),
// 2 a closed folder, 3 a favorite with notes, 18 a saved directory list; the others are plain
// pages that the outline does not use.
std::string drawOutlineStrip()
{
    // The strip holds 19 pictures in total.
    std::vector<Icon> icons(19);
    icons[0].page();
    icons[0].person();
    icons[1].folder(true);
    icons[2].folder(false);
    icons[3].page();
    icons[3].person();
    // Icon 3 is a favorite with a yellow note in its lower-right corner, ruled with two lines.
    icons[3].frame(9, 9, 15, 15, 0xFFF070, 0x907000);
    icons[3].fill(10, 11, 14, 11, 0x907000);
    icons[3].fill(10, 13, 13, 13, 0x907000);
    // Pictures 4 to 17 are grey boxes that only fill their places in the strip.
    for (int i = 4; i < 18; ++i) icons[size_t(i)].frame(4, 3, 11, 12, 0xD0D0D0, 0x707070);
    icons[18].page();
    // Five rows (y = 4, 6, 8, 10, 12), each with a green bullet and a dark dash, mark a saved
    // list.
    for (int y = 4; y <= 12; y += 2) {
        icons[18].fill(5, y, 6, y, 0x208040);
        icons[18].fill(8, y, 10, y, 0x404040);
    }
    // The strip is 304 x 16, and picture i fills columns 16i to 16i+15. For example, pixel (2,1)
    // of picture 3 lands at 1 * 304 + 48 + 2 = 354.
    std::vector<uint32_t> strip(size_t(16 * 19) * 16);
    for (size_t i = 0; i < icons.size(); ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) strip[size_t(y) * 16 * 19 + i * 16 + size_t(x)] = icons[i].px[y][x];
    return EncodeBmp(16 * 19, 16, strip);
}

// Links that jump the directory to a family, for the families this school has: one name
// with an apostrophe, one with blanks.
std::string familyLinks(const School& school)
{
    struct Family {
        const char* name;
        const char* link;
    };
    // The two links are written in different forms: one has a raw apostrophe and no trailing
    // slash, the other has %20 for each blank and ends in a slash.
    static const Family kFamilies[] = {{"O'Neil", "fjc://O'Neil"}, {"Van der Berg", "fjc://Van%20der%20Berg/"}};
    const size_t last = school.data.FieldIndex("Last Name");
    std::string links;
    for (const Family& f : kFamilies) {
        // Matching is an exact compare on the plain Last Name values. A family is offered only if
        // at least one generated person carries that name.
        const bool present = std::any_of(school.data.rows.begin(), school.data.rows.end(),
                                         [&](const auto& row) { return row[last] == f.name; });
        // The plural is made by adding "s", for example "Find the O'Neils".
        if (present) links += "<LI><A HREF=\"" + std::string(f.link) + "\">Find the " + f.name + "s</A>\n";
    }
    return links;
}

}  // namespace

std::string HelpPage(const std::string& schoolName)
{
    // One HTML page with an embedded style. schoolName goes into the H1 unescaped.
    return "<HTML><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n"
           "<TITLE>Paravel Help</TITLE>\n<STYLE>body { font-family: sans-serif; font-size: 10pt; } h1 { font-size: "
           "15pt; color: #003366; } h2 { font-size: 12pt; color: #003366; }</STYLE></HEAD>\n<BODY>\n<H1>Using the " +
           schoolName +
           " Directory</H1>\n"
           "<H2>Finding people</H2>\n<UL>\n"
           "<LI><B>Show All Entries</B> (F5) lists everyone, sorted by last name. Click a column heading to "
           "sort by that column.\n"
           "<LI>Click a letter (A to Z) to jump to the last names beginning with it, or type the start of a "
           "last name in the box beside <B>Scroll To</B> and press the button.\n"
           "<LI><B>Search Directory</B> (F3) finds people by up to two conditions, such as a class and an "
           "activity. <B>Continue Previous Search</B> narrows the last result further.\n"
           "<LI>Click a row to see that person's details page; <B>Back</B> and <B>Forward</B> return to the "
           "pages you have seen.\n"
           "<LI><B>Save Current Directory List</B> (F10) keeps the list on screen under a name in the outline, "
           "under Directory Lists.\n</UL>\n"
           "<H2>Favorites</H2>\n<UL>\n"
           "<LI>With a person's page shown, choose <B>Add to Favorites</B> from the Favorites menu. The "
           "person then appears in that menu and in the outline on the left.\n"
           "<LI><B>Organize Favorites</B> makes folders and moves, renames or deletes favorites.\n</UL>\n"
           "<H2>Notes</H2>\n<UL>\n"
           "<LI><B>Add/View Notes</B> opens a notes window for the person shown. Notes are kept on this "
           "computer only and are never shared.\n"
           "<LI>A person with notes shows <B>Notes</B> in the status bar. <B>Close All</B> and <B>Cascade</B> "
           "in the Window menu tidy open notes and details windows.\n</UL>\n"
           "<H2>Printing</H2>\n"
           "<P><B>Print Details Page</B> in the File menu prints the person shown.</P>\n"
           "</BODY></HTML>\n";
}

void WriteSampleFiles(const SamplePaths& p, const School& school)
{
    // The outline's image list, through the platform's image-list writer. Start-up looks for
    // "treelist.bma" and the outline reads "TreeList.bma"; on a file system that tells case
    // apart, the second name is a link to the first.
    const std::string strip = p.dataPath + ".treelist-strip.bmp";
    writeFile(strip, drawOutlineStrip());
    // Each picture in the strip is cut as a 16 x 16 cell, and magenta is its transparent colour.
    const BOOL written =
        PvWriteImageListFile((p.dataPath + "treelist.bma").c_str(), strip.c_str(), 16, 16, RGB(0xFF, 0x00, 0xFF));
    std::error_code ec;
    // The temporary strip is removed whether or not the list was written, and errors from removing
    // it are ignored.
    fs::remove(strip, ec);
    if (!written) throw SampleError("cannot write " + p.dataPath + "treelist.bma");
    // create_symlink clears ec when it succeeds, so an error left over from the remove cannot set
    // off the check below. The target is a relative name, so it resolves within the data folder.
    fs::create_symlink("treelist.bma", p.dataPath + "TreeList.bma", ec);
    if (ec) throw SampleError("cannot link " + p.dataPath + "TreeList.bma: " + ec.message());

    std::string templateText;
    // Each array entry is one line, ended with CRLF, and the nullptr ends the list. Adjacent
    // literals inside one entry, as in the photo line, make a single line.
    for (const char* const* line = kDetailsTemplate; *line; ++line) templateText += std::string(*line) + "\r\n";
    writeFile(p.dataPath + "dyntemplate.det", templateText);
    writeFile(p.dataPath + "details.css", "body { font-family: sans-serif; font-size: 10pt; }\nh1 { font-size: 16pt; "
                                          "}\nh2 { font-size: 12pt; color: #003366; }\n");
    writeFile(p.dataPath + "Settings.ini", "[Section1]\r\nGridHint=1\r\n");
    // school.name is inserted as is, so a backslash or brace in it would be read as RTF syntax.
    writeFile(p.dataPath + "cpyright.rtf",
              "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}}\\f0\\fs20 "
              "{\\b Paravel sample directory}\\par "
              "The people, addresses and telephone numbers in this directory are made up by the sample generator; "
              "any likeness to real people is a coincidence.\\par "
              "Copyright \\'a9 2026 " +
                  school.name + ". For the use of its families, students and staff only.\\par }\r\n");

    // The help file's name receives the HTML text from HelpPage.
    writeFile(p.dataPath + "pv.chm", HelpPage(school.name));

    writeFile(p.mediaPath + "site.css", "body { font-family: sans-serif; }\nh1 { color: #003366; }\n");
    writeFile(p.mediaPath + "crest.bmp", DrawCrest(40, 48));
    // The 16 x 16 paper tile uses a fixed seed and is the background that the details template
    // names through <IMAGE>paper.bmp.
    writeFile(p.mediaPath + "paper.bmp", DrawBitmap(16, 16, 11, false));
    // familyLinks adds its list items before the list is closed, so a school without either family
    // just gets a shorter list.
    writeFile(p.mediaPath + "home.htm", page("Welcome to the " + school.name + " Directory",
                                             "<IMG SRC=\"crest.bmp\" ALT=\"Crest\" ALIGN=\"right\">\n"
                                             "<P>Press F5 to show the whole directory, or F3 to search it.</P>\n<UL>\n"
                                             "<LI><A HREF=\"calendar.htm\">School calendar</A>\n"
                                             "<LI><A HREF=\"athletics.htm\">Athletics</A>\n"
                                             "<LI><A HREF=\"about.htm\">About the school</A>\n"
                                             "<LI><A HREF=\"ext://handbook/\">Student handbook</A>\n"
                                             "<LI><A HREF=\"ext://lunch\">Lunch menu</A>\n" +
                                                 familyLinks(school) + "</UL>"));
    writeFile(p.mediaPath + "calendar.htm",
              page("School Calendar", "<TABLE BORDER=\"1\"><TR><TH>Date</TH><TH>Event</TH></TR>\n"
                                      "<TR><TD>September 2</TD><TD>First day of school</TD></TR>\n"
                                      "<TR><TD>October 14</TD><TD>Open house</TD></TR>\n"
                                      "<TR><TD>December 19</TD><TD>Winter concert</TD></TR>\n</TABLE>\n"
                                      "<P><A HREF=\"home.htm\">Home</A></P>"));
    writeFile(p.mediaPath + "athletics.htm",
              page("Athletics",
                   "<P>Soccer, basketball and track &amp; field meet after school.</P>\n"
                   "<P><A HREF=\"ext://schedule/\">Game schedule</A> | <A HREF=\"home.htm\">Home</A></P>"));
    writeFile(p.mediaPath + "about.htm",
              page("About " + school.name, "<P>A made-up school for the Paravel sample directory.</P>\n"
                                           "<P><A HREF=\"home.htm\">Home</A></P>"));
    // Pages under external/ use kExternalStyle to reach the media folder's stylesheet one level
    // up.
    writeFile(p.mediaPath + "external/e_handbook.htm",
              page("Student Handbook", "<P>Be kind. Be on time. Return library books.</P>", kExternalStyle));
    writeFile(p.mediaPath + "external/e_lunch.htm",
              page("Lunch Menu", "<P>Monday: soup. Tuesday: tacos. Wednesday: pasta.</P>", kExternalStyle));
    writeFile(p.mediaPath + "external/e_schedule.htm",
              page("Game Schedule", "<P>Home games on Fridays at 4 o'clock.</P>", kExternalStyle));

    const TextTable& photos = school.photos;
    // One bitmap for each Photos row. The file name comes from the row's first field and the row's
    // key seeds the portrait; 48 x 60 matches the WIDTH and HEIGHT in the template's photo tag.
    for (size_t r = 0; r < photos.rows.size(); ++r)
        writeFile(p.mediaPath + "photos/" + photos.rows[r][0], DrawBitmap(48, 60, uint32_t(photos.keys[r]), true));
}

}  // namespace pvsample
