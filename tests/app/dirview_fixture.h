/*
 * Test fixture that opens the program's directory frame over a sample school of People entries.
 * SetUp registers the window system, controls, resources and grid library after the installation
 * base. It also deletes the saved grid layout so each test starts without one. TearDown closes the
 * frame before resetting the window system and removing that file again. openFrame fills the
 * frame, view and doc pointers, and closeFrame clears them; pane, showAll and keyOfRow read
 * through those pointers, so they need an open frame.
 */
#pragma once
// A sample school's directory in the real frame: the template, the document, the frame and its
// directory pane, opened and closed as the program does.

#include "app/MainFrm.h"  // first: the controls' definitions before the framework's
#include "app/DaoqueryView.h"

#include "app/FrameCommands.h"
#include "app/PaneViews.h"
#include "app/Splash.h"
#include "app/ViewerDoc.h"
#include "grid/controls/gxctlfactory.h"
#include "platform/ui/ui.h"
#include "resources/frame_ids.h"
#include "tests/app/directory_fixture.h"
#include "tools/pvsample/SampleData.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

void PvRegisterAppResources();

template <int People> class DirectoryViewFixture : public DirectoryInstallationOf<People> {
protected:
    using Base = DirectoryInstallationOf<People>;
    using Base::kPeople;
    using Base::s_paths;

    void SetUp() override
    {
        Base::SetUp();
        PvResetWindowSystem();
        PvRegisterStandardControls();
        PvRegisterAppResources();
        PvRegisterFrameResources();
        InitGridLibraryWithFactory();
        CSplashWindow::EnableSplash(FALSE);
        // Deleted so that no grid layout written by an earlier test is loaded into this one.
        std::filesystem::remove(settingsPath());
    }
    void TearDown() override
    {
        closeFrame();
        PvResetWindowSystem();
        std::filesystem::remove(settingsPath());
        Base::TearDown();
    }
    static std::string settingsPath() { return s_paths->dataPath + "GridSettings.dat"; }
    static void Pump()
    {
        // Stops when a round dispatches nothing, and after at most eight rounds, so messages that
        // keep posting more cannot hold the test.
        for (int i = 0; i < 8 && PvUiPumpMessages() > 0; ++i) {}
    }
    CDaoqueryView* openFrame()
    {
        m_template = std::make_unique<CSingleDocTemplate>(IDR_MAINFRAME, RUNTIME_CLASS(CViewerDoc),
                                                          RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CDaoqueryView));
        CDocument* pDoc = m_template->OpenDocumentFile(nullptr);
        if (!pDoc) return nullptr;
        POSITION pos = pDoc->GetFirstViewPosition();
        CView* pView = pDoc->GetNextView(pos);
        // Each later pointer is null when the one before it is, so any failure along the chain
        // makes openFrame return null.
        frame = pView ? dynamic_cast<CMainFrame*>(pView->GetParentFrame()) : nullptr;
        Pump();
        view = frame ? frame->m_pQueryView : nullptr;
        doc = view ? view->GetViewerDoc() : nullptr;
        return view;
    }
    // Closes the frame as the user does (the document goes with it), then the template.
    void closeFrame()
    {
        // Skipped when there is no frame or its window is already gone, so closeFrame may follow a
        // destroyed frame or run twice.
        if (frame && ::IsWindow(frame->GetSafeHwnd())) frame->SendMessage(WM_CLOSE);
        Pump();
        m_template.reset();
        frame = nullptr;
        view = nullptr;
        doc = nullptr;
    }
    CString pane(int n) { return frame->m_wndStatusBar.GetPaneText(n); }
    CString showAll()
    {
        CString sort;
        doc->GetDefaultSort(sort);
        return ShowAllQuery(sort);
    }
    static const pvsample::School& school()
    {
        // Built on the first call and shared by every test with the same People.
        static const pvsample::School s = pvsample::MakeSchool(People, 3);
        return s;
    }
    static std::string plainOf(long key, const char* field)
    {
        const auto& d = school().data;
        for (size_t r = 0; r < d.keys.size(); ++r)
            if (d.keys[r] == key) return d.rows[r][d.FieldIndex(field)];
        // A key not in the sample gives "?".
        return "?";
    }
    // Reads the _IKEY column's text; std::atol gives 0 for text that is not a number.
    long keyOfRow(ROWCOL row) { return std::atol(view->CellValueText(row, ROWCOL(view->GetColumnIndex("_IKEY")))); }

    std::unique_ptr<CSingleDocTemplate> m_template;
    CMainFrame* frame = nullptr;
    CDaoqueryView* view = nullptr;
    CViewerDoc* doc = nullptr;
};
