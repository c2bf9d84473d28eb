/*
 * Adapts the formula engine's sheet to the grid's data store. Grid rows and columns start at 1 and
 * map to engine cells with rows from 1 and columns from 0. Values come in through SetValueRowCol
 * or StoreStyleRowCol and are read back as value or expression text. Undo uses cell images:
 * ordinary changes capture each touched cell before its first change. Structure changes capture
 * the whole sheet and, on undo, park it in m_pPending until the grid runs the inverse change and
 * ApplyPending recognises it. Serialize reads into an image first and commits only after the whole
 * archive has loaded.
 */
#include "grid/formula/gxformulasheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "grid/core/gxids.h"
#include "grid/core/gxarchive.h"
#include "grid/core/gxformat.h"
#include "grid/core/gxgrid.h"
#include "grid/core/gxparam.h"
#include "grid/core/gxstate.h"
#include "grid/formula/gxerror.h"
#include "grid/formula/gxeval.h"
#include "grid/formula/gxname.h"
#include "grid/formula/gxrecalc.h"
#include "grid/formula/gxref.h"
#include "platform/base/exceptions.h"
#include "platform/base/scopedvalue.h"
#include "platform/base/textcase.h"
#include "platform/sys/ole.h"

IMPLEMENT_SERIAL(CGXFormulaSheet, CGXData, 1)
IMPLEMENT_DYNAMIC(CGXUndoEngineCellsInfo, CObject)

namespace {

// "Constraint Violation": the base style merged into a cell that violates its constraint.
// Pure red.
constexpr COLORREF kConstraintColor = 255;
// The archive's schema of the sheet's own part.
constexpr WORD kSheetSchema = 1;
// The archive's cell list: each cell begins with 1, the list ends with 0.
constexpr BYTE kCellMark = 1, kEndMark = 0;
// Flag bits of a cell that the archive keeps (bits 15-22 as one byte).
constexpr int kArchivedFlagsShift = 15;
// The flag bits an image keeps: needs recalculation, value changed, cycle, constraint violated.
constexpr uint32_t kImageFlags = GX_CELL_NEEDS_RECALC | GX_CELL_CHANGED | GX_CELL_CYCLE | GX_CELL_CONSTRAINT;

// Grid column c maps to engine column c - 1, so grid column 1 is engine column 0; the header row 0
// and column 0 are outside.
bool InGrid(ROWCOL r, ROWCOL c) { return r >= 1 && c >= 1 && r <= ROWCOL(GX_MAX_ROW) && c - 1 <= ROWCOL(GX_MAX_COL); }
// Values below 1 are clamped to the first row or column instead of failing; callers that must
// reject such values check InGrid first.
int EngineRow(ROWCOL r) { return r < 1 ? 1 : int(r); }
int EngineCol(ROWCOL c) { return c < 1 ? 0 : int(c - 1); }

std::string Number(double d)
{
    char buf[64];
    // Negative zero is zero.
    std::snprintf(buf, sizeof buf, "%.14g", d == 0 ? 0.0 : d);
    return buf;
}

// The grid's number parser when one is installed, else a whole decimal number.
bool ParseNumber(const std::string& text, double& out)
{
    // An empty text is never a number, and SetValueRowCol handles it before asking.
    if (text.empty()) return false;
    if (GXGetAppData()->m_pNumberFormattingImp) return GXParseNumber(text.c_str(), out) != FALSE;
    const char* p = text.c_str();
    char* end = nullptr;
    // Without a formatter, the whole text must be one finite strtod number: "12" and " 12" pass,
    // while "12abc", "inf" and "1e999" fail.
    out = std::strtod(p, &end);
    return end && end != p && *end == '\0' && std::isfinite(out);
}

bool IsDateFormat(unsigned f)
{
    return f == GX_FMT_DAY_MONTH_YEAR || f == GX_FMT_DAY_MONTH || f == GX_FMT_MONTH_YEAR || f == GX_FMT_DATE ||
           f == GX_FMT_DATETIME;
}
bool IsDateOrTimeFormat(unsigned f) { return IsDateFormat(f) || f == GX_FMT_TIME; }

// Every stored cell of the selected pools, collected before any is changed.
std::vector<GXCell*> StoredCells(GXSheet* s, int poolMask)
{
    std::vector<GXCell*> out;
    for (int p = 0; p < 3; ++p) {
        // Bits 0-2 of poolMask select pools 0-2, and only stored cells are listed.
        if (!(poolMask & (1 << p))) continue;
        GXPoolIter it;
        gx_pool_iter_init(&s->pools[p], &it);
        while (GXCell* c = gx_pool_iter_next(&it))
            if (c->Stored()) out.push_back(c);
    }
    return out;
}

// A grid range in engine coordinates; rows, columns and table ranges span the sheet.
bool EngineRange(const CGXCellRange& range, GXRange& out)
{
    ROWCOL top = range.top, bottom = range.bottom, left = range.left, right = range.right;
    // Whole columns or a table cover every row; whole rows or a table cover grid columns 1 to
    // GX_MAX_COL + 1.
    if (range.IsTable() || range.IsCols()) {
        top = 1;
        bottom = GX_MAX_ROW;
    }
    if (range.IsTable() || range.IsRows()) {
        left = 1;
        right = ROWCOL(GX_MAX_COL) + 1;
    }
    // Bounds off the sheet are clamped rather than rejected: a range running past the last row
    // ends at GX_MAX_ROW. A range left empty afterwards returns false.
    top = std::clamp<ROWCOL>(top, 1, GX_MAX_ROW);
    bottom = std::clamp<ROWCOL>(bottom, 1, GX_MAX_ROW);
    left = std::clamp<ROWCOL>(left, 1, ROWCOL(GX_MAX_COL) + 1);
    right = std::clamp<ROWCOL>(right, 1, ROWCOL(GX_MAX_COL) + 1);
    if (bottom < top || right < left) return false;
    return gx_make_range(&out, int(top), int(left - 1), int(bottom), int(right - 1), 0) != 0;
}

// Turns a named node whose name the sheet does not hold into the invalid-reference marker.
void PointNamedNodes(int handle, GXFormula& f)
{
    // Each named node is looked up again by its kept text in this sheet, which gives images and
    // copied formulas pointers into the sheet that receives them.
    for (GXNode& n : f.nodes) {
        if (n.kind != gxNodeNamedCell && n.kind != gxNodeNamedRange) continue;
        GXRange r;
        n.named = gx_find_name(handle, n.text.c_str(), &r);
        if (!n.named) {
            // Operator 26 evaluates to an invalid-reference error value in gx_apply_operator.
            n.kind = gxNodeOperator;
            n.op = 26;  // "??"
            n.first = -1;
            n.range = GXRange{};
            n.text.clear();
        }
    }
}

// The recalculation method 1 for the duration of a change (all affected cells in each pass).
class RecalcMethodScope {
public:
    explicit RecalcMethodScope(int handle) : m_handle(handle), m_old(gx_get_recalc_method(handle))
    {
        gx_set_recalc_method(handle, 1);
    }
    // The previous method comes back on every way out of the scope, early returns included.
    ~RecalcMethodScope() { gx_set_recalc_method(m_handle, m_old); }
    RecalcMethodScope(const RecalcMethodScope&) = delete;
    RecalcMethodScope& operator=(const RecalcMethodScope&) = delete;

private:
    int m_handle;
    int m_old;
};

// A deferred-free bracket over all pools.
class IterationScope {
public:
    // The bracket opens with the pools that gx_begin_iteration returns and closes with them in the
    // destructor, so every return path closes it.
    explicit IterationScope(int handle) : m_handle(handle), m_pools(gx_begin_iteration(handle, GX_POOL_ALL)) {}
    ~IterationScope() { gx_end_iteration(m_handle, m_pools); }
    IterationScope(const IterationScope&) = delete;
    IterationScope& operator=(const IterationScope&) = delete;

private:
    int m_handle;
    int m_pools;
};

// What a whole image waits for, or a structure change that was done.
CGXUndoEngineCellsInfo::Expected Expect(int kind, ROWCOL a = 0, ROWCOL b = 0, ROWCOL c = 0,
                                        std::vector<DWORD> order = {})
{
    // ApplyPending compares the whole value, order included; for sorts, order holds the
    // permutation the image waits for.
    CGXUndoEngineCellsInfo::Expected e;
    e.kind = kind;
    e.a = a;
    e.b = b;
    e.c = c;
    e.order = std::move(order);
    return e;
}

void ThrowBadArchive() { AfxThrowArchiveException(CArchiveException::badIndex); }

}  // namespace

// ---- Images ----

GXCellImage& GXCellImage::operator=(const GXCellImage& other)
{
    // The formula and style are duplicated, so two images never share them.
    if (this == &other) return *this;
    row = other.row;
    column = other.column;
    present = other.present;
    flags = other.flags;
    number = other.number;
    text = other.text;
    error_code = other.error_code;
    formula.reset(other.formula ? new GXFormula(*other.formula) : nullptr);
    style.reset(other.style ? other.style->Clone() : nullptr);
    return *this;
}

