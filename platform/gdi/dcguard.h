#pragma once
// Restores what a drawing step selected into a DC and the text attributes it changed, on scope
// exit, so a caller's DC is never left with a foreign font or colour (also on early returns and
// exceptions). Only what the guard was asked to save is restored.

#include "platform/gdi/dc.h"
#include "platform/gdi/gdiobj.h"

class CDCStateGuard {
public:
    explicit CDCStateGuard(CDC* pDC) : m_pDC(pDC) {}
    ~CDCStateGuard() { Restore(); }
    CDCStateGuard(const CDCStateGuard&) = delete;
    CDCStateGuard& operator=(const CDCStateGuard&) = delete;

    // The first selection of each kind remembers what it replaced; later ones only select.
    void SelectFont(CFont* pFont) { Select(pFont, m_pOldFont, m_bFont); }
    // Takes over a font the caller already selected (the one it replaced is restored).
    void AdoptOldFont(CFont* pOld)
    {
        if (pOld) Keep(pOld, m_pOldFont, m_bFont);
    }
    void SelectBitmap(CBitmap* pBitmap) { Select(pBitmap, m_pOldBitmap, m_bBitmap); }
    void SelectPen(CPen* pPen) { Select(pPen, m_pOldPen, m_bPen); }
    void SelectBrush(CBrush* pBrush) { Select(pBrush, m_pOldBrush, m_bBrush); }
    void SetTextColor(COLORREF c) { Keep(m_pDC->SetTextColor(c), m_oldTextColor, m_bTextColor); }
    void SetBkColor(COLORREF c) { Keep(m_pDC->SetBkColor(c), m_oldBkColor, m_bBkColor); }
    void SetBkMode(int n) { Keep(m_pDC->SetBkMode(n), m_nOldBkMode, m_bBkMode); }
    void SetTextAlign(UINT n) { Keep(m_pDC->SetTextAlign(n), m_nOldTextAlign, m_bTextAlign); }
    void SetViewportOrg(CPoint pt) { Keep(m_pDC->SetViewportOrg(pt), m_ptOldViewportOrg, m_bViewportOrg); }

    // Puts back now what was saved, for a step that must see the DC as it was before the scope ends.
    void Restore()
    {
        if (!m_pDC) return;
        if (m_bFont) m_pDC->SelectObject(m_pOldFont);
        if (m_bPen) m_pDC->SelectObject(m_pOldPen);
        if (m_bBrush) m_pDC->SelectObject(m_pOldBrush);
        if (m_bBitmap) m_pDC->SelectObject(m_pOldBitmap);
        if (m_bTextColor) m_pDC->SetTextColor(m_oldTextColor);
        if (m_bBkColor) m_pDC->SetBkColor(m_oldBkColor);
        if (m_bBkMode) m_pDC->SetBkMode(m_nOldBkMode);
        if (m_bTextAlign) m_pDC->SetTextAlign(m_nOldTextAlign);
        if (m_bViewportOrg) m_pDC->SetViewportOrg(m_ptOldViewportOrg);
        m_bFont = m_bPen = m_bBrush = m_bBitmap = false;
        m_bTextColor = m_bBkColor = m_bBkMode = m_bTextAlign = m_bViewportOrg = false;
    }

private:
    template <class T> void Select(T* pNew, T*& pOld, bool& bSaved)
    {
        if (!pNew || !m_pDC) return;
        T* pPrev = m_pDC->SelectObject(pNew);
        if (!bSaved) {
            pOld = pPrev;
            bSaved = pPrev != nullptr;
        }
    }

    template <class T> static void Keep(T old, T& saved, bool& bSaved)
    {
        if (!bSaved) {
            saved = old;
            bSaved = true;
        }
    }

    CDC* m_pDC;
    CFont* m_pOldFont = nullptr;
    CBitmap* m_pOldBitmap = nullptr;
    CPen* m_pOldPen = nullptr;
    CBrush* m_pOldBrush = nullptr;
    COLORREF m_oldTextColor = 0;
    COLORREF m_oldBkColor = 0;
    int m_nOldBkMode = 0;
    UINT m_nOldTextAlign = 0;
    CPoint m_ptOldViewportOrg;
    bool m_bFont = false, m_bPen = false, m_bBrush = false, m_bBitmap = false;
    bool m_bTextColor = false, m_bBkColor = false, m_bBkMode = false, m_bTextAlign = false;
    bool m_bViewportOrg = false;
};

// Restores a DC's clip region (and everything else SaveDC keeps) on scope exit, so a step may
// narrow the clipping for what it draws.
class CDCClipGuard {
public:
    explicit CDCClipGuard(CDC* pDC) : m_pDC(pDC), m_nSaved(pDC ? pDC->SaveDC() : 0) {}
    ~CDCClipGuard()
    {
        if (m_pDC && m_nSaved) m_pDC->RestoreDC(m_nSaved);
    }
    CDCClipGuard(const CDCClipGuard&) = delete;
    CDCClipGuard& operator=(const CDCClipGuard&) = delete;

private:
    CDC* m_pDC;
    int m_nSaved;
};
