// The Search Directory dialog and the statement it builds.

#include "app/SearchDirectoryDlg.h"

#include "app/AppTable.h"
#include "app/DirectoryFault.h"
#include "platform/base/textcase.h"
#include "platform/dao/dao.h"
#include "platform/ui/winapp.h"
#include "resources/directory_ids.h"

#include <algorithm>

namespace {

const char kNoConditions[] = "You have not entered any search conditions.  Would you like to try again?";
const char kInitError[] = "Error initializing search dialog !  ";
const char kCdHelp[] =
    "\nMake sure the Paravel CD is in the CD-Rom Drive.\nIf the problem persists, re-install the Paravel "
    "program, or read Help for information on technical support.";
// A field's data ranks run from 2; 9999999 lies above every one.
const char kAllWithData[] = " BETWEEN 2 AND 9999999";
constexpr long kAboveAllRanks = 9999999;
// The strip the entry controls take below the dialog's own controls, in pixels.
constexpr int kEntryStrip = 75;
constexpr int kHintLeft = 27, kHintWidth = 500, kHintHeight = 14;
// A drop-down list's height includes its list.
constexpr int kComboListHeight = 150;
constexpr int kComboDroppedWidth = 50;
constexpr int kMoveUp = 40;
// The edit part of a combo box.
constexpr int kComboEditId = 1001;

// Both ends are printed with %ld, so Between(12, 40) gives " BETWEEN 12 AND 40". The no-match pair
// (0, 0) gives " BETWEEN 0 AND 0", which no rank from 2 upward can meet.
CString Between(long lo, long hi)
{
    CString s;
    s.Format(" BETWEEN %ld AND %ld", lo, hi);
    return s;
}

// When the exception carries no error info this gives 0 instead of reading through a null pointer.
long JetError(const CDaoException& e) { return e.m_pErrorInfo ? e.m_pErrorInfo->m_lErrorCode : 0; }

}  // namespace

// ---- Criteria ----

CString CSearchField::ConditionLine(size_t i) const
{
    // An index past the last value gives an empty value text rather than reading outside the
    // vector.
    const CString& value = i < m_values.size() ? m_values[i] : CString();
    return (i == 0 ? "Where " : "     OR ") + m_strDisplay + " = " + value;
}

CSearchFieldArray& CSearchFieldArray::Instance()
{
    // The function-local static is built on the first call and lives until the program ends, so
    // criteria and their values carry over from one dialog opening to the next.
    static CSearchFieldArray s_array;
    return s_array;
}

CSearchField* CSearchFieldArray::Add(std::unique_ptr<CSearchField> pField)
{
    // The array takes ownership. The returned pointer stays valid until RemoveAll, and both list
    // boxes keep such pointers as item data.
    m_fields.push_back(std::move(pField));
    return m_fields.back().get();
}

// ---- The statement ----

CString SearchValueBounds(CKeyRangeSearch& search, const CString& strField, const CString& strValue)
{
    // Both ends start as the no-match pair (0, 0).
    long lo = 0, hi = 0;
    // A range is written x"-"y, and the separator is three characters long, hence Mid(dash + 3):
    // `Adams"-"Baker` gives x = Adams and y = Baker.
    const int dash = strValue.Find("\"-\"");
    if (dash >= 0) {
        const CString x = strValue.Left(dash), y = strValue.Mid(dash + 3);
        // Both ends are values that exist: the first at or above x, the last at or below y (or the
        // last starting with y's text before a "*"); an end beyond every value finds nothing.
        search.FindFirstAtOrAbove(strField, x, lo);
        // The star in y picks the high end: with no star it is the last value at or below y; with
        // text before the star it is the upper bound of that prefix; with a leading star it lies
        // above every rank.
        const int star = y.Find('*');
        if (star < 0)
            search.FindLastAtOrBelow(strField, y, hi);
        else if (star > 0)
            search.FindPrefixUpperBound(strField, y.Left(star), hi);
        else
            hi = kAboveAllRanks;
        // A low end that is not positive, or a high end under the low one, collapses to (0, 0).
        // For example, lo 15 and hi 9 become " BETWEEN 0 AND 0".
        if (lo <= 0 || hi < lo) lo = hi = 0;
        return Between(lo, hi);
    }
    // Outside a range, a star at position 0 matches every row with data, whatever follows it.
    const int star = strValue.Find('*');
    if (star == 0) return kAllWithData;
    if (star > 0) {
        // Whether or not the value is the criterion's last: a prefix nothing starts with finds nothing.
        const CString prefix = strValue.Left(star);
        // "Sm*" searches the prefix "Sm" from its first to its last rank.
        search.FindPrefixLowerBound(strField, prefix, lo);
        search.FindPrefixUpperBound(strField, prefix, hi);
    } else {
        // A value without a star spans the lower to the upper bound of that exact value.
        search.FindLowerBound(strField, strValue, lo);
        search.FindUpperBound(strField, strValue, hi);
    }
    // Here only a negative low end counts as not found, and it gives (0, 0).
    if (lo < 0) lo = hi = 0;
    return Between(lo, hi);
}