GXCellImage gx_cell_image(const GXCell* cell)
{
    GXCellImage img;
    // A null cell gives present = false. CaptureCell then sets the place, so restoring such an
    // image removes whatever is there.
    if (!cell) return img;
    img.row = cell->row;
    img.column = cell->column;
    img.present = true;
    // Only the type, kind and kImageFlags bits survive, so a restored cell starts without other
    // state flags such as visited.
    img.flags = cell->flags & (GX_CELL_TYPE_MASK | GX_CELL_KIND_MASK | kImageFlags);
    switch (cell->Kind()) {
    case gxValNumber: img.number = cell->value.number; break;
    case gxLongText:
    case gxShortText: img.text = cell->Text(); break;
    case gxError: img.error_code = cell->value.error.code; break;
    default: break;
    }
    if (cell->formula) {
        img.formula = std::make_unique<GXFormula>(*cell->formula);
        // The image can outlive the name entries, for example after a name is deleted or the sheet
        // is emptied. gx_cell_from_image points the nodes again by name.
        for (GXNode& n : img.formula->nodes) n.named = nullptr;
    }
    if (cell->style) img.style.reset(cell->style->Clone());
    return img;
}

GXCell* gx_cell_from_image(int handle, const GXCellImage& img)
{
    // An absent image gives no cell. The returned cell is not yet inserted; callers remove any
    // cell at its place and insert it.
    if (!img.present) return nullptr;
    GXCell* c = gx_new_cell(handle, img.row, img.column, img.Type(), gxEmpty);
    if (!c) return nullptr;
    c->flags |= img.flags & kImageFlags;
    switch (img.Kind()) {
    case gxValNumber:
        c->value.number = img.number;
        c->flags |= GXCellKindBits(gxValNumber);
        break;
    case gxLongText:
    case gxShortText: gx_set_cell_text(c, img.text); break;
    case gxError:
        c->value.error.code = img.error_code;
        c->flags |= GXCellKindBits(gxError);
        break;
    case gxNotAvailable: c->flags |= GXCellKindBits(gxNotAvailable); break;
    default: break;
    }
    // A formula is kept only for the two formula types, and the cell is marked for recalculation
    // so its value is computed against the receiving sheet.
    if (img.formula && (img.Type() == gxFormulaRefs || img.Type() == gxFormulaPlain)) {
        c->formula = new GXFormula(*img.formula);
        PointNamedNodes(handle, *c->formula);
        c->flags |= GX_CELL_NEEDS_RECALC;
    }
    if (img.style) c->style = img.style->Clone();
    return c;
}

// The whole image and the name entry are deep-copied, so the copy owns its own.
CGXUndoEngineCellsInfo::CGXUndoEngineCellsInfo(const CGXUndoEngineCellsInfo& other)
    : CObject(), old_cells(other.old_cells), new_cells(other.new_cells), range(other.range),
      recalc_needed(other.recalc_needed), whole(other.whole ? std::make_unique<GXSheetImage>(*other.whole) : nullptr),
      expected(other.expected), captured(other.captured),
      named_entry(other.named_entry ? std::make_unique<std::pair<std::string, GXRange>>(*other.named_entry) : nullptr)
{}

// ---- Life ----

CGXFormulaSheet::CGXFormulaSheet()
{
    // Values given through the style store are read as expressions unless another store type is
    // asked for.
    m_nDefaultValueType = gxStoreExpression;
    m_nSheet = gx_create_sheet();
    if (GXSheet* s = gx_sheet(m_nSheet)) {
        s->owner = this;
        // message_free 1 means no error message is waiting; GetLastError reports only when it is
        // 0.
        s->message_free = 1;
    }
    // The standard function table is installed once in the engine state and then shared by every
    // sheet.
    if (!gx_engine_state()->function_table) gx_set_function_table(gx_new_standard_function_table().release());
}

CGXFormulaSheet::~CGXFormulaSheet()
{
    // Undo records are released before the engine sheet is destroyed.
    m_pUndoInfo.reset();
    m_pPending.reset();
    gx_destroy_sheet(m_nSheet);
}

void GXForceLinkFormulaSheet() { (void)RUNTIME_CLASS(CGXFormulaSheet); }

void CGXFormulaSheet::InitParam(CObject* pObject)
{
    auto* pParam = dynamic_cast<CGXGridParam*>(pObject);
    // Only a grid parameter object is configured; any other object is ignored.
    if (!pParam) return;
    // A paste inside the grid runs CopyCells / MoveCells here, so references move with the cells.
    pParam->SetDirectCopyPaste(1);
    pParam->SetDirectCutPaste(1);
    pParam->SetCutPending(1);
    pParam->SetSizingOptions(1);
}

namespace {

// Empties a sheet of its cells and its names.
void RemoveCellsAndNames(GXSheet* s, int nSheet)
{
    {
        // The bracket closes before the names are freed.
        IterationScope bracket(nSheet);
        for (GXCell* c : StoredCells(s, GX_POOL_ALL)) gx_remove_cell(nSheet, c);
    }
    gx_free_names(nSheet);
}

}  // namespace

void CGXFormulaSheet::DeleteContents()
{
    // The base store is emptied first. The engine sheet then loses its cells, names and recorded
    // changed ranges, and its extent is marked unknown.
    CGXData::DeleteContents();
    GXSheet* s = gx_sheet(m_nSheet);
    if (!s) return;
    RemoveCellsAndNames(s, m_nSheet);
    gx_clear_changed_ranges(m_nSheet);
    s->extent_valid = 0;
    s->top = s->bottom = s->left = s->right = 0;
}

// ---- Images of the whole sheet ----

std::unique_ptr<GXSheetImage> CGXFormulaSheet::TakeImage() const
{
    auto img = std::make_unique<GXSheetImage>();
    GXSheet* s = gx_sheet(m_nSheet);
    if (!s) return img;
    // Names are kept in list order, and cells come from all pools, each as a deep image.
    for (const GXName* n = s->names; n; n = n->next) img->names.emplace_back(n->name, n->range);
    for (GXCell* c : StoredCells(s, GX_POOL_ALL)) img->cells.push_back(gx_cell_image(c));
    return img;
}

void CGXFormulaSheet::RestoreImage(const GXSheetImage& image)
{
    GXSheet* s = gx_sheet(m_nSheet);
    if (!s) return;
    RemoveCellsAndNames(s, m_nSheet);
    // Names are appended through a tail pointer, so the list keeps the image's order.
    GXName** tail = &s->names;
    for (const auto& [name, range] : image.names) {
        auto* n = new GXName;
        n->name = name;
        n->range = range;
        *tail = n;
        tail = &n->next;
    }
    for (const GXCellImage& img : image.cells) {
        GXCell* c = gx_cell_from_image(m_nSheet, img);
        if (!c) continue;
        // A later image for the same place replaces the earlier cell, so among duplicates the last
        // one wins.
        if (GXCell* old = gx_find_cell(m_nSheet, img.row, img.column)) gx_remove_cell(m_nSheet, old);
        gx_insert_cell(m_nSheet, c);
    }
    // Dependencies are rebuilt and a forced recalculation evaluates every formula against the
    // restored names and cells.
    gx_deps_invalidate(m_nSheet);
    s->dirty = 1;
    gx_recalc_sheet_forced(m_nSheet);
}

// ---- Undo collection ----

void CGXFormulaSheet::CaptureCell(int row, int column)
{
    // Nothing is recorded while the undo switch is off.
    if (!m_nUndoSwitch) return;
    if (!m_pUndoInfo) m_pUndoInfo = std::make_unique<CGXUndoEngineCellsInfo>();
    // Only the first capture of a place in a collection counts, so the record holds the cell as it
    // was before that collection first changed it. Once a whole image exists, cell captures add
    // nothing.
    if (m_pUndoInfo->whole || !m_pUndoInfo->captured.insert({row, column}).second) return;
    GXCellImage img = gx_cell_image(gx_find_cell(m_nSheet, row, column));
    // Set explicitly so that an empty place still records where it is.
    img.row = row;
    img.column = column;
    m_pUndoInfo->old_cells.push_back(std::move(img));
}

void CGXFormulaSheet::CaptureRange(const GXRange& range)
{
    if (!m_nUndoSwitch) return;
    GXRangeIter it;
    gx_range_iter_init(m_nSheet, range, &it, GX_POOL_ALL);
    // Only places that hold a cell are listed here; CopyCells separately captures the empty places
    // a copy fills.
    std::vector<std::pair<int, int>> places;
    while (GXCell* c = gx_range_iter_next(&it)) places.emplace_back(c->row, c->column);
    for (const auto& [r, c] : places) CaptureCell(r, c);
}

