#include "app/BuildHtm.h"

#include "app/AppTable.h"
#include "app/Cipher.h"
#include "app/Config.h"
#include "app/DetailsTemplate.h"
#include "app/DirectoryFault.h"
#include "platform/base/CFile.h"
#include "platform/dao/dao.h"
#include "platform/sys/system.h"
#include "platform/win/win.h"

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

const char CBuildHtm::kSchoolSettingsFile[] = "SchoolSettings.mdb";

namespace {

const char kTemplateFile[] = "dyntemplate.det";
const char kWebRoot[] = "/ParavelWeb/";
const char kPhotoFolder[] = "photos\\";

// The person's rows of one table, read from the database once a page: a template may name the
// same table in thousands of elements, and each would otherwise open a query of its own. Rows are
// read as the elements walk to them, every field of a row at once (a row is gone once the query
// moves on); a field is told apart by the name rules of the query itself.
class PersonTable {
public:
    explicit PersonTable(CDaoDatabase* pDatabase) : m_rs(pDatabase) {}

    bool Open(const CString& strSQL)
    {
        try {
            m_rs.Open(dbOpenDynaset, strSQL);
            if (m_rs.IsEOF())
                m_bEnd = true;
            else
                TakeRow();
            return true;
        } catch (const CException&) {
            return false;
        }
    }

    // Whether row n exists, reading up to it.
    bool HasRow(size_t n)
    {
        while (n >= m_rows.size() && !m_bEnd) {
            try {
                m_rs.MoveNext();
                if (m_rs.IsEOF())
                    m_bEnd = true;
                else
                    TakeRow();
            } catch (const CException&) {
                m_bEnd = m_bCutShort = true;
            }
        }
        return n < m_rows.size();
    }
    // Whether the rows end at n because the next one could not be read.
    bool CutShortAt(size_t n) const { return m_bCutShort && n == m_rows.size(); }

    bool Read(size_t n, const std::string& field, std::string& stored)
    {
        const int index = FieldIndex(field);
        if (index < 0 || !HasRow(n)) return false;
        Cell& cell = m_rows[n][size_t(index)];
        if (!cell.converted) {
            cell.converted = true;
            try {
                if (cell.read) cell.text = VariantText(cell.value).str();
            } catch (const CException&) {
                cell.read = false;
            }
            cell.value = COleVariant();
        }
        if (!cell.read) return false;
        stored = cell.text;
        return true;
    }

private:
    struct Cell {
        COleVariant value;  // until converted to text
        std::string text;
        bool read = false, converted = false;
    };

    void TakeRow()
    {
        std::vector<Cell> row(size_t(std::max<short>(m_rs.GetFieldCount(), 0)));
        for (size_t i = 0; i < row.size(); ++i) {
            try {
                m_rs.GetFieldValue(int(i), row[i].value);
                row[i].read = true;
            } catch (const CException&) {
                // told when the field is read
            }
        }
        m_rows.push_back(std::move(row));
    }

    int FieldIndex(const std::string& field)
    {
        auto known = m_fieldIndex.find(field);
        if (known != m_fieldIndex.end()) return known->second;
        int index = -1;
        try {
            CDaoFieldInfo info;
            m_rs.GetFieldInfo(field.c_str(), info);
            index = info.m_nOrdinalPosition;
        } catch (const CException&) {
            // no such field
        }
        m_fieldIndex.emplace(field, index);
        return index;
    }

    CDaoRecordset m_rs;
    std::vector<std::vector<Cell>> m_rows;
    std::unordered_map<std::string, int> m_fieldIndex;  // -1: no such field
    bool m_bEnd = false, m_bCutShort = false;
};

// One walk over a person's table. Rows that cannot be read end the list, and the source is told:
// what a page leaves out is not left out in silence.
class PersonRows : public DetailsRows {
public:
    PersonRows(PersonTable& table, std::function<void()> onCutShort)
        : m_table(table), m_onCutShort(std::move(onCutShort))
    {}