BOOL BuildSearchStatement(const CSearchFieldArray& fields, CKeyRangeSearch& search, const CString& strSort,
                          CString& strSelect, CString& strFrom, CString& strWhere)
{
    // Each call starts from fixed texts, so no part is left over from an earlier build.
    strSelect = "SELECT DATA.* ";
    strFrom = "DATA ";
    strWhere.Empty();
    // Tables are named exactly: one whose name holds another's still gets its own join.
    std::vector<CString> joined{"DATA"};
    // The key-range search reopens only when the table changes from one criterion to the next, so
    // a run of criteria on one table shares a single Open.
    CString lastTable;
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
        const CSearchField& f = *fields.GetAt(i);
        // Criteria without values add nothing to any part.
        if (f.m_values.empty()) continue;
        // Names are uppercased, so "Data" and "data" both equal the literal "DATA", and the join
        // list compares without regard to case.
        const CString table(PvUpperCase(f.m_strTable.str()).c_str());
        if (table != lastTable) {
            // A failed Open clears the where part and returns FALSE, so no partial statement
            // remains.
            if (!search.Open(table)) {
                strWhere.Empty();
                return FALSE;
            }
            lastTable = table;
        }
        if (std::find(joined.begin(), joined.end(), table) == joined.end()) {
            // Each new table wraps the FROM built so far. After DATA and T1 it reads "(DATA  )
            // LEFT JOIN [T1] ON DATA.[_IKEY] = [T1].[_IKEY] ", and a second table wraps that text
            // in parentheses again.
            strFrom = "(" + strFrom + " ) LEFT JOIN [" + table + "] ON DATA.[_IKEY] = [" + table + "].[_IKEY] ";
            joined.push_back(table);
        }
        // A joined table's field and its _I rank column are added to the select list; Data's own
        // fields already come with DATA.*.
        if (table != "DATA")
            strSelect += ", [" + table + "].[" + f.m_strField + "] , [" + table + "].[_I" + f.m_strField + "] ";
        // Criteria are ANDed, each inside parentheses, and their values are ORed: two criteria
        // give "WHERE (a OR b) AND (c" here, and the final ")" is added after the loop.
        strWhere += strWhere.IsEmpty() ? "WHERE (" : ") AND (";
        for (size_t v = 0; v < f.m_values.size(); ++v) {
            if (v > 0) strWhere += " OR ";
            // Each value tests the field's _I rank column, for example "[T1].[_IName] BETWEEN 12
            // AND 40".
            strWhere +=
                "[" + table + "].[_I" + f.m_strField + "]" + SearchValueBounds(search, f.m_strField, f.m_values[v]);
            // The first failure ends the build: one message, and no statement with stale ranks.
            if (search.Failed()) {
                strWhere.Empty();
                return FALSE;
            }
        }
    }
    // An empty where part leaves FROM without its keyword and adds no ORDER BY; the caller reads
    // that as no conditions given.
    if (!strWhere.IsEmpty()) {
        strWhere += ")";
        strFrom = "FROM " + strFrom;
        if (!strSort.IsEmpty()) strWhere += " ORDER BY " + strSort;
    }
    // TRUE also when nothing was entered, so the caller must check the where part.
    return TRUE;
}