void CGXFormulaSheet::CaptureWhole(const Expected& inverse)
{
    if (!m_nUndoSwitch) return;
    if (!m_pUndoInfo) m_pUndoInfo = std::make_unique<CGXUndoEngineCellsInfo>();
    // The first whole image of a collection is kept; a later structure change inside the same
    // collection adds nothing.
    if (m_pUndoInfo->whole) return;
    m_pUndoInfo->whole = TakeImage();
    // inverse names the structure change that must follow before this image is restored; see
    // ApplyUndoInfo and ApplyPending.
    m_pUndoInfo->expected = inverse;
}

void CGXFormulaSheet::ApplyPending(const Expected& done)
{
    // The pending record is taken out in every case, so it is consulted at most once.
    std::unique_ptr<CGXUndoEngineCellsInfo> pending = std::move(m_pPending);
    // Restores only when the change just done is exactly the awaited inverse. Example:
    // InsertRows(5, 2) captures Expect(gxRemoveRows, 5, 6). On undo the grid calls RemoveRows(5,
    // 6), which passes the same expectation here, and the image returns.
    if (pending && pending->whole && pending->expected == done) {
        RestoreImage(*pending->whole);
        return;
    }
    // References moved: every formula is brought up to date, not only those the change reached.
    IterationScope bracket(m_nSheet);
    gx_recalc_sheet_forced(m_nSheet);
}

// Ownership passes to the caller, and the next capture starts a new record.
CObject* CGXFormulaSheet::GetUndoInfo() { return m_pUndoInfo.release(); }

void CGXFormulaSheet::DiscardUndoInfo() { m_pUndoInfo.reset(); }

BOOL CGXFormulaSheet::EnableUndoInfo(BOOL bOn) { return SetUndoRecording(bOn ? 1 : 0); }

int CGXFormulaSheet::SetUndoRecording(int bOn)
{
    const int nOld = m_nUndoSwitch;
    // Switching on begins a collection: whatever an earlier change left untaken is not its part.
    if (!nOld && bOn) m_pUndoInfo.reset();
    m_nUndoSwitch = bOn;
    return nOld;
}

void CGXFormulaSheet::RestoreCell(const GXCellImage& img)
{
    // The place is replaced even when the image records it empty, and it is recorded as changed
    // for recalculation.
    RemoveCell(img.row, img.column);
    if (GXCell* c = gx_cell_from_image(m_nSheet, img)) {
        c->flags |= GX_CELL_CHANGED;
        gx_insert_cell(m_nSheet, c);
    }
    GXRange r;
    if (gx_make_range(&r, img.row, img.column, 0, 0, GX_MAKE_SINGLE)) gx_record_changed_range(m_nSheet, r);
}

BOOL CGXFormulaSheet::ApplyUndoInfo(CObject* pObject, BOOL bRecord, BOOL /*bRedo*/)
{
    auto* pInfo = dynamic_cast<CGXUndoEngineCellsInfo*>(pObject);
    // Anything but an engine record is refused.
    if (!pInfo) return FALSE;
    // A structure change's image waits for the inverse change the grid runs next.
    if (pInfo->whole && pInfo->expected.kind != CGXUndoEngineCellsInfo::gxNone) {
        m_pPending = std::make_unique<CGXUndoEngineCellsInfo>(*pInfo);
        return TRUE;
    }
    // Recording stays on during the undo when bRecord asks for it, so the captures below form the
    // record that takes this undo back.
    PvScopedValue recording(m_nUndoSwitch, m_nUndoSwitch || bRecord);
    IterationScope bracket(m_nSheet);
    if (pInfo->whole) {
        // The current sheet is imaged before the restore as a whole image with no awaited change,
        // so taking this back applies at once.
        CaptureWhole(Expected{});
        RestoreImage(*pInfo->whole);
    }
    for (const GXCellImage& img : pInfo->old_cells) {
        // Each cell's current state is captured before its image replaces it.
        CaptureCell(img.row, img.column);
        RestoreCell(img);
    }
    return TRUE;
}

// ---- Recalculation and errors ----

void CGXFormulaSheet::AnnounceRange(const CGXCellRange& range) { AddRecalcRange(range); }

void CGXFormulaSheet::AddRecalcRange(const CGXCellRange& range)
{
    GXRange r;
    // Ranges that come out empty after clamping are dropped.
    if (EngineRange(range, r)) gx_record_changed_range(m_nSheet, r);
}

BOOL CGXFormulaSheet::Recalc(BOOL bForce)
{
    {
        IterationScope bracket(m_nSheet);
        // A forced recalculation evaluates every formula; otherwise only what the recorded changes
        // reach is evaluated.
        bForce ? gx_recalc_sheet_forced(m_nSheet) : gx_recalc_sheet(m_nSheet);
    }
    GXSheet* s = gx_sheet(m_nSheet);
    // TRUE means no error message is waiting, or there is no sheet; an error during the
    // recalculation clears message_free.
    return !s || s->message_free;
}

void CGXFormulaSheet::RequestRecalc(int nMode)
{
    // 0 asks for nothing, 1 for a normal recalculation and 2 or more for a forced one.
    if (nMode) Recalc(nMode > 1);
}

BOOL CGXFormulaSheet::NeedsRecalc(ROWCOL nRow, ROWCOL nCol) const
{
    GXCell* c = FindCell(nRow, nCol);
    if (!c || !c->formula) return FALSE;
    if (c->flags & GX_CELL_CHANGED) return TRUE;
    // A formula with references stays pending until a recalculation has visited it; any other
    // formula cell only when its value changed.
    return c->Type() == gxFormulaRefs && !(c->flags & GX_CELL_VISITED);
}

BOOL CGXFormulaSheet::EvaluateCell(ROWCOL nRow, ROWCOL nCol)
{
    GXCell* c = FindCell(nRow, nCol);
    if (!c || !NeedsRecalc(nRow, nCol)) return FALSE;
    // A visited cell is not evaluated again; the answer is whether its value changed.
    if (!(c->flags & GX_CELL_VISITED)) gx_recalc_cell(m_nSheet, c);
    return (c->flags & GX_CELL_CHANGED) != 0;
}

// Showing a cell uses up its changed flag.
void CGXFormulaSheet::CellShown(ROWCOL nRow, ROWCOL nCol) { SetCellChanged(nRow, nCol, FALSE); }

GXCell* CGXFormulaSheet::SetCellChanged(ROWCOL nRow, ROWCOL nCol, BOOL bOn)
{
    GXCell* c = FindCell(nRow, nCol);
    if (c) c->flags = bOn ? (c->flags | GX_CELL_CHANGED) : (c->flags & ~GX_CELL_CHANGED);
    return c;
}

void CGXFormulaSheet::ResetError()
{
    // A parse message waits for GetLastError: the recalculation after a commit clears errors
    // before the grid asks for the message.
    if (m_bKeepMessage) return;
    // Setting message_free lets the next evaluation error write its message.
    if (GXSheet* s = gx_sheet(m_nSheet)) s->message_free = 1;
}

BOOL CGXFormulaSheet::GetLastError(std::string& out)
{
    GXSheet* s = gx_sheet(m_nSheet);
    if (!s || s->message_free) return FALSE;
    out = s->message;
    // Reading the message ends the hold SetExpressionRowCol put on it, so the next ResetError
    // frees it.
    m_bKeepMessage = false;
    return TRUE;
}

BOOL CGXFormulaSheet::GetLastError(CString& out)
{
    std::string text;
    if (!GetLastError(text)) return FALSE;
    out = text.c_str();
    return TRUE;
}

// ---- Cells ----

GXCell* CGXFormulaSheet::FindCell(ROWCOL nRow, ROWCOL nCol) const
{
    // Header positions and positions off the sheet have no cell.
    return InGrid(nRow, nCol) ? gx_find_cell(m_nSheet, EngineRow(nRow), EngineCol(nCol)) : nullptr;
}

void CGXFormulaSheet::RemoveCell(int row, int column)
{
    // The place is recorded as changed only when a cell was removed; the range is built before the
    // removal.
    if (GXCell* c = gx_find_cell(m_nSheet, row, column)) {
        GXRange r;
        gx_make_range(&r, row, column, 0, 0, GX_MAKE_SINGLE);
        gx_remove_cell(m_nSheet, c);
        gx_record_changed_range(m_nSheet, r);
    }
}

BOOL CGXFormulaSheet::SetTextRowCol(ROWCOL nRow, ROWCOL nCol, const std::string& text)
{
    if (!InGrid(nRow, nCol)) return FALSE;
    const int r = EngineRow(nRow), c = EngineCol(nCol);
    if (!gx_set_plain_text_cell(m_nSheet, r, c, text.c_str())) return FALSE;
    if (text.empty())
        if (GXCell* cell = gx_find_cell(m_nSheet, r, c)) cell->flags &= ~GX_CELL_KIND_MASK;  // the empty value kind
    return TRUE;
}

BOOL CGXFormulaSheet::SetNumberRowCol(ROWCOL nRow, ROWCOL nCol, double number)
{
    if (!InGrid(nRow, nCol)) return FALSE;
    return gx_set_number_cell(m_nSheet, EngineRow(nRow), EngineCol(nCol), number) != 0;
}

