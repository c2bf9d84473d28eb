#pragma once
// What the page fuzz targets feed a page beyond their input's bytes: a folder of style sheets a
// page can import (one that imports itself, two that import each other, one by its absolute
// path, a chain longer than a page may follow, a folder named like a sheet, a picture under
// several names), and a generator that turns a few bytes into a large page of tables, floats,
// positioned boxes, words and long selectors, which a mutated input of the page's own size would
// take the fuzzer ages to reach.
// The generator writes up to the bounds a page is cut at and a little past them, not far past:
// what lies beyond is never laid out, and writing and cutting it only slows every input.

#include "platform/html/nesting.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fuzzpage {

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The folder of sheets, made once for the process and removed when it ends; ends with '/'.
inline const std::string& SheetFolder()
{
    static const std::string folder = [] {
        char tmpl[] = "/tmp/pvfuzzsheetsXXXXXX";
        const char* made = mkdtemp(tmpl);
        if (!made) std::abort();
        const std::string dir = std::string(made) + "/";
        WriteFile(dir + "self.css", "@import url(self.css);\nb { color: red }\n");
        WriteFile(dir + "a.css", "@import url(b.css);\np { float: left }\n");
        WriteFile(dir + "b.css", "@import url(A.CSS);\n@import url(./a.css);\ntd { padding: 2px }\n");
        WriteFile(dir + "absolute.css", "@import url(" + dir + "absolute.css);\ndiv { position: relative }\n");
        for (int i = 0; i < 40; ++i)
            WriteFile(dir + "chain" + std::to_string(i) + ".css", "@import url(chain" + std::to_string(i + 1) +
                                                                      ".css);\n.c" + std::to_string(i) +
                                                                      " { color: blue }\n");
        std::filesystem::create_directories(dir + "folder.css");
        // Pictures a page can name many ways: one file, a link to it, and a copy of it.
        std::string bmp(54 + 8 * 2, '\0');
        const unsigned char header[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                        0,   0,   0,  2, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
        std::copy(std::begin(header), std::end(header), bmp.begin());
        for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = char(0x40 + i);
        WriteFile(dir + "photo.bmp", bmp);
        WriteFile(dir + "copy.bmp", bmp);
        std::error_code linked;
        std::filesystem::create_symlink(dir + "photo.bmp", dir + "link.bmp", linked);
        WriteFile(dir + "input.css", "");
        static std::string removed = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(removed, ec);
        });
        return dir;
    }();
    return folder;
}

// The sheets of the folder by number, for the generator.
inline std::string SheetName(unsigned n)
{
    static const char* const kNames[] = {"self.css",   "a.css",      "b.css",       "absolute.css",
                                         "chain0.css", "folder.css", "missing.css", "input.css"};
    return kNames[n % (sizeof kNames / sizeof kNames[0])];
}

// A page from a generator program: after its first byte, instructions of four bytes each (an
// operation, a count in two bytes, a parameter). The page stops growing once it holds more
// elements or text than a page keeps; a selector, once longer than a rule may be (so that a
// selector of many parts is one the page matches rather than one it drops).
inline std::string Generated(const uint8_t* data, size_t size)
{
    std::string page = "<HTML><BODY>";
    // Text, elements and style written so far; each loop below writes one element or word at a time.
    size_t text = 0, elements = 0, style = 0;
    auto room = [&] {
        return elements <= pvhtml::kMaxElements && text <= pvhtml::kMaxText && style <= pvhtml::kMaxStyleText;
    };
    auto element = [&](size_t n = 1) {
        elements += n;
        return room();
    };
    constexpr size_t kSelectorRoom = pvhtml::kMaxSelectorText - 16;  // the selector's tag and class
    for (size_t i = 1; i + 4 <= size && room(); i += 4) {
        const unsigned op = data[i], count = data[i + 1] | (unsigned(data[i + 2]) << 8), p = data[i + 3];
        const std::string n = std::to_string(p);
        std::string out;
        switch (op % 10) {
        case 0: {  // a table: spans up to the ends of int, then rows of cells spanning rows
            const unsigned long long span = (1ull << (p % 32)) - 1 + (p >> 5);
            out = "<table><tr><td colspan=" + std::to_string(span) + " rowspan=" + std::to_string(span) + ">s</td>";
            element(3);
            for (unsigned r = 0; r < count && element(); ++r) {
                out += "<tr>";
                for (unsigned c = 0; c <= p % 16 && element(); ++c)
                    out += "<td rowspan=" + std::to_string(c * p) + ">c</td>";
            }
            out += "</table>";
            break;
        }
        case 1:  // floats, alternating sides
            for (unsigned k = 0; k < count && element(); ++k)
                out += std::string("<div style=\"float:") + (k % 2 ? "right" : "left") +
                       ";width:" + std::to_string(20 + (k * p) % 60) + "%;height:" + std::to_string(1 + k % 9) +
                       "px\">f</div>";
            break;
        case 2: {  // one rule of many :not() parts, side by side or nested
            out = "<style>div";
            unsigned opened = 0;
            for (unsigned k = 0; k < count && out.size() + opened < kSelectorRoom; ++k, ++opened)
                out += p % 2 ? ":not(" : ":not(.c" + std::to_string(k) + ")";
            if (p % 2) out += ".a" + std::string(opened, ')');
            out += "{color:red}</style>";
            style += out.size();
            element();
            break;
        }
        case 3:  // positioned boxes
            for (unsigned k = 0; k < count && element(); ++k)
                out += "<div style=\"position:absolute;left:" + std::to_string(k % 700) +
                       "px;top:" + std::to_string(k % 500) + "px;z-index:" + std::to_string(k % (p + 1)) + "\">a</div>";
            break;
        case 4:  // words
            for (unsigned k = 0; k < count * 16u && room(); ++k) {
                const std::string word = "word" + std::to_string(k % (p + 1)) + " ";
                out += word;
                text += word.size();
            }
            break;
        case 5:  // elements
            for (unsigned k = 0; k < count && element(); ++k) out += p % 2 ? "<div>" : "<span>x</span>";
            break;
        case 6: {  // a selector of many parts over the combinators
            static const char* const kCombinators[] = {" ", ">", "+", "~"};
            out = "<style>div";
            for (unsigned k = 0; k < count && out.size() < kSelectorRoom; ++k)
                out += std::string(kCombinators[(k + p) % 4]) + "div";
            out += "{color:blue}</style>";
            style += out.size();
            element();
            break;
        }
        case 7:  // typefaces of many sizes and families
            for (unsigned k = 0; k < count && element(); ++k)
                out += "<span style=\"font-family:f" + std::to_string(k % (p + 1)) +
                       ";font-size:" + std::to_string(1 + k % 400) + "px\">x</span>";
            break;
        case 8:  // a sheet of the folder, linked and imported
            out = "<link rel=stylesheet href=\"" + SheetName(p) + "\"><style>@import url(" + SheetName(p + count) +
                  ");</style>";
            element(2);
            break;
        default: {  // the input's next bytes as they are
            const size_t take = std::min<size_t>(count % 512, size - (i + 4));
            out.assign(reinterpret_cast<const char*>(data + i + 4), take);
            i += take;
            text += take;
            break;
        }
        }
        page += out;
    }
    return page + "</BODY></HTML>";
}

}  // namespace fuzzpage
