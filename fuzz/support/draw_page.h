#pragma once
// A page laid out and drawn on a 320 x 200 image, as the HTML pane shows it. A page that nests
// more boxes sized by their content than a layout can afford must have been flattened.

#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"
#include "platform/html/htmlpage.h"
#include "platform/html/nesting.h"

#include <cstdlib>

#include <string>

inline void DrawPage(const std::string& html, const char* address)
{
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(320, 200, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    pvhtml::Page page;
    page.Load(html, address);
    if (page.ContentSizedNesting() > pvhtml::kMaxContentSizedNesting) std::abort();
    page.Layout(320, 200);
    page.Draw(&dc, 0, 0, CRect(0, 0, 320, 200));
    page.LinkAt(10, 10);
    dc.SelectObject(old);
}
