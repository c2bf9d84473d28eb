/*
 * Defines the numeric codes and record layouts through which callers talk to the GDI emulation,
 * and declares the handle-level entry points that take and return opaque handles such as HGDIOBJ
 * and HDC. The defaults of the per-DC state (PS_SOLID, BS_SOLID, OPAQUE, R2_COPYPEN, TA_LEFT |
 * TA_TOP, ALTERNATE, BLACKONWHITE, MM_TEXT) are drawn from these codes. Objects are created,
 * selected into a DC, and later deleted; the DC keeps its own reference on each selected object.
 * As a result, a deleted object's record lives on until no DC has it selected.
 */
#pragma once
// GDI constants and records with their documented numeric values (they reach files, styles
// and the grid's stored settings), plus the handle-level free functions.

#include "platform/base/pvdefs.h"
#include "platform/sys/system.h"  // COLOR_* indexes, GetSysColor

typedef int* LPINT;

// ---- Object types (GetObjectType) ----
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
// A memory DC reports its own type code rather than OBJ_DC.
#define OBJ_MEMDC 10

// ---- Stock objects ----
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
// Both names give the same stock index, so both yield the same stock object.
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// ---- Pens ----
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
// A pen's style word packs three fields, which these masks separate. For example, PS_GEOMETRIC |
// PS_ENDCAP_FLAT | PS_DASH is 0x00010201; masking gives 1 (dash), 0x200 (flat caps) and 0x10000
// (geometric).
#define PS_STYLE_MASK 0x0000000F
// The round cap, round join and cosmetic values are zero, so a bare PS_SOLID word means a cosmetic
// solid pen with round caps and joins.
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000

// ---- Brushes ----
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
// For pattern brushes, LOGBRUSH.lbHatch carries the HBITMAP instead of a hatch style.
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5

// ---- Background modes, ROP2, fill and stretch modes ----
#define TRANSPARENT 1
#define OPAQUE 2
// Each code minus one is a 4-bit truth table over pen and destination. R2_COPYPEN gives 12 (binary
// 1100), which is the pen alone. R2_XORPEN gives 6 (0110), which is pen XOR destination. R2_NOP
// gives 10 (1010), which leaves the destination unchanged.
#define R2_BLACK 1
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define ALTERNATE 1
#define WINDING 2
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE

// ---- Ternary raster operations ----
#define SRCCOPY 0x00CC0020
// Byte 2 of each code is the 8-bit table that Rop3 takes, evaluated over P=0xF0, S=0xCC and
// D=0xAA. SRCCOPY gives 0xCC, which is the source. SRCAND gives 0x88, which is 0xCC & 0xAA.
// PATINVERT gives 0x5A, which is 0xF0 ^ 0xAA.
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATCOPY 0x00F00021
#define PATPAINT 0x00FB0A09
#define PATINVERT 0x005A0049
#define DSTINVERT 0x00550009
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// ---- Mapping modes ----
#define MM_TEXT 1
// Modes 2 to 6 are fixed physical units with y pointing up. MM_ISOTROPIC and MM_ANISOTROPIC scale
// through the window and viewport extents.
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// ---- Regions ----
#define ERROR 0
// These are the complexity answers of region calls; ERROR (0) doubles as RGN_ERROR.
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// ---- Text alignment and output ----
#define TA_NOUPDATECP 0
// The fields overlap, so compare masked values rather than testing single bits. TA_CENTER (6)
// contains the TA_RIGHT bit (2), and TA_BASELINE (24) contains TA_BOTTOM (8), so a plain bit test
// for TA_RIGHT also matches centred text.
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE + TA_CENTER + TA_UPDATECP + TA_RTLREADING)
// Both are all ones as unsigned values, so a signed result must be cast before comparing.
#define GDI_ERROR 0xFFFFFFFFu
#define CLR_INVALID 0xFFFFFFFFu
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_RTLREADING 0x0080

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_EDITCONTROL 0x00002000
#define DT_PATH_ELLIPSIS 0x00004000
#define DT_END_ELLIPSIS 0x00008000
#define DT_MODIFYSTRING 0x00010000
#define DT_RTLREADING 0x00020000
#define DT_WORD_ELLIPSIS 0x00040000
#define DT_HIDEPREFIX 0x00100000
#define DT_PREFIXONLY 0x00200000

