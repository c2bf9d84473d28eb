#include "app/ViewerDoc.h"

#include "app/AppTable.h"
#include "app/BlowfishCipher.h"
#include "app/CipherKey.h"
#include "app/Config.h"
#include "app/DirectoryFault.h"
#include "app/DirectoryKey.h"
#include "grid/core/gxparam.h"
#include "platform/base/scopedvalue.h"
#include "platform/base/utf8.h"

#include <string_view>

namespace {

BOOL g_startupAbandoned = FALSE;

}  // namespace

BOOL PvStartupAbandoned() { return g_startupAbandoned; }

void PvResetStartupAbandoned() { g_startupAbandoned = FALSE; }

IMPLEMENT_DYNCREATE(CViewerDoc, CDocument)

CViewerDoc::CViewerDoc() : m_recordset(&m_database), m_pCipher(std::make_unique<CBlowfishCipher>()) {}

CViewerDoc::~CViewerDoc() { delete m_pGridParam; }

BOOL CViewerDoc::OnNewDocument()
{
    // The frame opened the database for its title before this runs; letting go of it here
    // would let a second copy of the program in until the database is next needed.
    PvScopedValue keep(m_bKeepDatabase, TRUE);
    return CDocument::OnNewDocument();
}

void CViewerDoc::DeleteContents()
{
    if (m_recordset.IsOpen()) m_recordset.Close();
    if (m_database.IsOpen() && !m_bKeepDatabase) m_database.Close();
    delete m_pGridParam;
    m_pGridParam = nullptr;
}

BOOL CViewerDoc::OpenDirectoryDatabase()
{
    for (;;) {
        if (m_bUnreadable) throw CViewerAbort();
        if (m_database.IsOpen()) {
            InitCipherKey();
            if (!m_bKeyed) AbandonUnreadableDirectory();
            return TRUE;
        }
        try {
            m_database.Open(GetDatabasePath(), TRUE, FALSE, kDirectoryConnect);
            m_bKeyChecked = FALSE;
            // Key the cipher at once, so nothing can be deciphered with an unkeyed cipher
            // whichever caller opens the database first.
            InitCipherKey();
        } catch (const CDaoException& e) {
            if (m_database.IsOpen()) m_database.Close();
            const long code = e.m_pErrorInfo->m_lErrorCode;
            CString text;
            if (code == JET_ERR_EXCLUSIVE) {
                text = "Another program is currently using the directory database.  Please close all programs and try "
                       "again.";
            } else {
                text = "Error! Unable to open directory database " + GetDatabasePath() + ".\n" + kReinstallAdvice +
                       "." + JetErrorSuffix(code);
            }
            if (AfxMessageBox(text, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY) continue;
            if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->GetSafeHwnd()))
                main->SendMessage(WM_CLOSE);
            else
                g_startupAbandoned = TRUE;  // the frame is still being built: start-up ends quietly
            throw CViewerAbort();
        }
        // Without a key that reads the directory, what the program would show are ciphered
        // bytes as names: nothing of it opens.
        if (!m_bKeyed) AbandonUnreadableDirectory();
        return TRUE;
    }
}

void CViewerDoc::InitCipherKey()
{
    // A fault of these rows is told as the unreadable directory it makes, not in the table's
    // own words: the default sort reads the same rows and would tell it again.
    CString values[2];
    if (!ReadApplicationValues(m_database, GetDatabasePath(), kCipherKeyRows, 2, values, kSortTexts, &m_strSortFault,
                               TRUE))
        return;
    m_pCipher->SetKey(DeriveCipherKey(values[0], values[1]));
    if (!m_bKeyChecked) {
        m_bKeyChecked = TRUE;
        m_bKeyed = KeyDeciphersDirectory();
    }
}

namespace {

// Deciphered record text is UTF-8 without control characters; a wrong key gives random bytes,
// which almost never are.
bool IsPlainText(const CString& text)
{
    const std::string_view s = text.view();
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        if (c < 0x20 || c == 0x7F) return false;
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size() || (n == 2 && c < 0xC2)) return false;
        for (size_t k = 1; k < n; ++k)
            if (!PvIsUtf8Cont(s[i + k])) return false;
        i += n;
    }
    return true;
}

}  // namespace

BOOL CViewerDoc::KeyDeciphersDirectory()
{
    // The text fields of the first records: enough values that a wrong key cannot pass by
    // chance, few enough to cost nothing. A directory without table Data or records has no
    // values to go by; the directory view reports that in its own words.
    constexpr int kRecordsTried = 4;
    int tried = 0, deciphered = 0;
    try {
        CDaoRecordset rs(&m_database);
        rs.Open(dbOpenSnapshot, "SELECT * FROM Data");
        for (int n = 0; n < kRecordsTried && !rs.IsEOF(); ++n, rs.MoveNext()) {
            for (short i = 0; i < rs.GetFieldCount(); ++i) {
                CDaoFieldInfo info;
                rs.GetFieldInfo(i, info);
                if (info.m_strName.Find("_i") >= 0 || info.m_strName.Find("_I") >= 0)
                    continue;  // ranks and the key are stored as they are
                const COleVariant value = rs.GetFieldValue(i);
                if (value.vt != VT_BSTR) continue;
                const CString stored = VariantText(value);
                if (stored.IsEmpty()) continue;
                CString plain;
                m_pCipher->Decrypt(stored, plain);
                ++tried;
                if (!plain.IsEmpty() && IsPlainText(plain)) ++deciphered;
            }
        }
    } catch (const CException&) {
        // what was read so far decides
    }
    // One damaged value must not lock the user out of a directory the key reads.
    return tried == 0 || deciphered * 2 > tried;
}

void CViewerDoc::AbandonUnreadableDirectory()
{
    m_bUnreadable = TRUE;
    if (m_recordset.IsOpen()) m_recordset.Close();
    if (m_database.IsOpen()) m_database.Close();
    ReportDirectoryDamaged();
    throw CViewerAbort();
}

void CViewerDoc::GetDefaultSort(CString& strSort)
{
    strSort.Empty();
    OpenDirectoryDatabase();
    CString values[2];
    if (ReadApplicationValues(m_database, GetDatabasePath(), kCipherKeyRows, 2, values, kSortTexts, &m_strSortFault))
        strSort = "Data.[_I" + values[0] + "], Data.[_I" + values[1] + "]";
}

CString CViewerDoc::GetAppTitle()
{
    m_strTitle = "Paravel";
    OpenDirectoryDatabase();
    const char* const keys[] = {"AppTitle"};
    CString value;
    if (ReadApplicationValues(m_database, GetDatabasePath(), keys, 1, &value, kTitleTexts, &m_strTitleFault))
        m_strTitle = value;
    return m_strTitle;
}

BOOL CViewerDoc::GetFootnote()
{
    try {
        OpenDirectoryDatabase();
    } catch (const CViewerAbort&) {
        return FALSE;
    }
    const char* const keys[] = {"Footnote"};
    CString value;
    if (!ReadApplicationValues(m_database, GetDatabasePath(), keys, 1, &value, kFootnoteTexts, &m_strFootnoteFault))
        return FALSE;
    m_strFootnote = value;
    return !m_strFootnote.IsEmpty();
}
