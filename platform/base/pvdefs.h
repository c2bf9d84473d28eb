/*
 * Gives Windows names to fixed-width scalar types, narrow-character string pointers, bit-packing
 * and colour macros, debug macros, opaque handle types and the POINT, SIZE, RECT and LOGFONT
 * structs. WORD, DWORD and LONG use fixed-width integers, so they stay 16, 32 and 32 bits whatever
 * the platform's long is. TCHAR is char and _T/TEXT pass literals through unchanged, so all text
 * is narrow. The handle macro gives each handle its own pointer type.
 */
#pragma once
// The Windows-style scalar types, handles and helper macros the program is written in.
// Values that can reach a file, the clipboard or another process keep their documented numbers.

#include <cassert>
#include <cstddef>
#include <cstdint>

// BOOL is a plain int, so any nonzero value is true. A BOOL holding 2 is true yet not equal to
// TRUE, so test against FALSE or by truth.
typedef int BOOL;
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// A fixed 32-bit LONG keeps POINT and RECT the same size on every platform.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef unsigned int UINT;
typedef int INT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef char TCHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef long HRESULT;

typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;

// Literals are narrow, so _T("a") is just "a".
#define _T(x) x
#define TEXT(x) x

// Low byte first: MAKEWORD(0x34, 0x12) is 0x1234. Each argument is masked to 8 bits before
// shifting.
#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// MAKELONG(0x5678, 0x1234) is 0x12345678. The high half is widened to DWORD before the shift.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// LOWORD and HIWORD are unsigned, so HIWORD(0xFFFF0005) is 0xFFFF. For coordinates, GET_Y_LPARAM
// below sign-extends that to -1.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

// Red is the lowest byte: RGB(1,2,3) is 0x00030201, and GetRValue, GetGValue and GetBValue pick
// those bytes back out.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

#ifndef ASSERT
// ASSERT is the standard assert, so under NDEBUG its argument is not evaluated at all.
#define ASSERT(f) assert(f)
#endif
// VERIFY always evaluates its expression, keeping side effects, but never checks the result.
#define VERIFY(f) ((void)(f))
// These debug helpers expand to nothing and discard their arguments.
#define ASSERT_VALID(p) ((void)0)
#define TRACE(...) ((void)0)
#define TRACE0(s) ((void)0)
#define UNUSED_ALWAYS(x) ((void)(x))

#define MAX_PATH 260
#define LF_FACESIZE 32

// Opaque handles: each layer defines the struct behind its own handle.
#define PV_DECLARE_HANDLE(name)                                                                                        \
    struct name##__;                                                                                                   \
    typedef struct name##__* name
// Each handle points to its own incomplete struct, so an HWND will not convert to an HDC without a
// cast.
PV_DECLARE_HANDLE(HWND);
PV_DECLARE_HANDLE(HINSTANCE);
PV_DECLARE_HANDLE(HMENU);
PV_DECLARE_HANDLE(HACCEL);
PV_DECLARE_HANDLE(HDC);
PV_DECLARE_HANDLE(HGDIOBJ);
PV_DECLARE_HANDLE(HFONT);
PV_DECLARE_HANDLE(HPEN);
PV_DECLARE_HANDLE(HBRUSH);
PV_DECLARE_HANDLE(HBITMAP);
PV_DECLARE_HANDLE(HRGN);
PV_DECLARE_HANDLE(HPALETTE);
PV_DECLARE_HANDLE(HICON);
PV_DECLARE_HANDLE(HKEY);
PV_DECLARE_HANDLE(HGLOBAL);
// HCURSOR and HMODULE are aliases, the same types as HICON and HINSTANCE, while HANDLE is an
// untyped void pointer.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef void* HANDLE;

// CRect::TopLeft and BottomRight depend on this two-LONG layout matching RECT's halves.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;
typedef SIZE* LPSIZE;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct LOGFONT {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The face name lives inside the struct as a fixed array of LF_FACESIZE chars, zero terminator
    // included.
    TCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONT* LPLOGFONT;
typedef LOGFONT LOGFONTA;

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define OEM_CHARSET 255