    bool IsEOF() override { return !m_table.HasRow(m_n); }
    void MoveNext() override
    {
        ++m_n;
        if (!m_table.HasRow(m_n) && m_table.CutShortAt(m_n) && m_onCutShort) m_onCutShort();
    }
    bool Read(const std::string& field, std::string& stored) override { return m_table.Read(m_n, field, stored); }

private:
    PersonTable& m_table;
    std::function<void()> m_onCutShort;
    size_t m_n = 0;
};

// A text inside a Jet string literal in double quotes: each quote doubled, so that the text
// can never end the literal.
CString quotedLiteral(const CString& text)
{
    std::string q = "\"";
    for (char c : text.str()) {
        q += c;
        if (c == '"') q += '"';
    }
    return CString(q + "\"");
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The settings database may name a school's folders relative to the installation, the folder
// above the data folder that holds it, so that a copied installation still finds them.
CString resolveSettingsPath(const CString& strDataPath, const CString& strStored)
{
    const std::string& stored = strStored.str();
    const bool absolute = !stored.empty() && (isSeparator(stored[0]) || (stored.size() > 1 && stored[1] == ':'));
    if (stored.empty() || absolute) return strStored;
    std::string root = strDataPath.str();
    while (!root.empty() && isSeparator(root.back())) root.pop_back();
    const size_t cut = root.find_last_of("/\\");
    root = cut == std::string::npos ? std::string() : root.substr(0, cut + 1);
    return CString(root + stored);
}

// A template is a page's worth of text; anything far larger is not one.
constexpr size_t kMaxTemplateBytes = 16u << 20;

enum class TemplateRead { Read, NotOpened, TooLarge, NotRead };

// The template's lines joined without separators (line ends never reach the page).
TemplateRead readTemplate(const CString& path, std::string& text)
{
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeText)) return TemplateRead::NotOpened;
    try {
        if (file.GetLength() > kMaxTemplateBytes) return TemplateRead::TooLarge;
        CString line;
        while (file.ReadString(line)) {
            text += line.str();
            if (text.size() > kMaxTemplateBytes) return TemplateRead::TooLarge;  // it grew while read
        }
    } catch (const CException&) {
        return TemplateRead::NotRead;
    }
    return TemplateRead::Read;
}

// What the user is told when the template cannot be used; empty when it was read.
CString templateReadError(TemplateRead result, const CString& path)
{
    switch (result) {
    case TemplateRead::Read: break;
    case TemplateRead::NotOpened: return "Error opening the template file: " + path;
    case TemplateRead::TooLarge:
        return "Error reading the template file: " + path +
               "\nThe file is larger than 16 MB, far more than a details page can be built from.";
    case TemplateRead::NotRead: return "Error reading the template file: " + path;
    }
    return CString();
}

}  // namespace

// What the template expander reads and reports, in the builder's current mode.
class CBuildHtm::Source : public DetailsSource {
public:
    explicit Source(CBuildHtm& builder) : m_builder(builder) {}

    std::unique_ptr<DetailsRows> Query(const std::string& table) override
    {
        CDaoDatabase* db = m_builder.m_pQueryDatabase;
        // A ']' would end the bracketed name early and let the template's text run as SQL.
        if (db == nullptr || !db->IsOpen() || table.find(']') != std::string::npos) return nullptr;
        auto known = m_tables.find(table);
        if (known == m_tables.end()) {
            CString sql;
            sql.Format("SELECT * FROM [%s] WHERE ([%s].[_IKEY]=%ld)", table.c_str(), table.c_str(), m_builder.m_lKey);
            auto rows = std::make_unique<PersonTable>(db);
            if (!rows->Open(sql)) rows.reset();  // every element of the table is told so
            known = m_tables.emplace(table, std::move(rows)).first;
        }
        if (!known->second) return nullptr;
        return std::make_unique<PersonRows>(*known->second, [this] { ReportCutShort(); });
    }

    bool MustStop() override { return PvTerminateRequested(); }

