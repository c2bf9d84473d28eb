// Recording of drawing calls.

#include <cstring>
#include <sstream>

#include "platform/gdi/gdi_internal.h"

using namespace pvgdi;

namespace {

// The sink set by PvSetGlobalGdiRecorder that receives records from every DC; nullptr means no
// global recording.
std::vector<PvGdiRecord>* g_global = nullptr;

}  // namespace

namespace pvgdi {

RecordScope::RecordScope(HDC dc, const char* call) : m_dc(dc)
{
    // depth counts nested drawing calls on this DC; only the outermost call (depth 0 before the
    // increment) allocates a record, and only when some sink exists, so calls made inside a
    // drawing call are not recorded again.
    if (dc->depth++ == 0 && (dc->recorder || g_global)) {
        m_rec = new PvGdiRecord;
        m_rec->call = call;
    }
}

RecordScope::~RecordScope()
{
    // depth is decremented even when no record was made, keeping it balanced with the constructor.
    --m_dc->depth;
    if (!m_rec) return;
    if (m_dc->recorder) m_dc->recorder->push_back(*m_rec);
    // When the global sink is the same vector as the DC's recorder, the record is pushed only
    // once.
    if (g_global && g_global != m_dc->recorder) g_global->push_back(*m_rec);
    delete m_rec;
}

void RecordScope::set(const RECT& r, COLORREF c1, COLORREF c2, UINT flags, LPCTSTR text, int n)
{
    if (!m_rec) return;
    PvGdiRecord& rec = *m_rec;
    const DCState& s = m_dc->st;
    rec.rect = r;
    rec.color = c1;
    rec.color2 = c2;
    rec.flags = flags;
    // A negative n takes the text up to its terminator.
    if (text) rec.text = n < 0 ? CString(text) : CString(text, n);
    rec.textColor = s.textColor;
    rec.bkColor = s.bkColor;
    rec.bkMode = s.bkMode;
    rec.textAlign = s.textAlign;
    // Pen, brush and font fields keep their zero or empty defaults when nothing of that kind is
    // selected.
    if (s.pen) {
        rec.penColor = s.pen->color;
        rec.penStyle = int(s.pen->style & PS_STYLE_MASK);
    }
    if (s.brush) {
        rec.brushColor = s.brush->color;
        rec.brushStyle = int(s.brush->style);
    }
    if (s.font) {
        // lfFaceName need not be terminated, so its length is bounded by LF_FACESIZE.
        rec.fontFace = CString(std::string(s.font->lf.lfFaceName, strnlen(s.font->lf.lfFaceName, LF_FACESIZE)));
        rec.fontHeight = s.font->lf.lfHeight;
        rec.fontWeight = s.font->lf.lfWeight;
        rec.fontItalic = s.font->lf.lfItalic;
    }
}

}  // namespace pvgdi

std::string PvGdiRecord::ToString() const
{
    std::ostringstream o;
    o << call << " (" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << ")";
    if (!text.IsEmpty()) o << " \"" << text.GetString() << "\"";
    o << std::hex << " flags=0x" << flags << " color=0x" << color;
    if (color2) o << " color2=0x" << color2;
    // std::dec is restored before the mode, so bkMode and the font height and weight print in
    // decimal while flags and colours print in hex.
    o << " text=0x" << textColor << " bk=0x" << bkColor << std::dec << " mode=" << bkMode;
    if (!fontFace.IsEmpty()) o << " font=" << fontFace.GetString() << "/" << fontHeight << "/" << fontWeight;
    return o.str();
}

CRecordingDC::CRecordingDC(int width, int height)
{
    CreateCompatibleDC(nullptr);
    CDC screen;
    screen.CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    // The screen IC is not a memory DC, so the new bitmap is colour; clamping to 1 keeps a zero
    // size from taking the 1x1 monochrome branch of CreateCompatibleBitmap.
    m_bitmap.CreateCompatibleBitmap(&screen, std::max(1, width), std::max(1, height));
    m_pOldBitmap = SelectObject(&m_bitmap);
    // The white fill happens before the recorder is set, so it is not among m_records.
    PatBlt(0, 0, width, height, WHITENESS);
    m_hDC->recorder = &m_records;
}

CRecordingDC::~CRecordingDC()
{
    if (m_hDC) {
        // The recorder is cleared first so that restoring the old bitmap and deleting the DC
        // append nothing to m_records.
        m_hDC->recorder = nullptr;
        if (m_pOldBitmap) SelectObject(m_pOldBitmap);
        DeleteDC();
    }
}

std::vector<PvGdiRecord> CRecordingDC::Find(std::string_view call) const
{
    std::vector<PvGdiRecord> out;
    for (const auto& r : m_records)
        if (r.call == call) out.push_back(r);
    return out;
}

int CRecordingDC::Count(std::string_view call) const
{
    int n = 0;
    // The bool comparison adds 1 for each matching record.
    for (const auto& r : m_records) n += r.call == call;
    return n;
}

std::string CRecordingDC::Dump() const
{
    std::string s;
    for (const auto& r : m_records) s += r.ToString() + "\n";
    return s;
}

void PvSetGlobalGdiRecorder(std::vector<PvGdiRecord>* sink) { g_global = sink; }

void PvSetDCRecorder(CDC* pDC, std::vector<PvGdiRecord>* sink)
{
    // Does nothing when the CDC has no DC attached.
    if (pDC && pDC->m_hDC) pDC->m_hDC->recorder = sink;
}
