/*
 * Defines the notes dialog as a template registered under IDD_NOTES and a CNotesDlg that runs it,
 * for the dialog-keyboard tests and the notes demo. The grade list is empty in the template, so
 * OnInitDialog adds the grade names before the base OnInitDialog runs and sets the selection.
 * DoDataExchange moves the notes text, the check box and the grade index between the controls and
 * the public members in both directions. Every control notification it knows, and OK or Cancel, is
 * reported in order as a short string through m_onEvent, which the tests read back to see which
 * control took a key.
 */
#pragma once
// The notes dialog of the dialog-keyboard tests and of the notes demo: a multi-line notes field,
// a drop-down grade list, a check box and OK/Cancel, each reachable by its mnemonic.

#include "platform/controls/controls.h"
#include "platform/ui/ui.h"

#include <functional>
#include <string>

namespace notesdemo {

const UINT IDD_NOTES = 700;
// Each label comes just before its control in the template order, so the label's mnemonic (Alt+N,
// Alt+G) moves the focus to the field after it.
const UINT IDC_NOTES_LABEL = 701, IDC_NOTES = 702, IDC_GRADE_LABEL = 703, IDC_GRADE = 704, IDC_REMIND = 705;

// The items and the template are function-local statics, so every call returns the same object and
// the reference stays valid for the whole program.
inline const PvDialogTemplate& NotesTemplate()
{
    static const PvDialogItemTemplate items[] = {
        {"STATIC", "&Notes:", IDC_NOTES_LABEL, WS_VISIBLE, 0, 7, 7, 60, 8},
        {"EDIT", "", IDC_NOTES, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 7,
         17, 180, 44},
        {"STATIC", "&Grade:", IDC_GRADE_LABEL, WS_VISIBLE, 0, 7, 70, 30, 8},
        {"COMBOBOX", "", IDC_GRADE, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 40, 68, 100, 70},
        {"BUTTON", "&Remind me", IDC_REMIND, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 86, 80, 10},
        {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 80, 102, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 137, 102, 50, 14},
    };
    static const PvDialogTemplate t = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                       0,
                                       20,
                                       20,
                                       194,
                                       122,
                                       "Notes",
                                       nullptr,
                                       0,
                                       items,
                                       std::size(items)};
    return t;
}

// m_nGrade indexes this array: the default 1 is "Grade 1", and one Down in the list makes it 2,
// "Grade 2", as the demo's end-to-end test expects.
inline const char* const kGrades[] = {"Kindergarten", "Grade 1", "Grade 2", "Grade 3", "Grade 4"};

class CNotesDlg : public CDialog {
public:
    explicit CNotesDlg(CWnd* parent = nullptr) : CDialog(IDD_NOTES, parent) {}

    CString m_strNotes;
    // After a save this is whatever CB_GETCURSEL returned, -1 when nothing is selected, so readers
    // check the range before indexing kGrades.
    int m_nGrade = 1;
    // Kept as an int, the type DDX_Check exchanges; 1 means ticked.
    int m_bRemind = 0;
    // What the dialog heard from its controls, in order ("grade SELENDOK", "ok").
    std::function<void(const std::string&)> m_onEvent;

    BOOL OnInitDialog() override
    {
        for (const char* g : kGrades) SendDlgItemMessage(IDC_GRADE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g));
        // The strings must be in the list before the base call, because the selection set during
        // the exchange needs items to pick from.
        return CDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NOTES, m_strNotes);
        DDX_Check(pDX, IDC_REMIND, m_bRemind);
        // The grade is exchanged by hand as a list index, not as text.
        HWND grade = ::GetDlgItem(m_hWnd, IDC_GRADE);
        if (pDX->m_bSaveAndValidate)
            m_nGrade = int(::SendMessage(grade, CB_GETCURSEL, 0, 0));
        else
            ::SendMessage(grade, CB_SETCURSEL, WPARAM(m_nGrade), 0);
    }

protected:
    void event(const std::string& e)
    {
        // Without a listener the event is dropped.
        if (m_onEvent) m_onEvent(e);
    }
    void OnOK() override
    {
        // Reported before the base call, which can end the dialog.
        event("ok");
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        event("cancel");
        CDialog::OnCancel();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        UINT code = HIWORD(wParam);
        switch (LOWORD(wParam)) {
        case IDC_NOTES:
            if (code == EN_SETFOCUS) event("notes SETFOCUS");
            if (code == EN_KILLFOCUS) event("notes KILLFOCUS");
            break;
        case IDC_GRADE:
            if (code == CBN_SETFOCUS) event("grade SETFOCUS");
            if (code == CBN_KILLFOCUS) event("grade KILLFOCUS");
            if (code == CBN_DROPDOWN) event("grade DROPDOWN");
            if (code == CBN_SELENDOK) event("grade SELENDOK");
            if (code == CBN_SELENDCANCEL) event("grade SELENDCANCEL");
            if (code == CBN_CLOSEUP) event("grade CLOSEUP");
            break;
        case IDC_REMIND:
            if (code == BN_CLICKED) event("remind CLICKED");
            break;
        default: break;
        }
        // Every command also reaches the base, so OK, Cancel and the default handling still work
        // after the notification has been reported.
        return CDialog::OnCommand(wParam, lParam);
    }
};

}  // namespace notesdemo