    std::string Decode(const std::string& stored) override
    {
        if (!m_builder.IsLocalMode()) return stored;
        if (m_builder.m_pCipher == nullptr) return std::string();
        CString plain;
        m_builder.m_pCipher->Decrypt(CString(stored), plain);
        return plain.str();
    }

    void Report(const std::string& text, bool plainBox) override
    {
        if (!m_builder.IsLocalMode()) {
            m_builder.ReportError(CString(text));  // a web server must never wait on a box
            return;
        }
        // These faults come from the directory database (a damaged one is told once) or from
        // the template, which every page is built from: each is told once a session, not once
        // for every page.
        if (PvIsDatabaseDamaged(GetDatabasePath()))
            ReportDirectoryDamaged();
        else if (!plainBox)
            FaultBoxOnce(CString(text), MB_OK | MB_ICONEXCLAMATION);
        else if (FaultIsNew(CString(text)))
            ::MessageBox(nullptr, text.c_str(), nullptr, MB_OK);  // no icon, the system's caption
    }

private:
    // A list that ends at damage in the directory database: told once a session, as every
    // fault of that file is.
    void ReportCutShort()
    {
        if (m_builder.IsLocalMode() && PvIsDatabaseDamaged(GetDatabasePath())) ReportDirectoryDamaged();
    }

    CBuildHtm& m_builder;
    // Each table the page names, read once; null where its query could not be opened.
    std::unordered_map<std::string, std::unique_ptr<PersonTable>> m_tables;
};

// A web build's scope: whatever way it ends, the school's databases are closed and released
// (they are opened exclusively, and the next build opens them again) and the builder is back
// on what SetInputs gave.
class CBuildHtm::WebBuild {
public:
    explicit WebBuild(CBuildHtm& builder) : m_builder(builder) {}
    ~WebBuild()
    {
        PvCloseQuietly(m_builder.m_settingsDatabase);
        if (m_builder.m_pSchoolDatabase) PvCloseQuietly(*m_builder.m_pSchoolDatabase);
        m_builder.m_pSchoolDatabase.reset();
        m_builder.m_pQueryDatabase = m_builder.m_pInputDatabase;
        m_builder.m_strDataPath = m_builder.m_strInputDataPath;
        m_builder.m_strMediaPath = m_builder.m_strInputMediaPath;
    }
    WebBuild(const WebBuild&) = delete;
    WebBuild& operator=(const WebBuild&) = delete;

private:
    CBuildHtm& m_builder;
};

CBuildHtm::CBuildHtm() = default;

CBuildHtm::~CBuildHtm()
{
    PvCloseQuietly(m_settingsDatabase);
    if (m_pSchoolDatabase) PvCloseQuietly(*m_pSchoolDatabase);
}

void CBuildHtm::SetInputs(const CString& strDataPath, const CString& strMediaPath, CDaoDatabase* pDatabase,
                          CCipher* pCipher)
{
    m_strDataPath = m_strInputDataPath = strDataPath;
    m_strMediaPath = m_strInputMediaPath = strMediaPath;
    m_pQueryDatabase = m_pInputDatabase = pDatabase;
    m_pCipher = pCipher;
}

CString CBuildHtm::GetHtml(const CString& strSchoolCode, long lKey, const CString& strMode, CString& strTitle)
{
    strTitle.Empty();
    // Each page has its own title: a person without a name must not get the one before.
    m_strTitle.Empty();
    m_lKey = lKey;
    m_strMode = strMode;
    CString page;
    if (IsLocalMode()) {
        SetLocalPlaceholders();
        page = ExpandTemplate();
    } else {
        WebBuild web(*this);
        if (LoadSchoolSettings(strSchoolCode) && OpenSchoolDatabase()) page = ExpandTemplate();
    }
    strTitle = m_strTitle;
    return page;
}

void CBuildHtm::ReportError(const CString& strText)
{
    if (IsLocalMode()) AfxMessageBox(strText, MB_OK | MB_ICONEXCLAMATION);
}