// ---- The lookup list ----

BOOL CLookupComboBox::FillFromTable(CDaoDatabase* pDatabase, const CString& strTable)
{
    // The list and m_actual are cleared together, so item-data indices start again from 0.
    ResetContent();
    m_actual.clear();
    CDaoTableDef tableDef(pDatabase);
    try {
        // When the table cannot be opened, the message is shown and FALSE is returned before any
        // item is added.
        tableDef.Open(strTable);
    } catch (const CDaoException& e) {
        DirectoryFaultBox(
            kInitError + CString("Unable to open table ") + strTable +
                ".\nMake sure the Paravel CD is in the CD-Rom Drive.  If the problem persists, re-install the "
                "Paravel program, or read Help for information on technical support." +
                JetErrorSuffix(JetError(e)),
            MB_ICONEXCLAMATION);
        return FALSE;
    }
    try {
        CDaoRecordset set(pDatabase);
        // Tables with an _ISortOrder field are read in that order through a query; all others are
        // read through their Default index.
        if (tableDef.FieldExists("_ISortOrder")) {
            set.Open(dbOpenDynaset, "Select * from [" + strTable + "] ORDER BY [_ISortOrder]");
        } else {
            set.Open(&tableDef, dbOpenTable);
            set.SetCurrentIndex("Default");
        }
        for (; !set.IsEOF(); set.MoveNext()) {
            const int nItem = AddString(VariantText(set.GetFieldValue("Display")));
            // A negative result means the string was not added; the row then gets no Actual entry,
            // which keeps item data and m_actual aligned.
            if (nItem < 0) continue;
            m_actual.push_back(VariantText(set.GetFieldValue("Actual")));
            // The item data is an index into m_actual rather than a pointer, so it stays right
            // when the vector reallocates as it grows.
            SetItemData(nItem, DWORD_PTR(m_actual.size() - 1));
        }
    } catch (const CDaoException& e) {
        // A read error is reported, but TRUE is still returned with the rows read so far.
        DirectoryFaultBox(kInitError + CString(kCdHelp) + JetErrorSuffix(JetError(e)) + " " +
                              (e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription : CString()),
                          MB_ICONEXCLAMATION);
    } catch (const COleException&) {
        // a row without a text form adds nothing
    }
    // The first item is preselected so a value is ready without opening the list; on an empty list
    // this selects nothing.
    SetCurSel(0);
    SetDroppedWidth(kComboDroppedWidth);
    return TRUE;
}

CString CLookupComboBox::GetActual(int nIndex) const
{
    // An invalid index makes GetItemData return CB_ERR (-1). As a DWORD_PTR that is the largest
    // value, so the bounds check fails and the text is empty.
    const DWORD_PTR k = GetItemData(nIndex);
    return k < m_actual.size() ? m_actual[k] : CString();
}

// ---- The dialog ----

BEGIN_MESSAGE_MAP(CSearchDirectoryDlg, CDialog)
    ON_BN_CLICKED(IDC_SEARCH_ADD, OnAdd)
    ON_BN_CLICKED(IDC_SEARCH_ENTER, OnAdd)
    ON_CONTROL(LBN_DBLCLK, IDC_SEARCH_CRITERIA, OnAdd)
    ON_BN_CLICKED(IDC_SEARCH_REMOVE, OnRemove)
    ON_CONTROL(LBN_DBLCLK, IDC_SEARCH_CONDITIONS, OnRemove)
    ON_BN_CLICKED(IDC_SEARCH_REMOVE_ALL, OnRemoveAll)
    ON_BN_CLICKED(IDC_SEARCH_FIND_NOW, OnFindNow)
    ON_CONTROL(LBN_SELCHANGE, IDC_SEARCH_CRITERIA, OnCriteriaSelChange)