BOOL CGXFormulaSheet::SetExpressionRowCol(ROWCOL nRow, ROWCOL nCol, const std::string& text)
{
    // Only text beginning with '=' is tried as a formula; anything else returns FALSE without a
    // message.
    if (!InGrid(nRow, nCol) || text.empty() || text[0] != '=') return FALSE;
    const int r = EngineRow(nRow), c = EngineCol(nCol);
    if (gx_set_formula_cell(m_nSheet, r, c, text.c_str()) == 1) {
        GXCell* cell = gx_find_cell(m_nSheet, r, c);
        // Only a formula with references triggers a recalculation here.
        if (cell && cell->Type() == gxFormulaRefs) {
            IterationScope bracket(m_nSheet);
            gx_recalc_sheet(m_nSheet);
        }
        return TRUE;
    }
    GXSheet* s = gx_sheet(m_nSheet);
    if (!s) return FALSE;
    // A parse failure leaves the cell unchanged and writes "Cell <column><row>: ERROR: <text> (Pos
    // n)". m_bKeepMessage keeps it through the ResetError of the next recalculation until
    // GetLastError reads it.
    char inner[512];
    std::snprintf(inner, sizeof inner, "ERROR: %s (Pos %d)", gx_error_text(gx_get_last_error_code()),
                  gx_get_error_position());
    s->message = std::string("Cell ") + gx_col_name(c) + std::to_string(r) + ": " + inner;
    s->message_free = 0;
    m_bKeepMessage = true;
    return FALSE;
}

BOOL CGXFormulaSheet::SetFormatRowCol(ROWCOL nRow, ROWCOL nCol, unsigned nFormat, unsigned nPlaces)
{
    if (!InGrid(nRow, nCol)) return FALSE;
    GXCell* c = FindCell(nRow, nCol);
    // A format needs a cell to hold its style, so an empty cell is created first.
    if (!c) {
        SetTextRowCol(nRow, nCol, "");
        c = FindCell(nRow, nCol);
    }
    if (!c) return FALSE;
    if (!c->style) c->style = new CGXStyle;
    c->style->SetFormat(nFormat).SetPlaces(nPlaces);
    return TRUE;
}

unsigned CGXFormulaSheet::GetFormatRowCol(ROWCOL nRow, ROWCOL nCol, unsigned* pPlaces) const
{
    GXCell* c = FindCell(nRow, nCol);
    // Missing places read as 0, and a missing cell, style or format reads as format 0.
    if (pPlaces) *pPlaces = c && c->style && c->style->GetIncludePlaces() ? unsigned(c->style->GetPlaces()) : 0;
    if (!c || !c->style || !c->style->GetIncludeFormat()) return 0;
    return unsigned(c->style->GetFormat());
}

BOOL CGXFormulaSheet::SetValueRowCol(ROWCOL nRow, ROWCOL nCol, const std::string& text)
{
    if (!InGrid(nRow, nCol)) return FALSE;
    // Attempts run in order: empty text, number, "#N/A" in any letter case (stored as =NA()),
    // leading apostrophe (text without it), '=' formula, date or time, then plain text. "'12"
    // fails the number test and is stored as the text "12".
    if (text.empty()) return SetTextRowCol(nRow, nCol, text);
    double d = 0;
    if (ParseNumber(text, d)) {
        if (!SetNumberRowCol(nRow, nCol, d)) return FALSE;
        unsigned nPlaces = 0;
        // A number typed into a date or time cell loses that format and gets general with 15
        // places, so it shows as a number.
        if (IsDateOrTimeFormat(GetFormatRowCol(nRow, nCol, &nPlaces))) SetFormatRowCol(nRow, nCol, GX_FMT_GEN, 15);
        return TRUE;
    }
    if (PvCompareNoCase(text, "#N/A") == 0) return SetExpressionRowCol(nRow, nCol, "=NA()");
    if (text[0] == '\'') return SetTextRowCol(nRow, nCol, text.substr(1));
    if (text[0] == '=') return SetExpressionRowCol(nRow, nCol, text);
    COleDateTime dt;
    if (dt.ParseDateTime(text.c_str()) && dt.GetStatus() == COleDateTime::valid) {
        const double v = double(dt.m_dt);
        if (!SetNumberRowCol(nRow, nCol, v)) return FALSE;
        if (!IsDateFormat(GetFormatRowCol(nRow, nCol))) {
            // Whole numbers get the date format, fractions of one day the time format, and
            // anything else date and time: 0.5 gets GX_FMT_TIME and 45000 gets GX_FMT_DATE. A cell
            // already in a date format keeps it; a time format does not count as one.
            const unsigned f = v == std::floor(v) ? GX_FMT_DATE : (v >= 0 && v < 1) ? GX_FMT_TIME : GX_FMT_DATETIME;
            SetFormatRowCol(nRow, nCol, f, 0);
        }
        return TRUE;
    }
    return SetTextRowCol(nRow, nCol, text);
}

BOOL CGXFormulaSheet::GetNumberRowCol(ROWCOL nRow, ROWCOL nCol, double& out)
{
    out = 0;
    GXCell* c = FindCell(nRow, nCol);
    if (!c) return FALSE;
    // Unvisited formulas are evaluated first. Any existing cell gives TRUE, with out left at 0
    // when its value is not a number.
    if (c->formula && !(c->flags & GX_CELL_VISITED)) gx_recalc_cell(m_nSheet, c);
    if (c->Kind() == gxValNumber) out = c->value.number;
    return TRUE;
}

void CGXFormulaSheet::GetValueText(GXCell* cell, std::string& out)
{
    out.clear();
    if (!cell) return;
    if (cell->formula && !(cell->flags & GX_CELL_VISITED)) gx_recalc_cell(m_nSheet, cell);
    GXSheet* s = gx_sheet(m_nSheet);
    // Cycle cells show "Cycle!" only when iteration is off; with iterations, their last value
    // shows.
    if ((cell->flags & GX_CELL_CYCLE) && s && s->iterations == 0) {
        out = "Cycle!";
        return;
    }
    switch (cell->Kind()) {
    case gxEmpty: break;
    case gxNotAvailable: out = "#N/A"; break;
    case gxError: out = "Error!"; break;
    case gxValNumber: out = Number(cell->value.number); break;
    case gxLongText:
    case gxShortText: out = cell->Text(); break;
    default: out = "Value?"; break;
    }
}

void CGXFormulaSheet::GetExpressionText(GXCell* cell, std::string& out) const
{
    out.clear();
    if (!cell) return;
    if (cell->formula) {
        // The whole text: a cut formula would commit as another one.
        gx_formula_to_text(m_nSheet, *cell->formula, out);
        return;
    }
    switch (cell->Kind()) {
    case gxEmpty: break;
    case gxNotAvailable: out = "#N/A"; break;
    case gxError: out = "Error!"; break;
    case gxValNumber:
        // Numbers in a date or time format are written in that format, so committing the edited
        // text parses back as a date in SetValueRowCol.
        if (cell->style && cell->style->GetIncludeFormat() && IsDateOrTimeFormat(unsigned(cell->style->GetFormat()))) {
            const unsigned nPlaces = cell->style->GetIncludePlaces() ? unsigned(cell->style->GetPlaces()) : 0;
            out = LPCTSTR(
                CGXNumberFormattingImp::FormatValue(cell->value.number, unsigned(cell->style->GetFormat()), nPlaces));
        } else {
            out = Number(cell->value.number);
        }
        break;
    case gxLongText:
    // The leading apostrophe makes a commit store text again even when it looks like a number or a
    // formula, so "12" stays text.
    case gxShortText: out = "'" + cell->Text(); break;
    default: out = "Value?"; break;
    }
}

BOOL CGXFormulaSheet::GetValueRowCol(ROWCOL nRow, ROWCOL nCol, std::string& out)
{
    out.clear();
    GXCell* c = FindCell(nRow, nCol);
    // FALSE only when there is no cell.
    if (!c) return FALSE;
    GetValueText(c, out);
    return TRUE;
}

BOOL CGXFormulaSheet::GetExpressionRowCol(ROWCOL nRow, ROWCOL nCol, std::string& out)
{
    out.clear();
    GXCell* c = FindCell(nRow, nCol);
    if (!c) return FALSE;
    GetExpressionText(c, out);
    return TRUE;
}

BOOL CGXFormulaSheet::ParseExpression(const std::string& text, GXFormula& formula)
{
    formula = GXFormula{};
    // A parse that yields no root node counts as a failure.
    return gx_parse_formula(m_nSheet, text.c_str(), &formula) && formula.root >= 0;
}