CString CBuildHtm::ExpandTemplate()
{
    const CString path = m_strDataPath + kTemplateFile;
    std::string text;
    const CString error = templateReadError(readTemplate(path, text), path);
    if (!error.IsEmpty()) {
        // Every page is built from this file: its fault is told with the first page only.
        if (IsLocalMode()) FaultBoxOnce(error, MB_OK | MB_ICONEXCLAMATION);
        return CString();
    }
    Source source(*this);
    std::string title;
    std::string page = ExpandDetailsTemplate(text, source, title);
    m_strTitle = CString(std::move(title));
    ReplaceDetailsPlaceholders(page, {.media = m_strMediaValue.str(),
                                      .dataPath = m_strDataPath.str(),
                                      .graphic = m_strGraphicValue.str(),
                                      .image = m_strImageValue.str(),
                                      .photo = m_strPhotoValue.str()});
    return CString(std::move(page));
}

void CBuildHtm::SetLocalPlaceholders()
{
    m_strMediaValue = m_strGraphicValue = m_strImageValue = m_strMediaPath;
    m_strPhotoValue = m_strMediaPath + kPhotoFolder;
}

BOOL CBuildHtm::LoadSchoolSettings(const CString& strSchoolCode)
{
    try {
        m_settingsDatabase.Open(m_strInputDataPath + kSchoolSettingsFile, TRUE, TRUE, _T(""));
    } catch (const CException&) {
        ReportError("Error! BuildHtm could not open SchoolSettings database.\n"
                    "Please make sure that you have the right path for this database!");
        return FALSE;
    }
    CDaoRecordset rs(&m_settingsDatabase);
    try {
        rs.Open(dbOpenDynaset,
                "SELECT * FROM Settings WHERE ([Settings].[SchoolCode]=" + quotedLiteral(strSchoolCode) + ")");
    } catch (const CException&) {
        ReportError("Error! BuildHtm could not query the table named Settings");
        return FALSE;
    }
    struct Read {
        const char* field;
        CString* target;
        const char* failure;
    };
    const Read reads[] = {
        {"SchoolName", &m_strSchoolName,
         "Error! Unable to read from the field named SchoolName  in the table named Settings"},
        {"DataPath", &m_strDataPath, "Error! Unable to read from the field named DataPath in the table named Settings"},
        {"DatabasePath", &m_strDatabasePath,
         "Error! Unable to read from the field named DatabasePath in the table named Settings"},
        {"MediaPath", &m_strMediaPath,
         "Error! Unable to read from the field named MediaPath in the table named Settings"},
    };
    for (const Read& read : reads) {
        bool ok = false;
        try {
            if (!rs.IsEOF()) {  // else no school has this code
                *read.target = VariantText(rs.GetFieldValue(read.field));
                ok = true;
            }
        } catch (const CException&) {
            // A field that cannot be read is reported below, by name, as a missing one is.
        }
        if (!ok) {
            ReportError(read.failure);
            return FALSE;
        }
    }
    rs.Close();
    PvCloseQuietly(m_settingsDatabase);
    m_strDataPath = resolveSettingsPath(m_strInputDataPath, m_strDataPath);
    m_strDatabasePath = resolveSettingsPath(m_strInputDataPath, m_strDatabasePath);
    m_strMediaPath = resolveSettingsPath(m_strInputDataPath, m_strMediaPath);

    m_strMediaValue = m_strGraphicValue = m_strImageValue = kWebRoot + strSchoolCode + "/";
    m_strPhotoValue.Empty();
    return TRUE;
}

BOOL CBuildHtm::OpenSchoolDatabase()
{
    m_pSchoolDatabase = std::make_unique<CDaoDatabase>();
    try {
        m_pSchoolDatabase->Open(m_strDatabasePath, TRUE, TRUE, _T(""));
    } catch (const CException&) {
        ReportError("Error! BuildHtm could not open " + m_strSchoolName + " database");
        return FALSE;
    }
    m_pQueryDatabase = m_pSchoolDatabase.get();
    return TRUE;
}
