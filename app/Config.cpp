/*
 * Reads the program's start-up settings from the registry and from "Settings.ini" into one
 * file-level Configuration, checks that the files those settings name can be opened, and offers
 * getters and a few writers over that shared record. LoadConfiguration runs the program key first,
 * then the grid hint, which needs the data path the key supplied, then the browser version. A
 * failure in either loader shows a message box and returns FALSE. The registry helpers throw
 * CRegException, and the loaders catch it to choose their message. GetHomePagePath and
 * ResolvePageLink probe files under the stored folders each time they are called.
 */
#include "app/Config.h"

#include "platform/base/CFile.h"
#include "platform/html/htmlpage.h"
#include "platform/sys/fileio.h"
#include "platform/sys/profile.h"
#include "platform/sys/registry.h"
#include "platform/win/win.h"
#include "resources/resource.h"

#include <cstring>

namespace {

// The shared state the loaders fill and the getters return; homePagePath is rewritten on every
// GetHomePagePath call.
struct Configuration {
    CString databasePath;
    CString dataPath;
    CString mediaPath;
    CString customPath;
    CString homePagePath;
    CString ieVersion;
    int gridHint = 0;
};

Configuration g_config;

const DWORD kValueBufferSize = 256;
const char kBrowserKey[] = "Software\\Microsoft\\Internet Explorer";
// kReinstallAdvice is a constant array, so it is already filled when this dynamic initialiser
// runs, even though it is defined further down.
const CString kReinstallTail = CString(" could not be found.\n") + kReinstallAdvice;

CString rootMessage(const CString& keyPath)
{
    return "This program has not been properly installed!\nRegistry root " + keyPath +
           " does not exist.\nPlease re-install the program and try again.\nThis program will shut down.";
}

// The registry itself could not be read: saying the key is missing would send the user
// looking for a setting when the file that holds them all is damaged or unreadable.
CString registryProblemMessage(const std::string& problem)
{
    return "This program's settings could not be read: the " + CString(problem.c_str()) +
           ".\nPlease re-install the program and try again.\nThis program will shut down.";
}

CString keyMessage(const CString& keyPath, const CString& valueName)
{
    return "This program has not been properly installed!\nRegistry key " + keyPath + "\\" + valueName +
           " does not exist.\nPlease re-install the program and try again.\nThis program will shut down.";
}

// Reads a string value into a 256-byte buffer; a value that does not fit counts as missing.
CString readString(HKEY key, LPCTSTR name)
{
    BYTE buffer[kValueBufferSize + 1] = {};
    DWORD size = kValueBufferSize;
    QueryRegistryValue(key, name, buffer, &size);
    // The clamp keeps strnlen inside the bytes asked for, and strnlen stops at the first zero so
    // the stored terminator is left out: "C:\Data\" stored as 9 bytes with its terminator gives
    // size 9 and a text of 8.
    size = size > kValueBufferSize ? kValueBufferSize : size;
    return CString(reinterpret_cast<const char*>(buffer), int(strnlen(reinterpret_cast<const char*>(buffer), size)));
}

// Shows the retry text until the check passes; FALSE when the user cancels.
template <typename Check> BOOL retryLoop(Check check, const CString& text)
{
    // The check runs before any message, so a check that passes at once shows nothing; each Retry
    // runs it again, and a cancel returns FALSE.
    while (!check()) {
        if (AfxMessageBox(text, MB_RETRYCANCEL) != IDRETRY) return FALSE;
    }
    return TRUE;
}

// Leading digits with at most one decimal point, as the version check reads "4.72" or "10.0".
double leadingDecimal(const CString& text)
{
    // While scale is 0 the integer part grows; after a point, scale holds the place value of the
    // next digit. "4.72" gives 4, then 0.1 after the point, then 4.7 with scale 0.01, then 4.72. A
    // second point or any other character stops the read.
    double value = 0, scale = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    return value;
}

// Closes a key on every way out of a scope.
struct KeyCloser {
    HKEY key = nullptr;
    ~KeyCloser()
    {
        if (key) RegCloseKey(key);
    }
};

BOOL loadProgramKey()
{
    const CString keyPath = GetMainKeyPath();
    KeyCloser main;
    CString valueName;
    try {
        OpenRegistryKey(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &main.key);
    } catch (const CRegException&) {
        // An empty problem text leads to the missing-key message; a non-empty one is reported as a
        // registry that could not be read.
        const std::string problem = PvRegLastProblem();
        AfxMessageBox(problem.empty() ? rootMessage(keyPath) : registryProblemMessage(problem), MB_OK);
        return FALSE;
    }
    try {
        // valueName is set before each read so the catch at the end names the value whose read
        // threw.
        valueName = "DatabasePath";
        g_config.databasePath = readString(main.key, valueName);
        // The lambda reads g_config each time it runs, so a Retry reopens the same path; the
        // registry value is not read again.
        if (!retryLoop([] { return FileOpensForReading(g_config.databasePath); },
                       "The file " + g_config.databasePath + kReinstallTail))
            return FALSE;

        valueName = "DataPath";
        g_config.dataPath = readString(main.key, valueName);
        const CString& data = g_config.dataPath;
        if (!retryLoop([&] { return FileOpensForReading(data + "treelist.bma"); },
                       "The file " + data + "treelist.bma" + kReinstallTail))
            return FALSE;
        if (!retryLoop(
                [&] {
                    return FileOpensForReading(data + "cpyright.rtf") || FileOpensForReading(data + "cpyright.txt");
                },
                "The files " + data + "cpyright.txt or " + data + "cpyright.rtf" + kReinstallTail))
            return FALSE;

        valueName = "MediaPath";
        g_config.mediaPath = readString(main.key, valueName);
        // GetHomePagePath also accepts home.htm in the data folder, so this passes even when the
        // media folder named in the message lacks it.
        if (!retryLoop([] { return !GetHomePagePath().IsEmpty(); },
                       "The file " + g_config.mediaPath + "home.htm" + kReinstallTail + "."))
            return FALSE;

        valueName = "CustomPath";
        g_config.customPath = readString(main.key, valueName);
        // Something else in the file's place (a folder, a pipe, a device) is not missing: the
        // database layer reports it as a damaged file, and the program runs without notes.
        if (!FileOpensForReading(g_config.customPath) && !pvsys::holdsOtherThanFile(g_config.customPath.str())) {
            AfxMessageBox("The file " + g_config.customPath +
                              " could not be found.\nPlease re-install this program and try again",
                          MB_OK);
            return FALSE;
        }
    } catch (const CRegException&) {
        AfxMessageBox(keyMessage(keyPath, valueName), MB_OK);
        return FALSE;
    }
    return TRUE;
}

void loadGridHint()
{
    // Two bytes hold one character and the terminator, so only the first digit counts: "12" reads
    // as 1. A missing key gives the default "1", and a non-digit gives 0.
    char text[2] = {};
    GetPrivateProfileString("Section1", "GridHint", "1", text, sizeof text, g_config.dataPath + "Settings.ini");
    g_config.gridHint = (text[0] >= '0' && text[0] <= '9') ? text[0] - '0' : 0;
}

BOOL loadBrowserVersion()
{
    const CString keyPath = kBrowserKey;
    KeyCloser browser;
    try {
        OpenRegistryKey(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &browser.key);
    } catch (const CRegException&) {
        // Only a missing key is reported as the browser not being installed; a read problem is
        // reported as such.
        if (const std::string problem = PvRegLastProblem(); !problem.empty()) {
            AfxMessageBox(registryProblemMessage(problem), MB_OK);
            return FALSE;
        }
        AfxMessageBox("Internet Explorer version 5.0 is not installed!\nRegistry root " + keyPath +
                          " does not exist.\nPlease re-install Internet Explorer 5.0 and try again.\nThis program will "
                          "shut down.",
                      MB_OK);
        return FALSE;
    }
    try {
        g_config.ieVersion = readString(browser.key, "Version");
    } catch (const CRegException&) {
        AfxMessageBox("Internet Explorer version 5.0 is not installed!\nRegistry key " + keyPath + "\\" + "Version" +
                          " does not exist.\nPlease re-install Internet Explorer 5.0 and try again.\nThis program will "
                          "shut down.",
                      MB_OK);
        return FALSE;
    }
    // An empty Version value passes. "4.72" reads as 4.72, which is below 5.0 and stops the
    // program.
    if (!g_config.ieVersion.IsEmpty() && BrowserVersionNumber(g_config.ieVersion) < 5.0) {
        AfxMessageBox(
            "You need at least Internet Explorer version 5.0 to run this program properly!\n"
            "Please install Internet Explorer 5.0 from the Paravel CD and try again.\nThis program will shut down.",
            MB_OK);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

const char kReinstallAdvice[] = "If this path is to your CD-ROM drive, make sure the program CD is in the drive.\n"
                                "If this path is to your hard drive, please re-install this program and try again";

BOOL FileOpensForReading(const CString& path)
{
    CFile file;
    // shareDenyNone lets a file that another program holds open still count as found.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return FALSE;
    file.Close();
    return TRUE;
}

CString GetMainKeyPath()
{
    // The framework's application name is string AFX_IDS_APP_TITLE.
    CString appName;
    if (!appName.LoadString(AFX_IDS_APP_TITLE)) appName = "Paravel";
    return CString("SOFTWARE\\Morlow Systems, Inc.\\") + appName + "\\3.0\\main";
}

void OpenRegistryKey(HKEY parent, LPCTSTR subKey, DWORD options, REGSAM access, HKEY* result)
{
    if (RegOpenKeyEx(parent, subKey, options, access, result) != ERROR_SUCCESS) throw CRegException(0, parent, subKey);
}

void QueryRegistryValue(HKEY key, LPCTSTR name, BYTE* buffer, DWORD* size)
{
    *size = kValueBufferSize;
    if (RegQueryValueEx(key, name, nullptr, nullptr, buffer, size) != ERROR_SUCCESS) throw CRegException(1, key, name);
}

void SetRegistryValue(HKEY key, LPCTSTR name, const BYTE* data, DWORD size)
{
    if (RegSetValueEx(key, name, 0, REG_SZ, data, size) != ERROR_SUCCESS) throw CRegException(1, key, name);
}

BOOL WriteMainKeyValue(LPCTSTR name, LPCTSTR text)
{
    const CString keyPath = GetMainKeyPath();
    KeyCloser main;
    try {
        OpenRegistryKey(HKEY_CURRENT_USER, keyPath, 0, KEY_WRITE, &main.key);
    } catch (const CRegException&) {
        AfxMessageBox(rootMessage(keyPath), MB_OK);
        return FALSE;
    }
    char buffer[kValueBufferSize] = {};
    // Text longer than 255 characters is cut, and the last byte stays zero. A null text writes an
    // empty string. The size passed below counts the terminator.
    std::strncpy(buffer, text ? text : "", kValueBufferSize - 1);
    try {
        SetRegistryValue(main.key, name, reinterpret_cast<const BYTE*>(buffer), DWORD(std::strlen(buffer) + 1));
    } catch (const CRegException&) {
        AfxMessageBox(keyMessage(keyPath, name), MB_OK);
        return FALSE;
    }
    return TRUE;
}

BOOL LoadConfiguration()
{
    // The order matters: loadGridHint builds its ini path from the data path that loadProgramKey
    // stored.
    if (!loadProgramKey()) return FALSE;
    loadGridHint();
    return loadBrowserVersion();
}

CString GetHomePagePath()
{
    // The media folder wins over the data folder. The result is empty when neither copy opens.
    if (FileOpensForReading(g_config.mediaPath + "home.htm"))
        g_config.homePagePath = g_config.mediaPath + "home.htm";
    else if (FileOpensForReading(g_config.dataPath + "home.htm"))
        g_config.homePagePath = g_config.dataPath + "home.htm";
    else
        g_config.homePagePath.Empty();
    return g_config.homePagePath;
}

void WriteGridHintSetting(int flag)
{
    g_config.gridHint = flag;
    // In memory the flag is kept as given, but the file only ever gets "1" or "0": a flag of 2 is
    // written as "1".
    WritePrivateProfileString("Section1", "GridHint", flag ? "1" : "0", g_config.dataPath + "Settings.ini");
}

CString GetDatabasePath() { return g_config.databasePath; }

namespace {

// The file of a page address: without a place in the page.
std::string PageFileOf(const std::string& address) { return address.substr(0, address.find('#')); }

}  // namespace

CString ResolvePageLink(const CString& link)
{
    // A link starting with '#' is kept as it is, and so is any link while no data path is loaded.
    if (link.IsEmpty() || link[0] == '#' || g_config.dataPath.IsEmpty())
        return link;  // nothing, or a place in the page shown
    std::string base = g_config.dataPath.str();
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    const std::string inData = pvhtml::ResolveAddress(base + "\\", link.str());
    // When resolving against the data folder changes nothing, the link is taken as already
    // complete and returned untouched.
    if (inData == link.str()) return link;  // an address or an absolute path
    // The data folder first; then the installation folder that holds it, beside the media.
    const size_t up = base.find_last_of("\\/");
    if (up != std::string::npos && !FileOpensForReading(PageFileOf(inData).c_str())) {
        const std::string inInstallation = pvhtml::ResolveAddress(base.substr(0, up + 1), link.str());
        if (FileOpensForReading(PageFileOf(inInstallation).c_str())) return CString(inInstallation.c_str());
    }
    return CString(inData.c_str());
}

CString GetDataPath() { return g_config.dataPath; }
CString GetMediaPath() { return g_config.mediaPath; }
CString GetCustomPath() { return g_config.customPath; }
CString GetIEVersion() { return g_config.ieVersion; }
// Left(4) keeps "6.0.2900" to "6.0.", which reads as 6.0; "11.00.9600" gives "11.0", which reads
// as 11.
double BrowserVersionNumber(const CString& version) { return leadingDecimal(version.Left(4)); }
int GetGridHint() { return g_config.gridHint; }

void PvSetDatabasePathForTest(const CString& path) { g_config.databasePath = path; }

void PvSetOutlinePathsForTest(const CString& dataPath, const CString& customPath)
{
    g_config.dataPath = dataPath;
    g_config.customPath = customPath;
}

// Assigning a fresh Configuration empties every path and sets gridHint back to 0.
void ResetConfiguration() { g_config = Configuration(); }