BOOL CGXFormulaSheet::EvaluateCompiled(ROWCOL nRow, const GXFormula& formula, std::string& out)
{
    out.clear();
    if (formula.root < 0 || size_t(formula.root) >= formula.nodes.size()) return FALSE;
    // Evaluated as if at engine column 0 of the given row, which is where "#" nodes take their
    // position from.
    GXValue v = gx_eval_expression(m_nSheet, EngineRow(nRow), 0, formula, formula.root);
    // The result is normalised as a stored result would be: -0 becomes 0, and infinity or a range
    // becomes an error.
    gx_result_to_cell_value(v);
    switch (v.type) {
    case gxvNumber: out = Number(v.number); break;
    case gxvText: out = v.text; break;
    case gxvNotAvailable: out = "#N/A"; break;
    // An error returns FALSE with the text "Error!".
    case gxvError: out = "Error!"; return FALSE;
    default: out = "Value?"; break;
    }
    return TRUE;
}

BOOL CGXFormulaSheet::EvaluateExpression(ROWCOL nRow, const std::string& text, std::string& out)
{
    out.clear();
    GXFormula f;
    if (!ParseExpression(text, f)) return FALSE;
    return EvaluateCompiled(nRow, f, out);
}

// ---- Named ranges ----

BOOL CGXFormulaSheet::SetRangeName(LPCTSTR pszName, const CGXCellRange& range, CObject* pUndoInfo)
{
    if (!pszName) return FALSE;
    GXRange r;
    const auto* pInfo = dynamic_cast<const CGXUndoEngineCellsInfo*>(pUndoInfo);
    if (pInfo && pInfo->named_entry) {
        // A deleted name comes back as it was, and so do the formulas that used it.
        if (!gx_define_name(m_nSheet, pInfo->named_entry->first.c_str(), pInfo->named_entry->second)) return FALSE;
        IterationScope bracket(m_nSheet);
        for (const GXCellImage& img : pInfo->old_cells) RestoreCell(img);
    } else {
        if (!EngineRange(range, r)) return FALSE;
        // A one-cell grid range is stored as a single-cell reference, so the name reads back as
        // one cell.
        if (range.top == range.bottom && range.left == range.right)
            gx_make_range(&r, r.Top(), r.Left(), 0, 0, GX_MAKE_SINGLE);
        if (!gx_define_name(m_nSheet, pszName, r)) return FALSE;
    }
    // Manual recalculation is off only for this recalculation, so formulas that use the name
    // update even on a manual sheet.
    const int nOldManual = gx_get_manual_recalc(m_nSheet);
    gx_set_manual_recalc(m_nSheet, 0);
    Recalc(FALSE);
    gx_set_manual_recalc(m_nSheet, nOldManual);
    return TRUE;
}

BOOL CGXFormulaSheet::GetRangeName(LPCTSTR pszName, CGXCellRange& range) const
{
    GXRange r;
    if (!pszName || !gx_find_name(m_nSheet, pszName, &r) || !gx_normalize_range(&r)) return FALSE;
    // A single reference has no second corner, so its first corner stands for both. Columns return
    // to grid numbering by adding 1.
    const int bottom = r.Single() ? r.Top() : r.Bottom(), right = r.Single() ? r.Left() : r.Right();
    range = CGXCellRange(ROWCOL(r.Top()), ROWCOL(r.Left() + 1), ROWCOL(bottom), ROWCOL(right + 1));
    return TRUE;
}

BOOL CGXFormulaSheet::DeleteRangeName(LPCTSTR pszName, CObject*& pUndoInfo, BOOL bRecord)
{
    pUndoInfo = nullptr;
    GXRange r;
    GXName* entry = pszName ? gx_find_name(m_nSheet, pszName, &r) : nullptr;
    GXSheet* s = gx_sheet(m_nSheet);
    if (!entry || !s) return FALSE;
    std::unique_ptr<CGXUndoEngineCellsInfo> pInfo;
    // With recording, the record holds the name and images of every stored formula in pool 1 that
    // points at this entry, so SetRangeName can restore both.
    if (bRecord) {
        pInfo = std::make_unique<CGXUndoEngineCellsInfo>();
        pInfo->named_entry = std::make_unique<std::pair<std::string, GXRange>>(entry->name, r);
        GXPoolIter it;
        gx_pool_iter_init(&s->pools[1], &it);
        while (GXCell* c = gx_pool_iter_next(&it))
            if (c->Stored() && c->formula &&
                std::any_of(c->formula->nodes.begin(), c->formula->nodes.end(),
                            [&](const GXNode& n) { return n.named == entry; }))
                pInfo->old_cells.push_back(gx_cell_image(c));
    }
    // The uses were taken above: the engine keeps no snapshots of its own.
    const int nOldRecording = s->undo_recording;
    s->undo_recording = 0;
    const int bDeleted = gx_delete_name(m_nSheet, pszName);
    s->undo_recording = nOldRecording;
    // A failed deletion drops the record; pUndoInfo is non-null only after a recorded deletion
    // succeeds, and the caller then owns it.
    if (!bDeleted) return FALSE;
    Recalc(FALSE);
    pUndoInfo = pInfo.release();
    return TRUE;
}

// ---- Constraints ----

BOOL CGXFormulaSheet::SetConstraintCheck(int b)
{
    if (b) {
        CGXStyle scratch;
        MergeConstraintStyle(scratch);  // registers the base style in an attached grid
    }
    return gx_set_constraint_check(m_nSheet, b);
}

void CGXFormulaSheet::MergeConstraintStyle(CGXStyle& style) const
{
    CGXStyle red;
    red.SetInterior(CGXPackedBrush(GX_BS_SOLID, kConstraintColor));
    CGXGridCore* pGrid = GXGetLibraryState().LookupGridOfData(this);
    CGXStylesMap* pMap = pGrid && pGrid->GetParam() ? pGrid->GetParam()->GetStylesMap() : nullptr;
    // Without an attached grid's styles map, the plain red interior is merged directly.
    if (!pMap) {
        style.ChangeStyle(red, gxOverride);
        return;
    }
    auto* self = const_cast<CGXFormulaSheet*>(this);
    const CGXStyle* pBase = nullptr;
    // The style id is cached. A missing or stale id is looked up by resource and registered with
    // the red interior if absent, then stored through a const cast.
    if (!m_nConstraintStyleId || !pMap->LookupStyleEntry(m_nConstraintStyleId, pBase)) {
        GXRegisterLibraryStrings();
        WORD id = pMap->LookupStyleIdByResource(GX_IDS_STYLE_CONSTRAINT);
        if (!id) id = pMap->RegisterStyleByResource(GX_IDS_STYLE_CONSTRAINT, red);
        self->m_nConstraintStyleId = id;
        pMap->LookupStyleEntry(id, pBase);
    }
    // If the map still gives no entry, the red interior is used.
    style.ChangeStyle(pBase ? *pBase : red, gxOverride);
}

// ---- Storing and reading styles ----

BOOL CGXFormulaSheet::StoreStyleRowCol(ROWCOL nRow, ROWCOL nCol, const CGXStyle* pStyle, int mode, int nType)
{
    // Base styles and the header row and column stay in the base store; only cell styles from row
    // and column 1 go to the engine.
    if (nType <= gxStoreBaseStyle || nRow == 0 || nCol == 0)
        return CGXData::StoreStyleRowCol(nRow, nCol, pStyle, mode, nType);
    if (!InGrid(nRow, nCol)) return FALSE;
    // The store's extent grows to cover the position even when the call removes the cell.
    m_nRows = std::max(m_nRows, nRow);
    m_nCols = std::max(m_nCols, nCol);
    const int r = EngineRow(nRow), c = EngineCol(nCol);
    // Captured before any change below, so undo sees the cell as it was.
    CaptureCell(r, c);
    GXCell* cell = gx_find_cell(m_nSheet, r, c);

    if (!pStyle || mode == gxRemove) {
        RemoveCell(r, c);
        return TRUE;
    }
    // rest is the style without its value: the value becomes the cell's content and rest becomes
    // its style.
    CGXStyle rest(*pStyle);
    rest.SetIncludeValue(FALSE);
    const bool bValue = pStyle->GetIncludeValue() != FALSE;
    const bool bOnlyValue = bValue && rest.IsEmpty();

    if (mode == gxCopy) {
        // Copying an empty style clears the place. Copying only a value drops the old style, so
        // the cell keeps just the new value.
        if (pStyle->IsEmpty()) {
            RemoveCell(r, c);
            return TRUE;
        }
        if (bOnlyValue && cell) {
            delete gx_take_cell_style(cell);
        }
    } else if (mode == gxExclude) {
        // Excluding from an empty place does nothing. Excluding the value removes a cell that has
        // no style; otherwise it empties the content and keeps the style.
        if (!cell) return TRUE;
        if (bValue) {
            if (!cell->style) {
                RemoveCell(r, c);
                return TRUE;
            }
            SetTextRowCol(nRow, nCol, "");
        }
        cell = gx_find_cell(m_nSheet, r, c);
        if (cell && cell->style && !rest.IsEmpty()) cell->style->ChangeStyle(rest, gxExclude);
        return TRUE;
    }

    if (bValue) {
        const std::string value = LPCTSTR(pStyle->GetValue());
        // The value is read by its type: a number directly, an expression store through
        // SetValueRowCol, and anything else as literal text.
        if (pStyle->GetValueType() == GX_VT_NUMBER)
            SetNumberRowCol(nRow, nCol, std::atof(value.c_str()));
        else if (!value.empty() && nType == gxStoreExpression)
            SetValueRowCol(nRow, nCol, value);  // a formula that does not parse keeps the cell
        else
            SetTextRowCol(nRow, nCol, value);
    }
    // Attributes other than the value need a cell, so an empty one is created if the value made
    // none. Copy mode replaces the style; other modes merge into it.
    if (!bOnlyValue) {
        cell = gx_find_cell(m_nSheet, r, c);
        if (!cell) {
            SetTextRowCol(nRow, nCol, "");
            cell = gx_find_cell(m_nSheet, r, c);
        }
        if (cell) {
            if (cell->style && mode != gxCopy)
                cell->style->ChangeStyle(rest, mode);
            else
                cell->style = rest.Clone();
        }
    }
    return TRUE;
}