// ---- Fonts ----
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define CLIP_LH_ANGLES 16
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define ANTIALIASED_QUALITY 4
// lfPitchAndFamily packs the pitch in its low two bits and the family in its high nibble; for
// example, FF_MODERN | FIXED_PITCH is 0x31.
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define FW_EXTRALIGHT 200
#define FW_REGULAR FW_NORMAL
#define FW_DEMIBOLD FW_SEMIBOLD
#define FW_EXTRABOLD 800
#define FW_BLACK FW_HEAVY
// In TEXTMETRIC: set for a VARIABLE-pitch font (the name says the opposite).
#define TMPF_FIXED_PITCH 0x01
// These are bits of TEXTMETRIC.tmPitchAndFamily, alongside the inverted TMPF_FIXED_PITCH.
#define TMPF_VECTOR 0x02
#define TMPF_DEVICE 0x08
#define TMPF_TRUETYPE 0x04
// These values reach FONTENUMPROC through its DWORD argument.
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004
#define LF_FULLFACESIZE 64

// Filled in logical units of the DC.
struct TEXTMETRIC {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    TCHAR tmFirstChar;
    TCHAR tmLastChar;
    TCHAR tmDefaultChar;
    TCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRIC* LPTEXTMETRIC;
// Since NEWTEXTMETRIC is TEXTMETRIC, a NEWTEXTMETRICEX begins with a TEXTMETRIC, so FONTENUMPROC's
// TEXTMETRIC pointer can address one directly.
typedef TEXTMETRIC NEWTEXTMETRIC;
struct NEWTEXTMETRICEX {
    NEWTEXTMETRIC ntmTm;
    DWORD ntmFontSig[6];
};
// It begins with the LOGFONT, so the LOGFONT pointer passed to FONTENUMPROC can point at the whole
// record.
struct ENUMLOGFONTEX {
    LOGFONT elfLogFont;
    BYTE elfFullName[LF_FULLFACESIZE];
    BYTE elfStyle[LF_FACESIZE];
    BYTE elfScript[LF_FACESIZE];
};
// The enumeration passes ENUMLOGFONTEX and NEWTEXTMETRICEX records behind these pointers.
typedef int (*FONTENUMPROC)(const LOGFONT*, const TEXTMETRIC*, DWORD, LPARAM);

// Only lopnWidth.x carries the width.
struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};
struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;  // hatch style, or the HBITMAP of a pattern brush
};
typedef LOGPEN* LPLOGPEN;
typedef LOGBRUSH* LPLOGBRUSH;

// bmWidthBytes is the row stride in bytes.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP* LPBITMAP;

#pragma pack(push, 2)
// Packing to 2 keeps this header at the file's 14 bytes (2+4+2+2+4) and places bfSize at offset 2.
// Natural alignment would place bfSize at offset 4.
struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
#pragma pack(pop)
// A positive biHeight stores rows bottom-up, and a negative one stores them top-down.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
// Blue comes first, unlike COLORREF, whose low byte is red.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
// The colour table runs past the one declared entry, so a palette of n colours needs the header
// plus n RGBQUADs.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// ---- Device capabilities ----
#define DRIVERVERSION 0
// These are indexes for GetDeviceCaps; LOGPIXELSX and LOGPIXELSY answer dots per inch.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMFONTS 22
#define NUMCOLORS 24
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
// These are answers for the TECHNOLOGY index; they are unrelated to the DrawText DT_ flags despite
// the shared prefix.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
// These are bits answered for the RASTERCAPS index.
#define RC_BITBLT 1
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000
#define RC_DIBTODEV 0x0200

// ---- DrawEdge ----
#define BDR_RAISEDOUTER 0x0001
// Edge styles combine one outer and one inner bit; for example, EDGE_ETCHED is 0x2 | 0x4 = 6.
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
// BF_RECT is 0xF, meaning all four sides.
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000

