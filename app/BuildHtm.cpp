#include "app/BuildHtm.h"

#include "app/AppTable.h"
#include "app/Cipher.h"
#include "app/Config.h"
#include "app/DetailsTemplate.h"
#include "app/DirectoryFault.h"
#include "platform/base/CFile.h"
#include "platform/dao/dao.h"
#include "platform/win/win.h"

#include <functional>
#include <utility>

const char CBuildHtm::kSchoolSettingsFile[] = "SchoolSettings.mdb";

namespace {

const char kTemplateFile[] = "dyntemplate.det";
const char kWebRoot[] = "/ParavelWeb/";
const char kPhotoFolder[] = "photos\\";

// One per-record query, open as a dynaset until it is destroyed. Rows that cannot be read end
// the list, and the source is told: what a page leaves out is not left out in silence.
class DaoRows : public DetailsRows {
public:
    DaoRows(CDaoDatabase* pDatabase, std::function<void()> onCutShort)
        : m_rs(pDatabase), m_onCutShort(std::move(onCutShort))
    {}

    bool Open(const CString& strSQL)
    {
        try {
            m_rs.Open(dbOpenDynaset, strSQL);
            m_bEOF = m_rs.IsEOF();
            return true;
        } catch (const CException&) {
            return false;
        }
    }
    bool IsEOF() override { return m_bEOF; }
    void MoveNext() override
    {
        try {
            m_rs.MoveNext();
            m_bEOF = m_rs.IsEOF();
        } catch (const CException&) {
            m_bEOF = true;
            if (m_onCutShort) m_onCutShort();
        }
    }
    bool Read(const std::string& field, std::string& stored) override
    {
        try {
            COleVariant value;
            m_rs.GetFieldValue(field.c_str(), value);
            stored = VariantText(value).str();
            return true;
        } catch (const CException&) {
            return false;
        }
    }

private:
    CDaoRecordset m_rs;
    std::function<void()> m_onCutShort;
    bool m_bEOF = true;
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
        CString sql;
        sql.Format("SELECT * FROM [%s] WHERE ([%s].[_IKEY]=%ld)", table.c_str(), table.c_str(), m_builder.m_lKey);
        auto rows = std::make_unique<DaoRows>(db, [this] { ReportCutShort(); });
        if (!rows->Open(sql)) return nullptr;
        return rows;
    }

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