BOOL CGXFormulaSheet::GetStyleRowCol(ROWCOL nRow, ROWCOL nCol, CGXStyle& style, int mode, int nType) const
{
    // Same routing as StoreStyleRowCol: base styles and headers come from the base store.
    if (nType <= gxStoreBaseStyle || nRow == 0 || nCol == 0)
        return CGXData::GetStyleRowCol(nRow, nCol, style, mode, nType);
    GXCell* cell = FindCell(nRow, nCol);
    if (!cell) return FALSE;
    // Copy mode starts from an empty style, so only the cell's own attributes appear.
    if (mode == gxCopy) style.FreeParts();
    if (cell->style) style.ChangeStyle(*cell->style, mode == gxCopy ? gxOverride : mode);
    std::string text;
    auto* self = const_cast<CGXFormulaSheet*>(this);
    // Expression reads give the text that re-enters the same content. Value reads give the
    // computed result with a matching value type.
    if (nType == gxStoreExpression) {
        GetExpressionText(cell, text);
        style.SetValue(text.c_str());
        style.SetValueType(GX_VT_EXPRESSION);
    } else {
        self->GetValueText(cell, text);
        style.SetValue(text.c_str());
        style.SetValueType(cell->Kind() == gxError       ? GX_VT_ERROR
                           : cell->Kind() == gxValNumber ? GX_VT_NUMBER
                                                         : GX_VT_STRING);
    }
    // A violated constraint adds the constraint style and marks the cell changed.
    if (gx_get_constraint_check(m_nSheet) && (cell->flags & GX_CELL_CONSTRAINT)) {
        MergeConstraintStyle(style);
        cell->flags |= GX_CELL_CHANGED;
    }
    return TRUE;
}

// ---- Structure changes ----

BOOL CGXFormulaSheet::InsertRows(ROWCOL nRow, ROWCOL nCount)
{
    const int first = EngineRow(nRow);
    // The image waits for removal of the inserted rows: InsertRows(5, 2) expects gxRemoveRows from
    // 5 to 6.
    CaptureWhole(Expect(CGXUndoEngineCellsInfo::gxRemoveRows, ROWCOL(first), ROWCOL(first) + nCount - 1));
    // A count of 0, or one beyond the sheet, leaves the engine unchanged.
    if (nCount > 0 && nCount <= ROWCOL(GX_MAX_ROW)) gx_insert_rows(m_nSheet, first, int(nCount));
    // An insertion is not an inverse that a pending image waits for, so a pending image is dropped
    // and the whole sheet is recalculated.
    ApplyPending({});
    return CGXData::InsertRows(nRow, nCount);
}

BOOL CGXFormulaSheet::InsertCols(ROWCOL nCol, ROWCOL nCount)
{
    // Grid column 0 is treated as column 1.
    const ROWCOL first = std::max<ROWCOL>(nCol, 1);
    CaptureWhole(Expect(CGXUndoEngineCellsInfo::gxRemoveCols, first, first + nCount - 1));
    if (nCount > 0 && nCount <= ROWCOL(GX_MAX_COL) + 1) gx_insert_cols(m_nSheet, EngineCol(first), int(nCount));
    ApplyPending({});
    return CGXData::InsertCols(nCol, nCount);
}

BOOL CGXFormulaSheet::RemoveRows(ROWCOL nFirst, ROWCOL nLast)
{
    // The grid hands a removal's record back after inserting the rows again: it applies at once.
    CaptureWhole({});
    // Rows past the sheet are clamped, and removing rows 3 to 5 removes 3 rows starting at row 3.
    if (nLast >= nFirst && nFirst >= 1 && nFirst <= ROWCOL(GX_MAX_ROW)) {
        const ROWCOL last = std::min<ROWCOL>(nLast, GX_MAX_ROW);
        gx_remove_rows(m_nSheet, int(nFirst), int(last - nFirst + 1));
    }
    // Matches a pending image taken by an insertion of the same rows; otherwise the sheet gets a
    // forced recalculation.
    ApplyPending(Expect(CGXUndoEngineCellsInfo::gxRemoveRows, nFirst, nLast));
    return CGXData::RemoveRows(nFirst, nLast);
}

BOOL CGXFormulaSheet::RemoveCols(ROWCOL nFirst, ROWCOL nLast)
{
    CaptureWhole({});
    const ROWCOL first = std::max<ROWCOL>(nFirst, 1);
    // Engine columns start at first - 1, and the last column is clamped like rows.
    if (nLast >= first && first - 1 <= ROWCOL(GX_MAX_COL)) {
        const ROWCOL last = std::min<ROWCOL>(nLast, ROWCOL(GX_MAX_COL) + 1);
        gx_remove_cols(m_nSheet, int(first - 1), int(last - first + 1));
    }
    ApplyPending(Expect(CGXUndoEngineCellsInfo::gxRemoveCols, nFirst, nLast));
    return CGXData::RemoveCols(nFirst, nLast);
}

BOOL CGXFormulaSheet::MoveRows(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    if (nLast < nFirst) return FALSE;
    // The inverse of moving nFirst..nLast to nDest moves the rows now at nDest back to nFirst.
    // Moving rows 2 to 4 to row 10 expects gxMoveRows 10, 12, 2, which is what the undo's
    // MoveRows(10, 12, 2) passes to ApplyPending.
    CaptureWhole(Expect(CGXUndoEngineCellsInfo::gxMoveRows, nDest, nDest + (nLast - nFirst), nFirst));
    if (nFirst >= 1 && nDest >= 1)
        gx_move_rows(m_nSheet, int(nFirst), int(std::min<ROWCOL>(nLast, GX_MAX_ROW)), int(nDest));
    ApplyPending(Expect(CGXUndoEngineCellsInfo::gxMoveRows, nFirst, nLast, nDest));
    return CGXData::MoveRows(nFirst, nLast, nDest);
}

BOOL CGXFormulaSheet::MoveCols(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest)
{
    if (nLast < nFirst) return FALSE;
    CaptureWhole(Expect(CGXUndoEngineCellsInfo::gxMoveCols, nDest, nDest + (nLast - nFirst), nFirst));
    // Engine columns are one less than grid columns.
    if (nFirst >= 1 && nDest >= 1) gx_move_cols(m_nSheet, EngineCol(nFirst), EngineCol(nLast), EngineCol(nDest));
    ApplyPending(Expect(CGXUndoEngineCellsInfo::gxMoveCols, nFirst, nLast, nDest));
    return CGXData::MoveCols(nFirst, nLast, nDest);
}

BOOL CGXFormulaSheet::MoveRowsForSort(const CGXCellRange& range, const CDWordArray& order)
{
    return MoveForSort(true, range, order);
}

BOOL CGXFormulaSheet::MoveColsForSort(const CGXCellRange& range, const CDWordArray& order)
{
    return MoveForSort(false, range, order);
}