END_MESSAGE_MAP()

CSearchDirectoryDlg::CSearchDirectoryDlg(CWnd* pParent) : CDialog(IDD_SEARCH_DIRECTORY, pParent) {}

CSearchDirectoryDlg::~CSearchDirectoryDlg() = default;

INT_PTR CSearchDirectoryDlg::DoSearchModal(BOOL bClear)
{
    CSearchFieldArray& fields = CSearchFieldArray::Instance();
    m_bCleared = bClear;
    m_savedValues.clear();
    // The saved values are kept by field index; OnCancel puts them back by the same index. Without
    // bClear nothing is saved, so Cancel restores nothing.
    if (bClear) {
        for (INT_PTR i = 0; i < fields.GetSize(); ++i) {
            m_savedValues.push_back(fields.GetAt(i)->m_values);
            fields.GetAt(i)->m_values.clear();
        }
    }
    return DoModal();
}

void CSearchDirectoryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_CRITERIA, m_criteria);
    DDX_Control(pDX, IDC_SEARCH_CONDITIONS, m_conditions);
}

BOOL CSearchDirectoryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The hint shows only while the entry controls are open.
    if (CWnd* pHint = GetDlgItem(IDC_SEARCH_HINT)) pHint->ShowWindow(SW_HIDE);
    SetWindowText(m_strCaption);
    CenterWindow();
    CRect rc;
    GetWindowRect(&rc);
    // The window is centred, then raised 40 pixels; each entry strip later grows it 75 pixels
    // downward.
    rc.OffsetRect(0, -kMoveUp);
    MoveWindow(&rc);
    SetDefID(IDC_SEARCH_FIND_NOW);

    CListBox* pCriteria = Criteria();
    // This placeholder shows while qsearch is read. It is deleted at index 0 after the loop, and
    // also after a caught exception.
    pCriteria->AddString("Retrieving fields...");
    // The search receives the database and cipher here, before any Find Now uses it.
    m_search.m_pDatabase = m_pDatabase;
    m_search.m_pCipher = m_pCipher;
    CSearchFieldArray& fields = CSearchFieldArray::Instance();
    // qsearch rows become fields only while the array is empty. Later openings match existing
    // fields by row position n, so the query's order must not change between openings.
    const BOOL bFirst = fields.GetSize() == 0;
    try {
        CDaoRecordset set(m_pDatabase);
        set.Open(dbOpenDynaset, "SELECT * FROM qsearch ORDER BY Sequence");
        for (INT_PTR n = 0; !set.IsEOF(); set.MoveNext(), ++n) {
            CString display = VariantText(set.GetFieldValue("Display"));
            display.TrimRight();
            const int nItem = pCriteria->AddString(display);
            CSearchField* pField = nullptr;
            if (bFirst) {
                auto p = std::make_unique<CSearchField>();
                p->m_strDisplay = display;
                p->m_strControl = VariantText(set.GetFieldValue("Control"));
                p->m_strTable = VariantText(set.GetFieldValue("Table"));
                p->m_strField = VariantText(set.GetFieldValue("Field"));
                p->m_strHelper = VariantText(set.GetFieldValue("Helper"));
                COleVariant seq = set.GetFieldValue("Sequence");
                // A null Sequence becomes 0; any other value is converted to a 4-byte integer.
                p->m_nSequence = seq.vt == VT_NULL ? 0 : (seq.ChangeType(VT_I4), long(seq.lVal));
                pField = fields.Add(std::move(p));
            } else if (n < fields.GetSize()) {
                pField = fields.GetAt(n);
                for (size_t v = 0; v < pField->m_values.size(); ++v) {
                    const int nLine = Conditions()->AddString(pField->ConditionLine(v));
                    Conditions()->SetItemDataPtr(nLine, pField);
                }
            }
            // A row beyond the existing fields gets null item data; SelectedCriterion then returns
            // null and OnAdd does nothing.
            pCriteria->SetItemDataPtr(nItem, pField);
        }
    } catch (const CDaoException& e) {
        // The dialog stays open with the criteria read so far.
        DirectoryFaultBox(kInitError + CString(kCdHelp) + JetErrorSuffix(JetError(e)) + " " +
                              (e.m_pErrorInfo ? e.m_pErrorInfo->m_strDescription : CString()),
                          MB_ICONEXCLAMATION);
    } catch (const COleException&) {
        // a criterion without a text form is left out
    }
    pCriteria->DeleteString(0);
    pCriteria->SetFocus();
    // FALSE tells the framework the focus has already been set.
    return FALSE;  // the focus is set
}

