/*
 * Adds arithmetic and rectangle set operations to the plain POINT, SIZE and RECT structs. Mixed
 * operators follow one pattern. A point plus or minus a size gives a point, and a point minus a
 * point gives a size. A rectangle plus or minus a point or size is moved, and a rectangle plus or
 * minus a RECT pointer grows or shrinks per side. Rectangles are half-open: the right and bottom
 * edges are excluded, and left >= right or top >= bottom means empty. IntersectRect, UnionRect and
 * SubtractRect read their operands before writing *this, so *this may be one of them. The CPoint
 * and CSize operators that return CRect are defined after CRect is complete.
 */
#pragma once
// CPoint, CSize and CRect: thin value wrappers over POINT, SIZE and RECT.
// They add no members, so a CRect* may be passed wherever a RECT* is expected.

#include <algorithm>

#include "platform/base/pvdefs.h"

// Forward declarations let CPoint declare operators that return CSize and CRect before those
// classes exist.
class CSize;
class CRect;

class CPoint : public POINT {
public:
    // clang-format off
    CPoint() { x = 0; y = 0; }
    CPoint(int initX, int initY) { x = initX; y = initY; }
    // These constructors are not explicit, so a plain POINT or SIZE converts silently wherever a
    // CPoint is taken.
    CPoint(POINT pt) { x = pt.x; y = pt.y; }
    CPoint(SIZE size) { x = size.cx; y = size.cy; }
    // Unpacks the signed coordinates of a mouse-message lParam.
    explicit CPoint(DWORD dwPoint) { x = (SHORT)LOWORD(dwPoint); y = (SHORT)HIWORD(dwPoint); }

    void Offset(int xOffset, int yOffset) { x += xOffset; y += yOffset; }
    void Offset(POINT pt) { x += pt.x; y += pt.y; }
    void Offset(SIZE size) { x += size.cx; y += size.cy; }
    void SetPoint(int X, int Y) { x = X; y = Y; }

    // Comparison with a plain POINT works through this overload; CPoint against CPoint uses the
    // exact one below.
    bool operator==(POINT pt) const { return x == pt.x && y == pt.y; }
    // Exact overloads keep C++20's reversed candidates from making CPoint == CPoint ambiguous.
    bool operator==(const CPoint& pt) const { return x == pt.x && y == pt.y; }
    bool operator!=(POINT pt) const { return !(*this == pt); }
    void operator+=(SIZE size) { x += size.cx; y += size.cy; }
    void operator-=(SIZE size) { x -= size.cx; y -= size.cy; }
    void operator+=(POINT pt) { x += pt.x; y += pt.y; }
    void operator-=(POINT pt) { x -= pt.x; y -= pt.y; }
    // clang-format on