BOOL CGXFormulaSheet::MoveForSort(bool bRows, const CGXCellRange& range, const CDWordArray& order)
{
    const INT_PTR n = order.GetSize();
    // Entry i names the offset of the line that goes to offset i.
    std::vector<DWORD> fwd(static_cast<size_t>(n));
    // inv[k] is the offset that the line at offset k goes to, and -1 marks offsets not yet used
    // while checking. Order {2, 0, 1} gives inv {1, 2, 0}, so the first line moves to the second
    // place.
    std::vector<DWORD> inv(static_cast<size_t>(n), DWORD(-1));
    for (INT_PTR i = 0; i < n; ++i) {
        const DWORD k = order[i];
        // order must be a permutation of 0 to n-1: an index out of range or a repeated index
        // returns FALSE before anything changes.
        if (k >= DWORD(n) || inv[k] != DWORD(-1)) return FALSE;
        fwd[size_t(i)] = k;
        inv[k] = DWORD(i);
    }
    const ROWCOL first = std::max<ROWCOL>(bRows ? range.top : range.left, 1);
    const int kind = bRows ? CGXUndoEngineCellsInfo::gxSortRows : CGXUndoEngineCellsInfo::gxSortCols;
    // The undo waits for a sort by inv; that sort's fwd equals this inv, so the expectation it
    // passes to ApplyPending matches.
    CaptureWhole(Expect(kind, first, ROWCOL(n), 0, inv));

    // Lines first..first+n-1 (engine numbers), and the other bounds unless whole lines are sorted.
    const int lo = bRows ? int(first) : EngineCol(first);
    const int hi = lo + int(n) - 1;
    const bool whole = bRows ? (range.IsRows() || range.IsTable()) : (range.IsCols() || range.IsTable());
    int otherLo = 0, otherHi = bRows ? GX_MAX_COL : GX_MAX_ROW;
    // A partial range limits the moved cells to its other bounds, while whole lines move every
    // cell on them.
    if (!whole) {
        otherLo = bRows ? EngineCol(range.left) : EngineRow(range.top);
        otherHi = bRows ? EngineCol(range.right) : EngineRow(range.bottom);
    }
    // Maps an engine line inside the band to its new line; it is valid only for values that
    // inLines accepts.
    auto newLine = [&](int v) { return lo + int(inv[size_t(v - lo)]); };
    auto inLines = [&](int v) { return v >= lo && v <= hi; };

    GXSheet* s = gx_sheet(m_nSheet);
    if (s && n > 0) {
        IterationScope bracket(m_nSheet);
        std::vector<GXCell*> moving;
        for (GXCell* c : StoredCells(s, GX_POOL_ALL)) {
            const int line = bRows ? c->row : c->column, other = bRows ? c->column : c->row;
            if (inLines(line) && other >= otherLo && other <= otherHi) moving.push_back(c);
        }
        // Every moving cell is unlinked before any is placed, so placing one does not meet another
        // that has yet to move.
        for (GXCell* c : moving) gx_unlink_cell(m_nSheet, c);
        for (GXCell* c : moving) {
            // References of a moved formula to a cell of one sorted line follow that line.
            if (c->formula) {
                for (GXNode& node : c->formula->nodes) {
                    if (node.kind != gxNodeCell && node.kind != gxNodeRange) continue;
                    GXRange& rg = node.range;
                    // Only references to one single line inside the band follow it; a range over
                    // several lines, or a line outside the band, stays as written. The new line
                    // replaces the bits under each mask, and the bits above are kept.
                    const int a = bRows ? rg.Top() : rg.Left();
                    const int b = rg.Single() ? a : (bRows ? rg.Bottom() : rg.Right());
                    if (a != b || !inLines(a)) continue;
                    const int to = newLine(a);
                    if (bRows) {
                        rg.top = (rg.top & ~0xFFFFFFu) | uint32_t(to);
                        if (!rg.Single()) rg.bottom = (rg.bottom & ~0xFFFFFFu) | uint32_t(to);
                    } else {
                        rg.cols = (rg.cols & ~0x1FFFu) | uint32_t(to);
                        if (!rg.Single()) rg.cols = (rg.cols & ~(0x1FFFu << 15)) | uint32_t(to) << 15;
                    }
                }
                // Moved formulas are marked for recalculation, since their places and perhaps
                // their references changed.
                c->flags |= GX_CELL_NEEDS_RECALC;
            }
            const int line = bRows ? c->row : c->column;
            gx_place_cell(c, bRows ? newLine(line) : c->row, bRows ? c->column : newLine(line));
            // A cell outside the moved set that sits at the new place is replaced.
            if (GXCell* old = gx_find_cell(m_nSheet, c->row, c->column)) gx_remove_cell(m_nSheet, old);
            gx_insert_cell(m_nSheet, c);
        }
        // Dependencies are rebuilt and the whole band is recorded as changed.
        gx_deps_invalidate(m_nSheet);
        GXRange band;
        if (bRows ? gx_make_range(&band, lo, 0, hi, GX_MAX_COL, 0) : gx_make_range(&band, 1, lo, GX_MAX_ROW, hi, 0))
            gx_record_changed_range(m_nSheet, band);
    }
    ApplyPending(Expect(kind, first, ROWCOL(n), 0, fwd));
    return bRows ? CGXData::MoveRowsForSort(range, order) : CGXData::MoveColsForSort(range, order);
}

// ---- Copying and moving cells ----

BOOL CGXFormulaSheet::CopyCells(ROWCOL nTop, ROWCOL nLeft, ROWCOL nBottom, ROWCOL nRight, ROWCOL nDestRow,
                                ROWCOL nDestCol)
{
    GXRange src;
    // The source is a clamped grid range, and the destination corner must be a grid cell.
    if (!EngineRange(CGXCellRange(nTop, nLeft, nBottom, nRight), src) || !InGrid(nDestRow, nDestCol)) return FALSE;
    const int top = EngineRow(nDestRow), left = EngineCol(nDestCol);
    const GXRange dest = gx_dest_range(src, top, left);
    // The destination is captured in two steps: first the cells already there, then the places
    // that source cells will fill, so undo can empty places that were empty. CaptureCell ignores
    // repeated places.
    CaptureRange(dest);
    {
        GXRangeIter it;
        gx_range_iter_init(m_nSheet, src, &it, GX_POOL_ALL);
        std::vector<std::pair<int, int>> places;
        while (GXCell* c = gx_range_iter_next(&it))
            places.emplace_back(c->row - src.Top() + top, c->column - src.Left() + left);
        for (const auto& [r, c] : places) CaptureCell(r, c);
    }
    // Method 1 holds for the copy and its recalculation, and the previous method returns at scope
    // exit.
    RecalcMethodScope method(m_nSheet);
    if (!gx_copy_range(m_nSheet, src, top, left, 0)) return FALSE;
    gx_record_changed_range(m_nSheet, dest);
    gx_recalc_sheet(m_nSheet);
    // The store extent grows to cover the destination; engine column c is grid column c + 1.
    m_nRows = std::max(m_nRows, ROWCOL(dest.Bottom()));
    m_nCols = std::max(m_nCols, ROWCOL(dest.Right()) + 1);
    return TRUE;
}

BOOL CGXFormulaSheet::MoveCells(const CGXCellRange& range, ROWCOL nDestRow, ROWCOL nDestCol, CObject*& pUndoInfo,
                                BOOL bKeepUndo)
{
    GXRange src;
    if (!EngineRange(range, src) || !InGrid(nDestRow, nDestCol)) return FALSE;
    auto* pIncoming = dynamic_cast<CGXUndoEngineCellsInfo*>(pUndoInfo);
    // A move changes references everywhere: its undo keeps the whole sheet.
    std::unique_ptr<GXSheetImage> before = bKeepUndo ? TakeImage() : nullptr;
    {
        RecalcMethodScope method(m_nSheet);
        IterationScope bracket(m_nSheet);
        // A failed move records nothing and returns FALSE, and the image taken before is dropped.
        if (!gx_move_range(m_nSheet, src, EngineRow(nDestRow), EngineCol(nDestCol), 0)) return FALSE;
        gx_record_changed_range(m_nSheet, gx_dest_range(src, EngineRow(nDestRow), EngineCol(nDestCol)));
        // Taking a move back: the sheet as it was before the move.
        if (pIncoming && pIncoming->whole) RestoreImage(*pIncoming->whole);
        gx_recalc_sheet_forced(m_nSheet);
    }
    if (before) {
        // Without an incoming record, a new one is created and handed to the caller. An incoming
        // record is reused, and its cell images are replaced by the whole image with no awaited
        // change.
        if (!pIncoming) {
            pIncoming = new CGXUndoEngineCellsInfo;
            pUndoInfo = pIncoming;
        }
        pIncoming->old_cells.clear();
        pIncoming->captured.clear();
        pIncoming->whole = std::move(before);
        pIncoming->expected = {};
    }
    return TRUE;
}

// ---- Copying a whole store ----