CSearchField* CSearchDirectoryDlg::SelectedCriterion()
{
    const int nSel = Criteria()->GetCurSel();
    return nSel < 0 ? nullptr : static_cast<CSearchField*>(Criteria()->GetItemDataPtr(nSel));
}

void CSearchDirectoryDlg::CreateEntryControls(CSearchField* pField)
{
    // Any open entry controls go first. Controls retired by earlier messages are then freed, since
    // those messages have ended.
    DestroyEntryControls();
    m_retired.clear();
    CRect rcClient;
    GetClientRect(&rcClient);
    // The strip starts at the client bottom as it is before the window grows.
    const int top = rcClient.bottom;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // The window grows 75 pixels; DestroyEntryControls shrinks it by the same amount, so each
    // create must be matched by one destroy.
    rcWindow.bottom += kEntryStrip;
    MoveWindow(&rcWindow);
    if (CWnd* pHint = GetDlgItem(IDC_SEARCH_HINT)) {
        pHint->MoveWindow(kHintLeft, top + 4, kHintWidth, kHintHeight);
        pHint->ShowWindow(SW_SHOW);
    }
    CString display = pField->m_strDisplay;
    // The ampersand is doubled so a display such as "R&D" shows as written instead of as a
    // mnemonic underline.
    display.Replace("&", "&&");
    // A Control column of "COMBO" gives a drop-down list; any other text gives an edit.
    const BOOL bCombo = pField->m_strControl == "COMBO";
    m_pPrompt = std::make_unique<CStatic>();
    m_pPrompt->Create(bCombo ? "Select " + display + " from drop down menu:" : "Enter " + display + ":",
                      WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(kHintLeft, top + 26, kHintLeft + 220, top + 42), this,
                      IDC_SEARCH_PROMPT);
    m_pEnter = std::make_unique<CButton>();
    m_pEnter->Create("&Enter", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                     CRect(kHintLeft + 430, top + 22, kHintLeft + 500, top + 46), this, IDC_SEARCH_ENTER);
    // While a value is being entered, Return presses Enter.
    SetDefID(IDC_SEARCH_ENTER);
    const CRect rcEntry(kHintLeft + 225, top + 24, kHintLeft + 420, top + 44);
    if (bCombo) {
        m_pCombo = std::make_unique<CLookupComboBox>();
        // The height includes the dropped list: 20 pixels of control plus 150.
        m_pCombo->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                         CRect(rcEntry.left, rcEntry.top, rcEntry.right, rcEntry.bottom + kComboListHeight), this,
                         IDC_SEARCH_COMBO);
        // A FALSE result is ignored; an empty list yields empty text, which AddCondition drops.
        m_pCombo->FillFromTable(m_pDatabase, pField->m_strHelper);
        m_pCombo->SetFocus();
    } else {
        m_pEdit = std::make_unique<CSearchEdit>();
        m_pEdit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, rcEntry, this,
                        IDC_SEARCH_EDIT);
        m_pEdit->SetFocus();
    }
}

