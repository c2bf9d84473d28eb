#pragma once
// The undo commands: each one, executed, performs the grid operation that takes back a change
// made earlier, in the command mode it is given (0 do, 1 rollback, 2 undo, 3 redo). The command
// factory (gxcmdfactory.h) creates and records them; a command owns what it is handed.

#include <memory>
#include <vector>

#include "grid/core/gxids.h"
#include "grid/core/gxrange.h"
#include "grid/core/gxstyle.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"

class CGXGridCore;
class CGXStylesMap;
class CGXProperties;

class CGXCommand : public CObject {
    DECLARE_DYNAMIC(CGXCommand)
public:
    CGXCommand() = default;
    CGXCommand(const CGXCommand&) = delete;
    CGXCommand& operator=(const CGXCommand&) = delete;

    virtual BOOL Execute(CGXGridCore* pGrid, int ctCmd) = 0;
    // Names the change in the Undo and Redo menu texts and in status texts.
    virtual CString GetDisplayName() = 0;

    // Stamped by the factory when recorded: where the current cell was then.
    ROWCOL m_nRow = 0;
    ROWCOL m_nCol = 0;
    BOOL m_bCCell = FALSE;
    // The formula engine's record of the same change, if any.
    std::unique_ptr<CObject> m_pEngineUndo;
};

// A whole transaction: the most recently recorded command at the head.
class CGXBlockCmd : public CGXCommand {
    DECLARE_DYNAMIC(CGXBlockCmd)
public:
    explicit CGXBlockCmd(LPCTSTR pszName = nullptr);
    ~CGXBlockCmd() override;
    BOOL Execute(CGXGridCore* pGrid, int ctCmd) override;
    CString GetDisplayName() override { return m_sName; }

    // The block's own commands, as the parameter object's lists hold theirs: the most recent at
    // the head, run first; recording takes the command over only when it returns.
    void RecordCommand(CGXCommand* pCmd) { m_CmdList.AddHead(pCmd); }
    CGXCommand* TakeLastCommand();
    CGXCommand* GetLastCommand()
    {
        return m_CmdList.IsEmpty() ? nullptr : static_cast<CGXCommand*>(m_CmdList.GetHead());
    }
    INT_PTR GetCommandCount() const { return m_CmdList.GetCount(); }
    BOOL HasCommands() const { return !m_CmdList.IsEmpty(); }

    CString m_sName;

private:
    CObList m_CmdList{10};
};

// Commands named from the string table: the name is loaded once, on first request.
CString GXCommandName(UINT nID);

#define GX_DECLARE_COMMAND(class_name, name_id)                                                                        \
    DECLARE_DYNAMIC(class_name)                                                                                        \
public:                                                                                                                \
    BOOL Execute(CGXGridCore* pGrid, int ctCmd) override;                                                              \
    CString GetDisplayName() override                                                                                  \
    {                                                                                                                  \
        static const CString s_name = GXCommandName(name_id);                                                          \
        return s_name;                                                                                                 \
    }

// Rows or columns [first, last] with one former value each (sizes or hidden flags).
template <class T> struct GXLineValues {
    ROWCOL nFirst = 0;
    ROWCOL nLast = 0;
    std::unique_ptr<T[]> values;
};

class CGXSetRowHeightCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetRowHeightCmd, GX_IDS_CMD_ROWHEIGHTS)
    CGXSetRowHeightCmd(ROWCOL nFirst, ROWCOL nLast, int* anOld) : m_lines{nFirst, nLast, std::unique_ptr<int[]>(anOld)}
    {}
    GXLineValues<int> m_lines;
};

class CGXSetColWidthCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetColWidthCmd, GX_IDS_CMD_COLWIDTHS)
    CGXSetColWidthCmd(ROWCOL nFirst, ROWCOL nLast, int* anOld) : m_lines{nFirst, nLast, std::unique_ptr<int[]>(anOld)}
    {}
    GXLineValues<int> m_lines;
};

class CGXHideRowsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXHideRowsCmd, GX_IDS_CMD_HIDEROWS)
    CGXHideRowsCmd(ROWCOL nFirst, ROWCOL nLast, BOOL* abOld) : m_lines{nFirst, nLast, std::unique_ptr<BOOL[]>(abOld)} {}
    GXLineValues<BOOL> m_lines;
};

class CGXHideColsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXHideColsCmd, GX_IDS_CMD_HIDECOLS)
    CGXHideColsCmd(ROWCOL nFirst, ROWCOL nLast, BOOL* abOld) : m_lines{nFirst, nLast, std::unique_ptr<BOOL[]>(abOld)} {}
    GXLineValues<BOOL> m_lines;
};

class CGXSetDefaultRowHeightCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetDefaultRowHeightCmd, GX_IDS_CMD_DEFAULTROWHEIGHT)
    explicit CGXSetDefaultRowHeightCmd(int nOld) : m_nOld(nOld) {}
    int m_nOld;
};

class CGXSetDefaultColWidthCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetDefaultColWidthCmd, GX_IDS_CMD_DEFAULTCOLWIDTH)
    explicit CGXSetDefaultColWidthCmd(int nOld) : m_nOld(nOld) {}
    int m_nOld;
};

class CGXMoveRowsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXMoveRowsCmd, GX_IDS_CMD_MOVEROWS)
    CGXMoveRowsCmd(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest) : m_nFirst(nFirst), m_nLast(nLast), m_nDest(nDest) {}
    ROWCOL m_nFirst, m_nLast, m_nDest;
};

class CGXMoveColsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXMoveColsCmd, GX_IDS_CMD_MOVECOLS)
    CGXMoveColsCmd(ROWCOL nFirst, ROWCOL nLast, ROWCOL nDest) : m_nFirst(nFirst), m_nLast(nLast), m_nDest(nDest) {}
    ROWCOL m_nFirst, m_nLast, m_nDest;
};

// Takes back an insertion.
class CGXRemoveRowsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXRemoveRowsCmd, GX_IDS_CMD_INSERTROWS)
    CGXRemoveRowsCmd(ROWCOL nFirst, ROWCOL nLast) : m_nFirst(nFirst), m_nLast(nLast) {}
    ROWCOL m_nFirst, m_nLast;
};

class CGXRemoveColsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXRemoveColsCmd, GX_IDS_CMD_INSERTCOLS)
    CGXRemoveColsCmd(ROWCOL nFirst, ROWCOL nLast) : m_nFirst(nFirst), m_nLast(nLast) {}
    ROWCOL m_nFirst, m_nLast;
};

// Owns a style array and every object in it (styles, and the data store's undo information
// riding after the cells).
struct GXOwnedObArray {
    GXOwnedObArray() = default;
    explicit GXOwnedObArray(CObArray* p) : pArray(p) {}
    GXOwnedObArray(GXOwnedObArray&&) = default;
    GXOwnedObArray& operator=(GXOwnedObArray&&) = default;
    ~GXOwnedObArray();
    CObArray* get() const { return pArray.get(); }
    std::unique_ptr<CObArray> pArray;
};

// Takes back a removal: the lines again with their sizes, cell styles (line by line, from
// index 0 of the other axis) and line styles.
struct GXRemovedLines {
    ROWCOL nFirst = 0;
    ROWCOL nCount = 0;
    std::vector<int> sizes;
    GXOwnedObArray cells;
    GXOwnedObArray lines;
    ROWCOL nOtherCount = 0;
};

class CGXInsertRowsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXInsertRowsCmd, GX_IDS_REMOVING_ROWS)
    explicit CGXInsertRowsCmd(GXRemovedLines&& lines) : m_lines(std::move(lines)) {}
    GXRemovedLines m_lines;
};

class CGXInsertColsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXInsertColsCmd, GX_IDS_REMOVING_COLS)
    explicit CGXInsertColsCmd(GXRemovedLines&& lines) : m_lines(std::move(lines)) {}
    GXRemovedLines m_lines;
};

class CGXSetCoveredCellsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetCoveredCellsCmd, GX_IDS_CMD_COVERCELLS)
    CGXSetCoveredCellsCmd(ROWCOL t, ROWCOL l, ROWCOL b, ROWCOL r) : m_range(t, l, b, r) {}
    CGXCellRange m_range;
};

class CGXSetStyleRangeCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetStyleRangeCmd, GX_IDS_CMD_SETSTYLES)
    CGXSetStyleRangeCmd(const CGXCellRange& range, int nType, CObArray* pStyles)
        : m_range(range), m_nType(nType), m_styles(pStyles)
    {}
    CGXCellRange m_range;
    int m_nType;
    GXOwnedObArray m_styles;
};

class CGXSetFrozenRowsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetFrozenRowsCmd, GX_IDS_CMD_FREEZEROWS)
    CGXSetFrozenRowsCmd(ROWCOL nFrozen, ROWCOL nHeader) : m_nFrozen(nFrozen), m_nHeader(nHeader) {}
    ROWCOL m_nFrozen, m_nHeader;
};

class CGXSetFrozenColsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetFrozenColsCmd, GX_IDS_CMD_FREEZECOLS)
    CGXSetFrozenColsCmd(ROWCOL nFrozen, ROWCOL nHeader) : m_nFrozen(nFrozen), m_nHeader(nHeader) {}
    ROWCOL m_nFrozen, m_nHeader;
};

class CGXMoveDataRowsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXMoveDataRowsCmd, GX_IDS_SORT_ROWS)
    CGXMoveDataRowsCmd(const CGXCellRange& range, CDWordArray* pOrder) : m_range(range), m_pOrder(pOrder) {}
    CGXCellRange m_range;
    std::unique_ptr<CDWordArray> m_pOrder;
};

class CGXMoveDataColsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXMoveDataColsCmd, GX_IDS_SORT_COLS)
    CGXMoveDataColsCmd(const CGXCellRange& range, CDWordArray* pOrder) : m_range(range), m_pOrder(pOrder) {}
    CGXCellRange m_range;
    std::unique_ptr<CDWordArray> m_pOrder;
};

class CGXChangeStylesMapCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXChangeStylesMapCmd, GX_IDS_CMD_STYLESMAP)
    explicit CGXChangeStylesMapCmd(CGXStylesMap* pMap);
    ~CGXChangeStylesMapCmd() override;
    std::unique_ptr<CGXStylesMap> m_pStylesMap;
};

class CGXChangePropertiesCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXChangePropertiesCmd, GX_IDS_CMD_PROPERTIES)
    explicit CGXChangePropertiesCmd(CGXProperties* pProps);
    ~CGXChangePropertiesCmd() override;
    std::unique_ptr<CGXProperties> m_pProperties;
};

class CGXChangeBaseStyleCmd : public CGXCommand {
    DECLARE_DYNAMIC(CGXChangeBaseStyleCmd)
public:
    CGXChangeBaseStyleCmd(WORD wStyleId, const CGXStyle& style, LPCTSTR pszName)
        : m_wStyleId(wStyleId), m_style(style), m_sName(pszName ? pszName : "")
    {}
    BOOL Execute(CGXGridCore* pGrid, int ctCmd) override;
    CString GetDisplayName() override { return m_sName; }
    WORD m_wStyleId;
    CGXStyle m_style;
    CString m_sName;
};

// A move of the source block to the destination: executed, it moves the block back and puts the
// cells the move had overwritten back (gxdirectcopy.cpp).
class CGXMoveCellsCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXMoveCellsCmd, GX_IDS_CMD_MOVE)
    CGXMoveCellsCmd(const CGXCellRange& source, ROWCOL nDestRow, ROWCOL nDestCol, CObject* pUndoInfo)
        : m_source(source), m_nDestRow(nDestRow), m_nDestCol(nDestCol), m_pUndoInfo(pUndoInfo)
    {}
    CGXCellRange m_source;
    ROWCOL m_nDestRow, m_nDestCol;
    std::unique_ptr<CObject> m_pUndoInfo;
};

// Takes back a change of a range name: sets the former range again, or deletes a name that was
// new. A deletion is taken back by putting the name back with what the extra object recorded.
class CGXSetRangeNameCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXSetRangeNameCmd, GX_IDS_CMD_SETRANGENAME)
    CGXSetRangeNameCmd(LPCTSTR pszName, BOOL bHadRange, const CGXCellRange& range)
        : m_sName(pszName ? pszName : ""), m_bHadRange(bHadRange), m_range(range)
    {}
    CString m_sName;
    BOOL m_bHadRange;
    CGXCellRange m_range;
};

class CGXDeleteRangeNameCmd : public CGXCommand {
    GX_DECLARE_COMMAND(CGXDeleteRangeNameCmd, GX_IDS_CMD_DELETERANGENAME)
    CGXDeleteRangeNameCmd(LPCTSTR pszName, const CGXCellRange& range, CObject* pExtra)
        : m_sName(pszName ? pszName : ""), m_range(range), m_pExtra(pExtra)
    {}
    CString m_sName;
    CGXCellRange m_range;
    std::unique_ptr<CObject> m_pExtra;
};
