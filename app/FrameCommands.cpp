#include "app/FrameCommands.h"

#include "app/Config.h"
#include "platform/sys/shell.h"
#include "platform/win/win.h"
#include "resources/frame_ids.h"

BOOL IsFrameCommandEnabled(UINT nID, const FrameCommandState& s)
{
    switch (nID) {
    case ID_GO_BACK: return s.recordMode ? s.historyCanGoBack : s.browserCanGoBack;
    case ID_GO_FORWARD: return s.recordMode ? s.historyCanGoForward : s.browserCanGoForward;
    // A favorite named in a file that refuses every change would be lost without a word; notes
    // still open, to be read.
    case ID_ADD_FAVORITES:
    case ID_ORGANIZE_FAVORITES: return s.detailsPageShown && !s.customDamaged;
    case ID_ADD_NOTES:
    case ID_NOTES_PANE: return s.detailsPageShown;
    case ID_PRINT_DETAILS:
    case ID_SAVE_LIST: return s.recordMode;
    case ID_PRINT_MEDIA: return !s.recordMode;
    default: return TRUE;
    }
}

CString ScrollToJumpText(const CString& typed)
{
    const int star = typed.Find('*');
    return star > 0 ? typed.Left(star) : typed;
}

char LetterForCommand(UINT nID)
{
    for (int i = 0; i < 26; ++i) {
        if (g_nLetterCommandIds[i] == nID) return char('A' + i);
    }
    return 0;
}

CString ShowAllQuery(const CString& defaultSort)
{
    CString sql = "SELECT * FROM Data";
    if (!defaultSort.IsEmpty()) sql += " ORDER BY " + defaultSort;
    return sql;
}

CString LinkOpenFailureText(const CString& link, INT_PTR result)
{
    if (result == SE_ERR_NOASSOC) return CString(PvShellOpenFailureText(link, result).c_str());
    return "Unable to find " + link;
}

BOOL OpenCopyrightText(HWND hOwner, const CString& dataPath)
{
    for (;;) {
        for (const char* name : {"cpyright.rtf", "cpyright.txt"}) {
            if (FileOpensForReading(dataPath + name)) {
                const CString path = dataPath + name;
                const auto code =
                    reinterpret_cast<INT_PTR>(ShellExecute(hOwner, "open", path, nullptr, nullptr, SW_SHOWNORMAL));
                // Found but nothing to show it with: say so rather than seem to ignore the command.
                if (code <= 32) AfxMessageBox(PvShellOpenFailureText(path, code).c_str(), MB_ICONINFORMATION);
                return TRUE;
            }
        }
        const CString text = "The files " + dataPath + "cpyright.txt" + " or " + dataPath + "cpyright.rtf" +
                             " could not be found.\n" + kReinstallAdvice;
        if (AfxMessageBox(text, MB_RETRYCANCEL) != IDRETRY) return FALSE;
    }
}

void StartHelpViewer(const CString& dataPath)
{
    // The help viewer reports a help file it cannot open itself, so the start is not checked.
    CString commandLine = "hh.exe " + dataPath + "pv.chm";
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcess(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                      nullptr, &si, &pi))
        CloseHandle(pi.hProcess);
    commandLine.ReleaseBuffer();
}