void CSearchDirectoryDlg::DestroyEntryControls()
{
    if (!HasEntryControls()) return;
    const HWND hFocus = ::GetFocus();
    // Focus is tested before the windows go, including the combo box's child windows through
    // IsChild.
    const BOOL bHadFocus =
        hFocus && ((m_pEdit && hFocus == m_pEdit->m_hWnd) || (m_pCombo && ::IsChild(m_pCombo->m_hWnd, hFocus)) ||
                   (m_pCombo && hFocus == m_pCombo->m_hWnd) || (m_pEnter && hFocus == m_pEnter->m_hWnd));
    // A control's own click may be what removes it: its object outlives the message.
    auto retire = [this](auto& p) {
        if (!p) return;
        // The window is destroyed but the object moves to m_retired, so a handler still running
        // for it does not touch freed memory.
        if (p->m_hWnd) p->DestroyWindow();
        m_retired.push_back(std::move(p));
    };
    retire(m_pPrompt);
    retire(m_pEnter);
    retire(m_pEdit);
    retire(m_pCombo);
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    rcWindow.bottom -= kEntryStrip;
    MoveWindow(&rcWindow);
    if (CWnd* pHint = GetDlgItem(IDC_SEARCH_HINT)) pHint->ShowWindow(SW_HIDE);
    SetDefID(IDC_SEARCH_FIND_NOW);
    // The keyboard goes on from the criteria, not from a window that is gone.
    if (bHadFocus) m_criteria.SetFocus();
}

void CSearchDirectoryDlg::TakeEntryText()
{
    CString text;
    if (m_pEdit) {
        // The combo box gives its Display text, not the Actual text. With no selection the text is
        // empty and AddCondition ignores it.
        m_pEdit->GetWindowText(text);
    } else if (m_pCombo) {
        const int nSel = m_pCombo->GetCurSel();
        if (nSel >= 0) m_pCombo->GetLBText(nSel, text);
    }
    AddCondition(text);
    DestroyEntryControls();
}

void CSearchDirectoryDlg::AddCondition(CString strValue)
{
    // Blank values, or no selected criterion, add nothing.
    strValue.Trim();
    CSearchField* pField = SelectedCriterion();
    if (strValue.IsEmpty() || !pField) return;
    // Values and their lines keep the same order; OnRemove finds a value by counting its
    // criterion's lines above it.
    pField->m_values.push_back(strValue);
    CListBox* pLines = Conditions();
    // A further value goes directly after the criterion's last line.
    int nAt = -1;
    // nAt ends one past the criterion's last line. With A's lines at 0 and 1 and B's at 2, a new A
    // value goes in at 2, ahead of B.
    for (int i = 0; i < pLines->GetCount(); ++i)
        if (pLines->GetItemDataPtr(i) == pField) nAt = i + 1;
    const CString line = pField->ConditionLine(pField->m_values.size() - 1);
    const int nLine = nAt < 0 ? pLines->AddString(line) : pLines->InsertString(nAt, line);
    pLines->SetItemDataPtr(nLine, pField);
    pLines->SetCurSel(nLine);
}

void CSearchDirectoryDlg::OnAdd()
{
    // Add, Enter and a criteria double-click all come here: with controls open the value is taken,
    // otherwise controls open for the selected criterion.
    if (HasEntryControls()) {
        TakeEntryText();
        return;
    }
    if (CSearchField* pField = SelectedCriterion()) CreateEntryControls(pField);
}

void CSearchDirectoryDlg::OnRemove()
{
    // Open entry controls close first, and any text typed in them is dropped.
    DestroyEntryControls();
    CListBox* pLines = Conditions();
    const int nSel = pLines->GetCurSel();
    if (nSel < 0) return;
    auto* pField = static_cast<CSearchField*>(pLines->GetItemDataPtr(nSel));
    size_t nPos = 0;  // the value's place among its criterion's lines
    for (int i = 0; i < nSel; ++i)
        if (pLines->GetItemDataPtr(i) == pField) ++nPos;
    pLines->DeleteString(UINT(nSel));
    if (pField && nPos < pField->m_values.size()) {
        pField->m_values.erase(pField->m_values.begin() + std::ptrdiff_t(nPos));
        // The criterion's next line becomes its first.
        if (nPos == 0 && nSel < pLines->GetCount() && pLines->GetItemDataPtr(nSel) == pField) {
            pLines->DeleteString(UINT(nSel));
            pLines->InsertString(nSel, pField->ConditionLine(0));
            pLines->SetItemDataPtr(nSel, pField);
        }
    }
    const int nCount = pLines->GetCount();
    // The selection stays in place, or moves to the last line when the end was removed.
    if (nCount > 0) pLines->SetCurSel(std::min(nSel, nCount - 1));
}

