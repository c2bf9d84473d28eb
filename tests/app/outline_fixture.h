/*
 * Builds a per-process temporary folder with a saved image list and a custom database whose Tree
 * and Annotations tables hold the rows and note keys a test passes. A test constructs
 * OutlineFolder, which empties the folder, then calls WriteCustom and, if needed, WriteImageList,
 * and points the configuration at the folder with Use. Each WriteCustom call replaces the whole
 * database. The destructor gives the owner read and write again before removing the folder, so a
 * database a test made read-only is removed too.
 */
#pragma once
// A data folder with the outline's image list and a custom database whose table Tree holds the
// rows a test gives, for the outline and the frame that shows it.

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Config.h"
#include "platform/base/CArchive.h"
#include "platform/base/CFile.h"
#include "platform/controls/imagelist.h"
#include "platform/dao/dao.h"
#include "platform/gdi/gdi.h"

// Left-out fields mean no type, no link, image 0 and not expanded; key, parent and link must not
// be null, since quoted reads them.
struct OutlineRow {
    const char* key;
    const char* parent;
    const char* text;
    int image = 0;
    const char* type = "";
    const char* link = "";
    int expanded = 0;
};

class OutlineFolder {
public:
    explicit OutlineFolder(const char* name)
    {
        // The process id in the name keeps separate processes apart; remove_all clears what an
        // earlier run with the same id and name left.
        m_dir = std::filesystem::temp_directory_path() / ("pv_outline_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    ~OutlineFolder()
    {
        std::error_code ec;
        // Errors go to ec rather than being thrown from the destructor; a database that is already
        // gone is ignored.
        std::filesystem::permissions(custom(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                     ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string data() const { return m_dir.string() + "/"; }
    std::string custom() const { return m_dir.string() + "/Custom.mdb"; }

    // 19 pictures of 16 by 16, as the program's list has.
    void WriteImageList() const
    {
        // One 32-bit value per pixel: a strip 304 (16 × 19) wide and 16 high, which the list cuts
        // into its pictures.
        std::vector<uint32_t> strip(size_t(16 * 19) * 16, 0x00336699);
        CBitmap bm;
        bm.CreateBitmap(16 * 19, 16, 1, 32, strip.data());
        CImageList list;
        list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 19, 1);
        list.Add(&bm, RGB(255, 0, 255));
        CFile file;
        file.Open((data() + "TreeList.bma").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        list.Write(&ar);
        ar.Close();
        file.Close();
    }
    // The rows in Order; a note for each record key in notes.
    void WriteCustom(const std::vector<OutlineRow>& rows, const std::vector<long>& notes = {}) const
    {
        // Create needs a fresh file; remove does nothing when none exists.
        std::filesystem::remove(custom());
        CDaoDatabase db;
        db.Create(custom().c_str());
        db.Execute("CREATE TABLE [Tree] ([Key] TEXT(50), [Order] LONG, [Parent] TEXT(50), [Text] TEXT(255), "
                   "[Image] LONG, [Selected Image] LONG, [Type] TEXT(50), [Link] MEMO, [Expanded] LONG)");
        db.Execute("CREATE INDEX [Order] ON [Tree] ([Order])");
        db.Execute("CREATE TABLE [Annotations] ([_IKEY] LONG, [MEMO] TEXT(255))");
        // Order follows the position in rows, from 1: the third row gets Order 3.
        int order = 1;
        db.m_pWorkspace->BeginTrans();  // one write of the file, however many rows
        for (const OutlineRow& r : rows) {
            CString sql;
            sql.Format("INSERT INTO [Tree] ([Key], [Order], [Parent], [Text], [Image], [Selected Image], [Type], "
                       "[Link], [Expanded]) VALUES ('%s', %d, '%s', '%s', %d, %d, '%s', '%s', %d)",
                       quoted(r.key).c_str(), order++, quoted(r.parent).c_str(), quoted(r.text).c_str(), r.image,
                       r.image, r.type, quoted(r.link).c_str(), r.expanded);
            db.Execute(sql);
        }
        for (long key : notes) {
            CString sql;
            // Every note starts as 'Call back'; a key listed twice gets two rows.
            sql.Format("INSERT INTO [Annotations] ([_IKEY], [MEMO]) VALUES (%ld, 'Call back')", key);
            db.Execute(sql);
        }
        db.m_pWorkspace->CommitTrans();
        db.Close();
    }
    // Points the configuration at this folder.
    void Use() const { PvSetOutlinePathsForTest(data().c_str(), custom().c_str()); }

private:
    static std::string quoted(const char* s)
    {
        std::string out;
        // Doubling each single quote keeps the value one SQL literal: it's becomes it''s.
        for (; *s; ++s) out += *s == '\'' ? std::string("''") : std::string(1, *s);
        return out;
    }
    std::filesystem::path m_dir;
};
