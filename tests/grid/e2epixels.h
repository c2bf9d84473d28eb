#pragma once
// What the end-to-end tests read back from the programs they run: a command's output, and the
// pixels of a screenshot or of a rendered page.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

// The standard output of a shell command.
inline std::string E2EShell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// A PNG's pixels as 0x00RRGGBB, row by row.
struct E2EPixels {
    int width = 0, height = 0;
    std::vector<uint32_t> px;

    bool Load(const std::filesystem::path& png)
    {
        CBitmap bm;
        if (!bm.PvLoadImageFile(png.c_str())) return false;
        BITMAP info{};
        bm.GetBitmap(&info);
        width = info.bmWidth;
        height = info.bmHeight;
        px.assign(size_t(width) * size_t(height), 0);
        bm.GetBitmapBits(DWORD(px.size() * 4), px.data());
        for (uint32_t& v : px) v &= 0xFFFFFF;
        return true;
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t At(int x, int y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
    // The mean of the three channels, 0 (black) to 255 (white).
    int Level(int x, int y) const
    {
        const uint32_t v = At(x, y);
        return int(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF)) / 3;
    }
};

// The pixels of a rectangle of a PNG, cut to the picture, row by row; empty when it cannot be read.
inline std::vector<uint32_t> E2EPixelsIn(const std::filesystem::path& png, const CRect& rc)
{
    E2EPixels shot;
    std::vector<uint32_t> out;
    if (!shot.Load(png)) return out;
    for (int y = std::max(0, int(rc.top)); y < std::min(int(rc.bottom), shot.height); ++y)
        for (int x = std::max(0, int(rc.left)); x < std::min(int(rc.right), shot.width); ++x)
            out.push_back(shot.At(x, y));
    return out;
}

// Text, ticks, lines and active captions are dark; interiors and faces are not.
inline bool E2EIsDark(uint32_t v) { return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) < 0x180; }

inline int E2ECount(const std::vector<uint32_t>& px, bool (*pred)(uint32_t))
{
    return int(std::count_if(px.begin(), px.end(), pred));
}