// ---- DrawFrameControl ----
#define DFC_CAPTION 1
// The low byte of a DFCS_ state depends on the DFC kind. DFCS_SCROLLDOWN and DFCS_BUTTONRADIOIMAGE
// are both 1, so the kind is needed to read it. The bits from 0x0100 upward are shared by all
// kinds.
#define DFC_MENU 2
#define DFC_SCROLL 3
#define DFC_BUTTON 4
#define DFCS_BUTTONCHECK 0x0000
#define DFCS_BUTTONRADIOIMAGE 0x0001
#define DFCS_BUTTONRADIOMASK 0x0002
#define DFCS_BUTTONRADIO 0x0004
#define DFCS_BUTTON3STATE 0x0008
#define DFCS_BUTTONPUSH 0x0010
#define DFCS_SCROLLUP 0x0000
#define DFCS_SCROLLDOWN 0x0001
#define DFCS_SCROLLLEFT 0x0002
#define DFCS_SCROLLRIGHT 0x0003
#define DFCS_SCROLLCOMBOBOX 0x0005
#define DFCS_SCROLLSIZEGRIP 0x0008
#define DFCS_INACTIVE 0x0100
#define DFCS_PUSHED 0x0200
#define DFCS_CHECKED 0x0400
#define DFCS_TRANSPARENT 0x0800
#define DFCS_HOT 0x1000
#define DFCS_ADJUSTRECT 0x2000
#define DFCS_FLAT 0x4000
#define DFCS_MONO 0x8000

// ---- Printing ----
struct DOCINFO {
    int cbSize;
    LPCTSTR lpszDocName;
    LPCTSTR lpszOutput;
    LPCTSTR lpszDatatype;
    DWORD fwType;
};
// The failure answer of the printing calls.
#define SP_ERROR (-1)

// ---- Handle-level functions ----
HGDIOBJ GetStockObject(int nIndex);
// The brush of a system colour; owned by the system, DeleteObject ignores it.
HBRUSH GetSysColorBrush(int nIndex);
BOOL DeleteObject(HGDIOBJ hObject);
int GetObject(HGDIOBJ hObject, int cbBuffer, LPVOID lpvObject);
DWORD GetObjectType(HGDIOBJ h);
// The DC takes a reference on the object it selects, which keeps a deleted object's record alive
// while it is still selected.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h);
HFONT CreateFontIndirect(const LOGFONT* lplf);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int iStyle, int cWidth, COLORREF color);
HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const void* lpBits);
// A fresh memory DC starts with the 1 x 1 monochrome stock bitmap selected, so a bitmap must be
// selected into it before drawing shows anything useful.
HDC CreateCompatibleDC(HDC hdc);
// "DISPLAY" gives a screen context; anything else fails (printers come from PvCreatePdfPrinterDC).
HDC CreateDC(LPCTSTR pszDriver, LPCTSTR pszDevice, LPCTSTR pszPort, const void* pdm);
HDC CreateIC(LPCTSTR pszDriver, LPCTSTR pszDevice, LPCTSTR pszPort, const void* pdm);
BOOL DeleteDC(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);
BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC lptm);
BOOL GetTextExtentPoint32(HDC hdc, LPCTSTR lpString, int c, LPSIZE psizl);
// rop is a ternary code like SRCCOPY.
int StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc, int SrcWidth,
                  int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage, DWORD rop);
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
int DrawText(HDC hdc, LPCTSTR lpchText, int cchText, LPRECT lprc, UINT format);
BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags);
BOOL DrawFocusRect(HDC hDC, const RECT* lprc);

// Installed families: one call per family (ANSI character set, script "Western"); the classic
// face names that map onto installed families ("Arial", "Times New Roman", ...) are reported too.
// lpLogfont's lfFaceName restricts to one family when not empty.
int EnumFontFamiliesEx(HDC hdc, LPLOGFONT lpLogfont, FONTENUMPROC lpProc, LPARAM lParam, DWORD dwFlags);
// Unlike EnumFontFamiliesEx, the second argument here is a family name, not a LOGFONT.
int EnumFontFamilies(HDC hdc, LPCTSTR lpLogfont, FONTENUMPROC lpProc, LPARAM lParam);