    inline CPoint operator+(SIZE size) const;
    inline CPoint operator-(SIZE size) const;
    // Negates both coordinates, e.g. (3,-4) becomes (-3,4).
    CPoint operator-() const { return CPoint(-x, -y); }
    inline CPoint operator+(POINT pt) const;
    // The difference of two points is the offset between them, e.g. (5,7) - (2,3) gives the size
    // (3,4).
    inline CSize operator-(POINT pt) const;
    // Moves the rectangle by this point rather than inflating it, e.g. CPoint(2,3) + &r with r =
    // (0,0,10,10) gives (2,3,12,13).
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CSize : public SIZE {
public:
    // clang-format off
    CSize() { cx = 0; cy = 0; }
    CSize(int initCX, int initCY) { cx = initCX; cy = initCY; }
    CSize(SIZE size) { cx = size.cx; cy = size.cy; }
    CSize(POINT pt) { cx = pt.x; cy = pt.y; }
    // As in CPoint, the halves are sign-extended through SHORT, so a high word of 0xFFFF gives cy
    // = -1.
    explicit CSize(DWORD dwSize) { cx = (SHORT)LOWORD(dwSize); cy = (SHORT)HIWORD(dwSize); }

    void SetSize(int CX, int CY) { cx = CX; cy = CY; }

    bool operator==(SIZE size) const { return cx == size.cx && cy == size.cy; }
    bool operator==(const CSize& size) const { return cx == size.cx && cy == size.cy; }
    bool operator!=(SIZE size) const { return !(*this == size); }
    void operator+=(SIZE size) { cx += size.cx; cy += size.cy; }
    void operator-=(SIZE size) { cx -= size.cx; cy -= size.cy; }

    CSize operator+(SIZE size) const { return CSize(cx + size.cx, cy + size.cy); }
    CSize operator-(SIZE size) const { return CSize(cx - size.cx, cy - size.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    // A size plus a point gives a point, matching CPoint + SIZE in the other order.
    CPoint operator+(POINT pt) const { return CPoint(cx + pt.x, cy + pt.y); }
    CPoint operator-(POINT pt) const { return CPoint(cx - pt.x, cy - pt.y); }
    // clang-format on
    inline CRect operator+(const RECT* lpRect) const;
    inline CRect operator-(const RECT* lpRect) const;
};

class CRect : public RECT {
public:
    // clang-format off
    CRect() { left = top = right = bottom = 0; }
    // The coordinates are stored as given, with no normalizing, so a rectangle built inverted
    // stays inverted.
    CRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
    CRect(const RECT& src) { CopyRect(&src); }
    CRect(const RECT* lpSrc) { CopyRect(lpSrc); }
    // Right and bottom come from the size, e.g. point (2,3) and size (4,5) give (2,3,6,8).
    CRect(POINT point, SIZE size) { left = point.x; top = point.y; right = left + size.cx; bottom = top + size.cy; }
    CRect(POINT topLeft, POINT bottomRight)
        { left = topLeft.x; top = topLeft.y; right = bottomRight.x; bottom = bottomRight.y; }

    // Width and Height are negative for an inverted rectangle. Call NormalizeRect first when a
    // magnitude is needed.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(right - left, bottom - top); }
    // RECT's left/top and right/bottom pairs have the same LONG layout as POINT's x/y, so the
    // rectangle is read as two consecutive points. The returned reference points into this
    // rectangle, and writing through it moves that corner.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
    // Integer division truncates toward zero: (0,0,5,5) gives (2,2), and left -3 with right 0
    // gives x = -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // These implicit conversions let a CRect be passed straight to functions taking RECT pointers.
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    // Inverted and zero-width rectangles both count as empty.
    BOOL IsRectEmpty() const { return left >= right || top >= bottom; }
    // Null is all zeros, a stricter test than empty: (5,5,5,5) is empty but not null.
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    // Right and bottom edges lie outside the rectangle.
    BOOL PtInRect(POINT pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

    void SetRect(int x1, int y1, int x2, int y2) { left = x1; top = y1; right = x2; bottom = y2; }
    void SetRect(POINT topLeft, POINT bottomRight) { SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y); }
    void SetRectEmpty() { left = top = right = bottom = 0; }
    // lpSrc must point to a valid RECT; it is read field by field.
    void CopyRect(LPCRECT lpSrc) { left = lpSrc->left; top = lpSrc->top; right = lpSrc->right; bottom = lpSrc->bottom; }
    BOOL EqualRect(LPCRECT r) const
        { return left == r->left && top == r->top && right == r->right && bottom == r->bottom; }

    // Both opposite edges move, so the width grows by 2x: (0,0,10,10) inflated by (2,1) becomes
    // (-2,-1,12,11).
    void InflateRect(int x, int y) { left -= x; top -= y; right += x; bottom += y; }
    void InflateRect(SIZE size) { InflateRect(size.cx, size.cy); }
    // The RECT's fields are per-side amounts here, not coordinates. Each side moves outward by its
    // own value.
    void InflateRect(LPCRECT r) { left -= r->left; top -= r->top; right += r->right; bottom += r->bottom; }
    void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
    // Deflating is inflating by the negated amounts.
    void DeflateRect(int x, int y) { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) { InflateRect(-size.cx, -size.cy); }
    void DeflateRect(LPCRECT r) { left += r->left; top += r->top; right -= r->right; bottom -= r->bottom; }
    void DeflateRect(int l, int t, int r, int b) { left += l; top += t; right -= r; bottom -= b; }

    void OffsetRect(int x, int y) { left += x; right += x; top += y; bottom += y; }
    void OffsetRect(POINT pt) { OffsetRect(pt.x, pt.y); }
    void OffsetRect(SIZE size) { OffsetRect(size.cx, size.cy); }
    // clang-format on
    void NormalizeRect()
    {
        // Swaps only the inverted axis, e.g. (10,0,2,5) becomes (2,0,10,5).
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    // Empty result (all zero) when the two do not overlap; returns whether they do.
    BOOL IntersectRect(LPCRECT r1, LPCRECT r2)
    {
        // The overlap is the larger of the near edges and the smaller of the far edges:
        // (0,0,10,10) and (5,5,20,20) give (5,5,10,10). The temporary lets r1 or r2 be this.
        CRect r(std::max(r1->left, r2->left), std::max(r1->top, r2->top), std::min(r1->right, r2->right),
                std::min(r1->bottom, r2->bottom));
        // Rectangles that only touch, such as (0,0,5,5) and (5,0,10,5), give left == right and so
        // count as not overlapping.
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // Empty operands are ignored; returns whether the union is non-empty.
    BOOL UnionRect(LPCRECT r1, LPCRECT r2)
    {
        // The operands are copied before *this is written, so operator|= can pass this as r1.
        const CRect a(r1), b(r2);
        if (a.IsRectEmpty() && b.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        if (a.IsRectEmpty()) {
            *this = b;
            return TRUE;
        }
        if (b.IsRectEmpty()) {
            *this = a;
            return TRUE;
        }
        // The result is the bounding box and may cover area in neither operand: (0,0,1,1) and
        // (5,5,6,6) give (0,0,6,6).
        SetRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
        return TRUE;
    }
    // r1 minus r2, only when r2 covers a whole side of r1 so the rest is still a rectangle.
    BOOL SubtractRect(LPCRECT r1, LPCRECT r2)
    {
        CRect a(r1);
        const CRect b(r2);
        CRect inter;
        if (a.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        // r2 misses r1 entirely, so r1 comes back whole.
        if (!inter.IntersectRect(&a, &b)) {
            *this = a;
            return TRUE;
        }
        // coversX means r2 spans r1's full width; coversY means it spans the full height.
        const bool coversX = b.left <= a.left && b.right >= a.right;
        const bool coversY = b.top <= a.top && b.bottom >= a.bottom;
        if (coversX && coversY) {
            SetRectEmpty();
            return FALSE;
        }
        // Example: r1 (0,0,10,10) and r2 (-5,0,15,4) give coversX, and r2 starts at or above r1's
        // top, so the top moves to 4, leaving (0,4,10,10). When r2 spans the width but lies
        // strictly inside vertically, neither branch runs and r1 stays whole.
        if (coversX) {
            if (b.top <= a.top)
                a.top = b.bottom;
            else if (b.bottom >= a.bottom)
                a.bottom = b.top;
        } else if (coversY) {
            // Same as the coversX branch, on the horizontal axis.
            if (b.left <= a.left)
                a.left = b.right;
            else if (b.right >= a.right)
                a.right = b.left;
        }
        *this = a;
        return TRUE;
    }

    // clang-format off
    void operator=(const RECT& src) { CopyRect(&src); }
    // An exact CRect overload, as in CPoint, keeps CRect == CRect from being ambiguous.
    bool operator==(const RECT& r) const { return EqualRect(&r); }
    bool operator==(const CRect& r) const { return EqualRect(&r); }
    bool operator!=(const RECT& r) const { return !EqualRect(&r); }
    // A point or size moves the rectangle, while a RECT pointer inflates it per side through
    // InflateRect(LPCRECT).
    void operator+=(POINT pt) { OffsetRect(pt); }
    void operator+=(SIZE size) { OffsetRect(size); }
    void operator+=(LPCRECT r) { InflateRect(r); }
    void operator-=(POINT pt) { OffsetRect(-pt.x, -pt.y); }
    void operator-=(SIZE size) { OffsetRect(-size.cx, -size.cy); }
    void operator-=(LPCRECT r) { DeflateRect(r); }
    // Passes this as r1. IntersectRect builds its result in a temporary, so the read is not
    // spoiled by the write.
    void operator&=(const RECT& r) { IntersectRect(this, &r); }
    void operator|=(const RECT& r) { UnionRect(this, &r); }

    CRect operator+(POINT pt) const { CRect r(*this); r.OffsetRect(pt); return r; }
    CRect operator-(POINT pt) const { CRect r(*this); r.OffsetRect(-pt.x, -pt.y); return r; }
    CRect operator+(SIZE size) const { CRect r(*this); r.OffsetRect(size); return r; }
    CRect operator-(SIZE size) const { CRect r(*this); r.OffsetRect(-size.cx, -size.cy); return r; }
    CRect operator+(LPCRECT lpRect) const { CRect r(*this); r.InflateRect(lpRect); return r; }
    CRect operator-(LPCRECT lpRect) const { CRect r(*this); r.DeflateRect(lpRect); return r; }
    // Gives an all-zero rectangle when the two do not overlap.
    CRect operator&(const RECT& r2) const { CRect r; r.IntersectRect(this, &r2); return r; }
    CRect operator|(const RECT& r2) const { CRect r; r.UnionRect(this, &r2); return r; }
    // clang-format on
};

// clang-format off
inline CPoint CPoint::operator+(SIZE size) const { return CPoint(x + size.cx, y + size.cy); }
// These are defined here because they need CRect complete.
inline CPoint CPoint::operator-(SIZE size) const { return CPoint(x - size.cx, y - size.cy); }
inline CPoint CPoint::operator+(POINT pt) const { return CPoint(x + pt.x, y + pt.y); }
inline CSize CPoint::operator-(POINT pt) const { return CSize(x - pt.x, y - pt.y); }
// Offsets, not inflates, the rectangle by this point, like CRect + POINT.
inline CRect CPoint::operator+(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(x, y); return r; }
inline CRect CPoint::operator-(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(-x, -y); return r; }
inline CRect CSize::operator+(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(cx, cy); return r; }
inline CRect CSize::operator-(const RECT* lpRect) const { CRect r(lpRect); r.OffsetRect(-cx, -cy); return r; }
// clang-format on
