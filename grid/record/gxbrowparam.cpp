/*
 * Archives the record grids' parameter objects and copies their settings between them. Serialize
 * runs as a chain: the grid parameter record comes first, then the browse part (a schema word, the
 * header set-up flag as one byte and the record-set information object), then the DAO part (a
 * schema word, the plain-binary flag as a DWORD and the column order). Reading must follow that
 * same order. After a DAO load, the field style ids are looked up again in the styles map.
 * CopyDaoSettings builds on CopyBrowseSettings.
 */
#include "grid/record/gxbrowparam.h"

#include "grid/core/gxarchive.h"
#include "platform/base/exceptions.h"
#include "platform/dao/fetchblock.h"

// Both classes are written with schema 0; files written before carry 1, and their records have
// versions of their own, so any schema is read.
IMPLEMENT_SERIAL(CGXBrowseParam, CGXGridParam, VERSIONABLE_SCHEMA | 0)
IMPLEMENT_SERIAL(CGXDaoParam, CGXBrowseParam, VERSIONABLE_SCHEMA | 0)

namespace {

// Schema of each class part of the archive; a newer file is refused.
constexpr WORD kBrowseSchema = 2;
constexpr WORD kDaoSchema = 2;

// Returns the schema so that callers can branch on older layouts. For example, a file carrying 3
// that is read against a newest of 2 throws badSchema before anything else is read.
WORD ReadSchema(CArchive& ar, WORD nNewest)
{
    WORD nSchema = 0;
    ar >> nSchema;
    if (nSchema > nNewest) AfxThrowArchiveException(CArchiveException::badSchema);
    return nSchema;
}

}  // namespace

CGXBrowseParam::CGXBrowseParam() = default;
CGXBrowseParam::~CGXBrowseParam() = default;

void CGXBrowseParam::Serialize(CArchive& ar)
{
    CGXGridParam::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kBrowseSchema << BYTE(m_bHeaderSetupDone ? 1 : 0);
        // When no information has been made yet, a null pointer is written. The CObject archive
        // operator records the object's runtime class along with it.
        ar << static_cast<const CObject*>(m_pRecSetInfo.get());
        return;
    }
    const WORD nSchema = ReadSchema(ar, kBrowseSchema);
    BYTE b = 0;
    ar >> b;
    m_bHeaderSetupDone = b;
    // Schema 1 files carry no record-set information, so whatever is held already stays.
    if (nSchema >= 2) m_pRecSetInfo.reset(GXAdoptObject(CGXRecSetInfo, ar));
}

void CGXBrowseParam::CopyBrowseSettings(const CGXBrowseParam& other)
{
    Assign(other);
    m_bRangePasteEnabled = other.m_bRangePasteEnabled;
    m_bStoreCellFormatting = other.m_bStoreCellFormatting;
    m_nMaxColumnChars = other.m_nMaxColumnChars;
    m_bAllowAppend = other.m_bAllowAppend;
    m_nWaitCursorThreshold = other.m_nWaitCursorThreshold;
}

CGXRecSetInfo* CGXBrowseParam::GetRecSetInfo()
{
    // The first call makes a plain CGXRecSetInfo. Later calls return that same object until
    // CreateRecSetInfo replaces it.
    return m_pRecSetInfo ? m_pRecSetInfo.get() : CreateRecSetInfo(nullptr);
}

CGXRecSetInfo* CGXBrowseParam::CreateRecSetInfo(CRuntimeClass* pClass)
{
    std::unique_ptr<CGXRecSetInfo> pInfo;
    // The IsDerivedFrom test is what keeps the static_cast valid. CreateObject gives null for a
    // class without dynamic creation, and the plain class is used then.
    if (pClass && pClass->IsDerivedFrom(RUNTIME_CLASS(CGXRecSetInfo)))
        pInfo.reset(static_cast<CGXRecSetInfo*>(pClass->CreateObject()));
    if (!pInfo) pInfo = std::make_unique<CGXRecSetInfo>();
    // Replacing destroys the object held before, so pointers handed out by earlier calls must not
    // be kept.
    m_pRecSetInfo = std::move(pInfo);
    return m_pRecSetInfo.get();
}

void CGXBrowseParam::ResetEditBuffer(size_t nFields)
{
    m_EditBuffer.clear();
    m_EditBuffer.resize(nFields);
}

CGXDaoParam::CGXDaoParam()
{
    // These DAO defaults differ from the browse ones. The last record counts as not yet seen, the
    // cache holds 100 rows and the wait cursor starts at 500.
    m_bLastRecordSeen = 0;
    m_nLastFetchedRecord = -1;
    m_nFetchStartCount = -1;
    m_nCacheTopRow = -1;
    m_nFetchBlock = pvdao::kFetchBlock;
    m_nWaitCursorThreshold = 500;
    m_nCacheSize = 100;
}

void CGXDaoParam::Serialize(CArchive& ar)
{
    CGXBrowseParam::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kDaoSchema << DWORD(m_bPlainBinaryCells);
        m_ColOrder.Serialize(ar);
        return;
    }
    const WORD nSchema = ReadSchema(ar, kDaoSchema);
    // Schema 1 files have no stored flag, so they read as plain binary cells.
    m_bPlainBinaryCells = 1;
    if (nSchema >= 2) {
        DWORD dw = 0;
        ar >> dw;
        m_bPlainBinaryCells = dw;
    }
    m_ColOrder.Serialize(ar);
    // Style ids are numbered afresh in every run; the string ids are what stays.
    if (const CGXStylesMap* pMap = GetStylesMap())
        for (int i = 0; i < gxDaoStyleCount; ++i) {
            // Style i is found by resource id GX_IDS_STYLE_DAO_FIRST + i; for example, gxDaoDate
            // (3) looks up FIRST + 3. A style missing from the map leaves 0.
            const WORD nId = pMap->LookupStyleIdByResource(GX_IDS_STYLE_DAO_FIRST + UINT(i));
            m_awFieldStyleIds[i] = nId == GX_INVALID_STYLEID ? 0 : nId;
        }
}

void CGXDaoParam::CopyDaoSettings(const CGXDaoParam& other)
{
    CopyBrowseSettings(other);
    m_bPlainBinaryCells = other.m_bPlainBinaryCells;
    m_bMemoAsText = other.m_bMemoAsText;
    for (int i = 0; i < gxDaoStyleCount; ++i) m_awFieldStyleIds[i] = other.m_awFieldStyleIds[i];
}
