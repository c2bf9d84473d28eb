/*
 * Archive helpers: a word count that throws above 65535 instead of truncating, and the document
 * pointer cast to a styles map, null otherwise.
 */
#include "grid/core/gxarchive.h"

#include "grid/core/gxstymap.h"

void GXWriteWordCount(CArchive& ar, size_t nCount)
{
    if (nCount > 0xFFFF) AfxThrowArchiveException(CArchiveException::genericException);
    ar << WORD(nCount);
}

const CGXStylesMap* GXStylesMapOfArchive(const CArchive& ar)
{
    return dynamic_cast<const CGXStylesMap*>(static_cast<const CObject*>(ar.m_pDocument));
}