void CGXFormulaSheet::Assign(const CGXData& other)
{
    if (&other == this) return;
    if (const auto* pSheet = dynamic_cast<const CGXFormulaSheet*>(&other)) {
        // Options are copied through the other sheet's getters, and the contents through an image
        // of it.
        DeleteContents();
        CGXData::Assign(other);
        gx_set_iterations(m_nSheet, pSheet->GetIterationLimit());
        gx_set_blank_is_zero(m_nSheet, pSheet->GetBlanksAreZero());
        gx_set_manual_recalc(m_nSheet, pSheet->GetRecalcMode());
        gx_set_recalc_method(m_nSheet, pSheet->GetRecalcMethod());
        gx_set_constraint_check(m_nSheet, pSheet->GetConstraintCheck());
        // Through images: named nodes are pointed at this sheet's own entries.
        RestoreImage(*pSheet->TakeImage());
        return;
    }
    DeleteContents();
    CGXData::Assign(other);
    // Cells of rows and columns 1 and up move into the engine; column 0 keeps its styles here.
    for (INT_PTR r = 1; r < m_pStyleMap.GetSize(); ++r) {
        CGXStylePtrArray* row = m_pStyleMap.GetRow(r);
        if (!row) continue;
        bool bLeft = false;
        for (INT_PTR c = 1; c < row->GetSize(); ++c) {
            CGXStyle* p = row->GetStyle(c);
            if (!p) continue;
            std::unique_ptr<CGXStyle> style(p);
            row->SetAt(c, nullptr);
            // Styles outside the grid are dropped, freed by their unique_ptr.
            if (!InGrid(ROWCOL(r), ROWCOL(c))) continue;
            if (style->GetIncludeValue()) {
                const std::string value = LPCTSTR(style->GetValue());
                // Values go through SetValueRowCol, so texts starting with '=' become formulas and
                // numeric texts become numbers; an empty value makes an empty cell.
                value.empty() ? SetTextRowCol(ROWCOL(r), ROWCOL(c), value)
                              : SetValueRowCol(ROWCOL(r), ROWCOL(c), value);
            }
            style->SetIncludeValue(FALSE);
            if (style->IsEmpty()) continue;
            GXCell* cell = FindCell(ROWCOL(r), ROWCOL(c));
            if (!cell) {
                SetTextRowCol(ROWCOL(r), ROWCOL(c), "");
                cell = FindCell(ROWCOL(r), ROWCOL(c));
            }
            if (cell) cell->style = style.release();
        }
        // A row keeps its array only while some style remains in it, column 0 included.
        for (INT_PTR c = 0; c < row->GetSize(); ++c) bLeft |= row->GetStyle(c) != nullptr;
        if (!bLeft) {
            delete row;
            m_pStyleMap.SetAt(r, nullptr);
        }
    }
    // Formulas brought in are evaluated once here.
    Recalc(FALSE);
}

// ---- The archive ----

void CGXFormulaSheet::Serialize(CArchive& ar)
{
    GXSheet* s = gx_sheet(m_nSheet);
    if (ar.IsStoring()) {
        // Layout: schema, the base store, five option words, the names as "name=range" texts, then
        // each cell as mark, type, kind, flag byte, row, column, style, formula text for formula
        // cells and value by kind, ending with kEndMark.
        ar << kSheetSchema;
        CGXData::Serialize(ar);
        ar << WORD(gx_get_iterations(m_nSheet)) << WORD(gx_get_blank_is_zero(m_nSheet))
           << WORD(gx_get_manual_recalc(m_nSheet)) << WORD(gx_get_recalc_method(m_nSheet))
           << WORD(gx_get_constraint_check(m_nSheet));
        CStringArray names;
        for (const GXName* n = s ? s->names : nullptr; n; n = n->next)
            names.Add((n->name + "=" + gx_range_string(n->range)).c_str());
        names.Serialize(ar);
        for (GXCell* c : s ? StoredCells(s, GX_POOL_ALL) : std::vector<GXCell*>()) {
            // Unvisited formulas are evaluated first, so the archived value is current.
            if (c->formula && !(c->flags & GX_CELL_VISITED)) gx_recalc_cell(m_nSheet, c);
            ar << kCellMark << BYTE(c->Type()) << BYTE(c->Kind()) << BYTE((c->flags >> kArchivedFlagsShift) & 0xFF)
               << DWORD(c->row) << DWORD(c->column);
            ar.WriteObject(c->style);
            if (c->Type() == gxFormulaRefs || c->Type() == gxFormulaPlain) {
                std::string text;
                if (c->formula) gx_formula_to_text(m_nSheet, *c->formula, text);
                ar << CString(text.c_str());
            }
            switch (c->Kind()) {
            case gxError: ar << WORD(c->value.error.code); break;
            case gxValNumber: ar << c->value.number; break;
            case gxLongText:
            case gxShortText: ar << CString(c->Text().c_str()); break;
            default: break;
            }
        }
        ar << kEndMark;
        return;
    }

    // Loading reads everything aside first: a damaged archive leaves the sheet as it was.
    WORD nSchema = 0;
    ar >> nSchema;
    if (nSchema != kSheetSchema) AfxThrowArchiveException(CArchiveException::badSchema);
    // The base store is read into a separate object and assigned only at the end.
    CGXData base;
    base.Serialize(ar);
    WORD options[5] = {};
    for (WORD& w : options) ar >> w;
    // The iteration limit may be at most 100 and the other options 0 or 1; anything else counts as
    // a damaged archive.
    if (options[0] > 100 || options[1] > 1 || options[2] > 1 || options[3] > 1 || options[4] > 1) ThrowBadArchive();
    CStringArray names;
    names.Serialize(ar);
    GXSheetImage image;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        const std::string entry = LPCTSTR(names[i]);
        const size_t eq = entry.find('=');
        // A name needs a nonempty name part of at most GX_MAX_NAME characters that scans as a
        // name. An empty range part means no range.
        if (eq == std::string::npos || eq == 0 || eq > GX_MAX_NAME || !gx_scans_as_name(entry.substr(0, eq)))
            ThrowBadArchive();
        GXRange r;
        const std::string ref = entry.substr(eq + 1);
        if (!ref.empty() && !gx_parse_range(ref.c_str(), &r)) ThrowBadArchive();
        image.names.emplace_back(entry.substr(0, eq), ref.empty() ? GXRange{} : r);
    }
    // A scratch sheet parses the formulas, so that named nodes find the archive's names.
    CGXFormulaSheet scratch;
    // Names go only into the scratch sheet here, where the first of any duplicates wins; the image
    // keeps them all.
    for (const auto& [name, range] : image.names)
        if (!gx_find_name(scratch.m_nSheet, name.c_str(), nullptr)) {
            GXSheet* ss = gx_sheet(scratch.m_nSheet);
            auto* n = new GXName;
            n->name = name;
            n->range = range;
            n->next = ss->names;
            ss->names = n;
        }
    std::set<std::pair<int, int>> places;
    for (;;) {
        BYTE mark = 0;
        ar >> mark;
        if (mark == kEndMark) break;
        if (mark != kCellMark) ThrowBadArchive();
        BYTE type = 0, kind = 0, bits = 0;
        DWORD row = 0, column = 0;
        ar >> type >> kind >> bits >> row >> column;
        // Type, kind and place are checked before use; rows start at 1 and columns at 0, as for
        // engine cells.
        if (type > gxFormulaPlain || kind > gxShortText || row < 1 || row > DWORD(GX_MAX_ROW) ||
            column > DWORD(GX_MAX_COL))
            ThrowBadArchive();
        GXCellImage img;
        img.row = int(row);
        img.column = int(column);
        img.present = true;
        // The style object is read for every cell, including a null one as written.
        img.style.reset(GXAdoptObject(CGXStyle, ar));
        std::string formulaText;
        if (type == gxFormulaRefs || type == gxFormulaPlain) {
            CString t;
            ar >> t;
            formulaText = LPCTSTR(t);
        }
        switch (kind) {
        case gxError: {
            WORD code = 0;
            ar >> code;
            img.error_code = code;
            break;
        }
        case gxValNumber: ar >> img.number; break;
        case gxLongText:
        case gxShortText: {
            CString t;
            ar >> t;
            img.text = LPCTSTR(t);
            break;
        }
        default: break;
        }
        img.flags =
            GXCellWithKind(GXCellWithType(0, type), kind) | ((uint32_t(bits) << kArchivedFlagsShift) & kImageFlags);
        if (type == gxFormulaRefs || type == gxFormulaPlain) {
            auto f = std::make_unique<GXFormula>();
            if (gx_parse_formula(scratch.m_nSheet, formulaText.c_str(), f.get())) {
                // A file may call a formula plain that depends on cells (older files did so for "#").
                if (type == gxFormulaPlain && gx_formula_has_references(*f))
                    img.flags = GXCellWithType(img.flags, gxFormulaRefs);
                img.formula = std::move(f);
                // Pointers into the scratch sheet are cleared, and RestoreImage points the named
                // nodes into this sheet.
                for (GXNode& n : img.formula->nodes) n.named = nullptr;
            } else {
                // A formula that does not parse is kept as its text.
                img.flags = GXCellWithKind(GXCellWithType(0, gxText), gxLongText);
                img.text = formulaText;
            }
        }
        // Short and long text kinds follow byte length: 8 bytes stay short, and 9 become long.
        if (img.Kind() == gxLongText && img.text.size() <= 8) img.flags = GXCellWithKind(img.flags, gxShortText);
        if (img.Kind() == gxShortText && img.text.size() > 8) img.flags = GXCellWithKind(img.flags, gxLongText);
        if (!places.insert({img.row, img.column}).second) {
            // A cell already stored at the same place is replaced.
            std::erase_if(image.cells,
                          [&](const GXCellImage& c) { return c.row == img.row && c.column == img.column; });
        }
        image.cells.push_back(std::move(img));
    }

    // The sheet is emptied and filled only after the whole archive has been read without a throw.
    DeleteContents();
    CGXData::Assign(base);
    gx_set_iterations(m_nSheet, options[0]);
    gx_set_blank_is_zero(m_nSheet, options[1]);
    gx_set_manual_recalc(m_nSheet, options[2]);
    gx_set_recalc_method(m_nSheet, options[3]);
    gx_set_constraint_check(m_nSheet, options[4]);
    RestoreImage(image);
}