void CSearchDirectoryDlg::OnRemoveAll()
{
    DestroyEntryControls();
    Conditions()->ResetContent();
    CSearchFieldArray& fields = CSearchFieldArray::Instance();
    // m_savedValues is left as it is, so Cancel can still restore the values after a cleared
    // opening.
    for (INT_PTR i = 0; i < fields.GetSize(); ++i) fields.GetAt(i)->m_values.clear();
}

// Picking another criterion closes the entry controls without adding their value.
void CSearchDirectoryDlg::OnCriteriaSelChange() { DestroyEntryControls(); }

void CSearchDirectoryDlg::OnFindNow()
{
    HWND hFocus = ::GetFocus();
    // Only focus within this dialog counts; any other focus falls to the default case.
    const int nFocus = hFocus && ::IsChild(m_hWnd, hFocus) ? ::GetDlgCtrlID(hFocus) : 0;
    switch (nFocus) {
    case IDC_SEARCH_COMBO:
    case kComboEditId:
    // The combo box, its edit part and the value edit all take the entered value.
    case IDC_SEARCH_EDIT: TakeEntryText(); break;
    case IDC_SEARCH_CRITERIA: OnAdd(); break;
    case IDC_SEARCH_CONDITIONS: OnRemove(); break;
    default:
        if (HasEntryControls())
            TakeEntryText();
        else
            BuildStatement();
        break;
    }
    // Entry controls just opened keep the focus for the value.
    if (m_hWnd && ::IsWindow(m_hWnd) && !HasEntryControls())
        if (CWnd* pFind = GetDlgItem(IDC_SEARCH_FIND_NOW)) pFind->SetFocus();
}

void CSearchDirectoryDlg::BuildStatement()
{
    BOOL bBuilt = FALSE;
    {
        // The wait cursor ends with this scope, before any message box.
        CWaitCursor wait;
        bBuilt = BuildSearchStatement(CSearchFieldArray::Instance(), m_search, m_strSort, m_strSelect, m_strFrom,
                                      m_strWhere);
    }
    if (!bBuilt) return;  // told once; the conditions stay for another try
    // Retry keeps the dialog open. Cancel ends it with IDOK and an empty where part.
    if (m_strWhere.IsEmpty() && AfxMessageBox(kNoConditions, MB_RETRYCANCEL | MB_ICONINFORMATION) == IDRETRY) return;
    EndDialog(IDOK);
}

BOOL CSearchDirectoryDlg::PreTranslateMessage(MSG* pMsg)
{
    // The base class runs first, so dialog keys such as Tab keep working. Other keys for this
    // dialog or its controls are dispatched directly, and TRUE keeps them from reaching the frame.
    if (CDialog::PreTranslateMessage(pMsg)) return TRUE;
    // Keys for the dialog's controls stay with them: the frame's accelerators behind the dialog
    // (arrows, Enter) would move the directory instead.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hWnd &&
        (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return FALSE;
}

// Return goes through OnFindNow, so focus decides its action instead of the dialog simply closing.
void CSearchDirectoryDlg::OnOK() { OnFindNow(); }

void CSearchDirectoryDlg::OnCancel()
{
    CSearchFieldArray& fields = CSearchFieldArray::Instance();
    // Values are restored only after a cleared opening, and only when the field count still
    // matches what was saved.
    if (m_bCleared && INT_PTR(m_savedValues.size()) == fields.GetSize())
        for (INT_PTR i = 0; i < fields.GetSize(); ++i) fields.GetAt(i)->m_values = m_savedValues[size_t(i)];
    EndDialog(IDCANCEL);
}
