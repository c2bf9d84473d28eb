// The browser control's automation wrapper, the shared page-from-memory loader and the HTML
// link dialog.
#include "platform/controls/controls.h"  // first: the controls' definitions before the framework's
#include "app/HtmlLoad.h"
#include "app/HtmlPageDlg.h"
#include "app/WebBrowser2.h"
#include "platform/ui/commdlg.h"
#include "platform/ui/ui.h"
#include "resources/frame_ids.h"
#include "tests/platform/html/htmltest.h"

#include <gtest/gtest.h>

#include <functional>

using htmltest::Scratch;

void PvRegisterAppResources();

namespace {

// Each test starts from a reset window system, with two pages written to a scratch folder, a
// pop-up host window and a browser child created inside it.
class WebBrowser2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset clears whatever an earlier test left registered or open; TearDown resets
        // again.
        PvResetWindowSystem();
        PvRegisterStandardControls();
        PvRegisterAppResources();
        PvRegisterFrameResources();
        // home and cal hold the paths that scratch.write returns; the titles "Home" and "Calendar"
        // are what GetLocationName is later expected to give.
        home = scratch.write("media/home.htm", "<html><head><title>Home</title></head><body>Welcome</body></html>");
        cal = scratch.write("media/cal.htm", "<html><head><title>Calendar</title></head><body>Dates</body></html>");
        // An ASSERT in SetUp stops the test before its body runs, so no case ever drives a browser
        // that was not created.
        ASSERT_TRUE(host.CreateEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        // The child id IDC_BROWSER is the same id that readLinkDialog looks up inside the link
        // dialog.
        ASSERT_TRUE(browser.Create("", WS_VISIBLE, CRect(0, 0, 300, 200), &host, IDC_BROWSER));
    }
    void TearDown() override
    {
        // The host has no handle when its creation failed in SetUp, so it is destroyed only when
        // one exists.
        if (host.m_hWnd) host.DestroyWindow();
        PvResetWindowSystem();
    }
    Scratch scratch;
    std::string home, cal;
    CWnd host;
    CWebBrowser2 browser;
};

// Returns a VARIANT the caller owns: VariantCopy gives it its own copy of the text, so it outlives
// the local COleVariant, and the caller must call VariantClear on it.
VARIANT textVariant(const std::string& s)
{
    COleVariant v(s.c_str());
    VARIANT out;
    VariantInit(&out);
    VariantCopy(&out, &v);
    return out;
}

}  // namespace

// Each member reaches the control by its dispatch id and does what the control does with it.
TEST_F(WebBrowser2Test, EveryMemberReachesTheControl)
{
    // This first navigation gives the history an entry before cal, so GoBack in the second case
    // has a page to return to.
    browser.Navigate(home.c_str(), nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    CWebBrowser2& b = browser;
    // The cases run in order on one browser and depend on each other: GoBack and GoForward need
    // the Navigate case before them, and later cases expect the "Home" page that Navigate2 left.
    const Case cases[] = {
        {"Navigate, GetLocationURL, GetLocationName",
         [&] {
             b.Navigate(cal.c_str(), nullptr, nullptr, nullptr, nullptr);
             EXPECT_STREQ(b.GetLocationURL(), cal.c_str());
             EXPECT_STREQ(b.GetLocationName(), "Calendar");
         }},
        {"GoBack, GoForward",
         [&] {
             b.GoBack();
             EXPECT_STREQ(b.GetLocationURL(), home.c_str());
             b.GoForward();
             EXPECT_STREQ(b.GetLocationURL(), cal.c_str());
         }},
        {"Navigate2",
         [&] {
             VARIANT url = textVariant(home);
             b.Navigate2(&url, nullptr, nullptr, nullptr, nullptr);
             VariantClear(&url);
             EXPECT_STREQ(b.GetLocationName(), "Home");
         }},
        {"Refresh, Refresh2, Stop, GoHome, GoSearch, Quit, ShowBrowserBar, ClientToWindow",
         [&] {
             b.Refresh();
             b.Refresh2(nullptr);
             b.Stop();
             b.GoHome();
             b.GoSearch();
             b.Quit();
             b.ShowBrowserBar(nullptr, nullptr, nullptr);
             long cx = 10, cy = 20;
             b.ClientToWindow(&cx, &cy);
             // None of the calls above changes the shown page: the title is still the one
             // Navigate2 loaded.
             EXPECT_STREQ(b.GetLocationName(), "Home");
         }},
        {"position and size",
         [&] {
             b.SetLeft(5);
             b.SetTop(7);
             b.SetWidth(250);
             b.SetHeight(120);
             EXPECT_EQ(b.GetLeft(), 5);
             EXPECT_EQ(b.GetTop(), 7);
             EXPECT_EQ(b.GetWidth(), 250);
             EXPECT_EQ(b.GetHeight(), 120);
             CRect rc;
             b.GetClientRect(&rc);
             // The client rectangle follows SetHeight, so the property resizes the window itself.
             EXPECT_EQ(rc.Height(), 120);
         }},
        {"read-only properties",
         [&] {
             EXPECT_EQ(b.GetApplication(), nullptr);
             EXPECT_EQ(b.GetParent(), nullptr);
             EXPECT_EQ(b.GetContainer(), nullptr);
             EXPECT_FALSE(b.GetTopLevelContainer());
             EXPECT_STREQ(b.GetType(), "HTML Document");
             EXPECT_FALSE(b.GetBusy());
             EXPECT_EQ(b.GetReadyState(), 4);
             // The handle is narrowed to long the same way GetHwnd reports it, so both sides
             // compare alike.
             EXPECT_EQ(b.GetHwnd(), long(reinterpret_cast<intptr_t>(b.m_hWnd)));
             EXPECT_FALSE(b.GetName().IsEmpty());
             EXPECT_STREQ(b.GetFullName(), "");
             EXPECT_STREQ(b.GetPath(), "");
         }},
        {"switches",
         [&] {
             // Each pair is a setter and its getter; GetToolBar's result is cast to BOOL so that
             // every getter has the same signature.
             const std::pair<std::function<void(BOOL)>, std::function<BOOL()>> flags[] = {
                 {[&](BOOL v) { b.SetVisible(v); }, [&] { return b.GetVisible(); }},
                 {[&](BOOL v) { b.SetStatusBar(v); }, [&] { return b.GetStatusBar(); }},
                 {[&](BOOL v) { b.SetToolBar(v); }, [&] { return BOOL(b.GetToolBar()); }},
                 {[&](BOOL v) { b.SetMenuBar(v); }, [&] { return b.GetMenuBar(); }},
                 {[&](BOOL v) { b.SetFullScreen(v); }, [&] { return b.GetFullScreen(); }},
                 {[&](BOOL v) { b.SetOffline(v); }, [&] { return b.GetOffline(); }},
                 {[&](BOOL v) { b.SetSilent(v); }, [&] { return b.GetSilent(); }},
                 {[&](BOOL v) { b.SetRegisterAsBrowser(v); }, [&] { return b.GetRegisterAsBrowser(); }},
                 {[&](BOOL v) { b.SetRegisterAsDropTarget(v); }, [&] { return b.GetRegisterAsDropTarget(); }},
                 {[&](BOOL v) { b.SetTheaterMode(v); }, [&] { return b.GetTheaterMode(); }},
                 {[&](BOOL v) { b.SetAddressBar(v); }, [&] { return b.GetAddressBar(); }},
                 {[&](BOOL v) { b.SetResizable(v); }, [&] { return b.GetResizable(); }},
             };
             // Each switch keeps its own value: set them one by one and read them all.
             for (size_t i = 0; i < std::size(flags); ++i) {
                 // Switches are turned on one at a time and never off, so after step i only
                 // switches 0..i should read TRUE; for example, at i = 2, j = 0, 1 and 2 read TRUE
                 // and j = 3 still reads FALSE, which shows that no setter changes another switch.
                 flags[i].first(TRUE);
                 for (size_t j = 0; j < std::size(flags); ++j)
                     EXPECT_EQ(flags[j].second() != FALSE, j <= i) << i << " " << j;
             }
         }},
        {"status text and properties",
         [&] {
             b.SetStatusText("Loading");
             EXPECT_STREQ(b.GetStatusText(), "Loading");
             COleVariant value(long(42));
             b.PutProperty("answer", value);
             VARIANT got = b.GetProperty_("answer");
             EXPECT_EQ(got.vt, VT_I4);
             EXPECT_EQ(got.lVal, 42);
             // got is cleared before it is assigned again, since each GetProperty_ result belongs
             // to the caller.
             VariantClear(&got);
             got = b.GetProperty_("none");
             EXPECT_EQ(got.vt, VT_EMPTY);
         }},
        {"QueryStatusWB, ExecWB",
         [&] {
             // 3 is the OLE command flags "supported" (1) and "enabled" (2) together; an id the
             // control does not know gives 0.
             EXPECT_EQ(b.QueryStatusWB(OLECMDID_PRINT), 3);
             EXPECT_EQ(b.QueryStatusWB(OLECMDID_PRINTPREVIEW), 3);
             EXPECT_EQ(b.QueryStatusWB(99), 0);
             const std::string pdf = scratch.path("print.pdf");
             // The print dialog's settings are shared by the whole process, so the output path is
             // saved and put back before anything is checked.
             const CString saved = CPrintDialog::PvSettings().outputPath;
             CPrintDialog::PvSettings().outputPath = pdf.c_str();
             b.ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DONTPROMPTUSER, nullptr, nullptr);
             CPrintDialog::PvSettings().outputPath = saved;
             EXPECT_TRUE(std::filesystem::exists(pdf));
         }},
    };
    // SCOPED_TRACE adds the case's name to every failure raised inside check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// A dispatch id the control does not know, or a call without its arguments, surfaces as the
// framework's dispatch exception; so does a wrapper whose control is gone.
TEST_F(WebBrowser2Test, UnknownMembersThrowDispatchExceptions)
{
    // The first call checks only the exception type; the repeated call catches it to read the
    // error code.
    EXPECT_THROW(browser.InvokeHelper(9999, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr), COleDispatchException);
    try {
        browser.InvokeHelper(9999, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
    } catch (COleDispatchException& e) {
        EXPECT_EQ(e.m_scError, DISP_E_MEMBERNOTFOUND);
    }
    EXPECT_THROW(browser.InvokeHelper(206, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, nullptr), COleDispatchException);
    // This wrapper was never created, so it has no control behind it.
    CWebBrowser2 unbound;
    EXPECT_THROW(unbound.GetLocationURL(), COleDispatchException);
}

// GetDocument hands its caller the one reference: released, nothing is left. Loading through
// it is the pane's and the pop-up's way of showing a page from memory.
TEST_F(WebBrowser2Test, PagesFromMemoryThroughTheDocumentLeaveNothingBehind)
{
    browser.Navigate(home.c_str(), nullptr, nullptr, nullptr, nullptr);
    // The count is taken after the first navigation, so only blocks the loads leave behind can
    // change it; a leak of one block per pass would show as a difference of up to 1000.
    const long blocks = PvLiveGlobalBlocks();
    const CString page = "<html><head><title>Ann Lee</title></head><body>Grade 5 \xC3\xA9l\xC3\xA8ve</body></html>";
    for (int i = 0; i < 1000; ++i) {
        LPDISPATCH doc = browser.GetDocument();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(LoadHtmlIntoDocument(doc, page));
        // Each pass releases the reference GetDocument handed over; without this, the document
        // would stay held.
        doc->Release();
    }
    EXPECT_EQ(PvLiveGlobalBlocks(), blocks) << "each block freed once, by its stream";
    EXPECT_EQ(PvLiveStreamCount(), 0);
    EXPECT_STREQ(browser.GetLocationName(), "Ann Lee");
    EXPECT_STREQ(browser.GetLocationURL(), home.c_str()) << "a page from memory keeps the shown address";
    PvBrowser* control = PvBrowser::FromHandle(browser.m_hWnd);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(control->GetText().find("\xC3\xA9l\xC3\xA8ve"), std::string::npos) << "text byte for byte";

    // Without memory, or without a document, nothing is shown and nothing is left.
    LPDISPATCH doc = browser.GetDocument();
    // The next global allocation fails, so the load must report FALSE; the count goes back to 0 at
    // once so that Release and the later checks run with memory.
    PvFailGlobalAllocs(1);
    EXPECT_FALSE(LoadHtmlIntoDocument(doc, "<title>Other</title>"));
    PvFailGlobalAllocs(0);
    doc->Release();
    EXPECT_FALSE(LoadHtmlIntoDocument(nullptr, "<title>Other</title>"));
    // Neither failed load replaced the page, so the title from the loop remains.
    EXPECT_STREQ(browser.GetLocationName(), "Ann Lee");
    EXPECT_EQ(PvLiveGlobalBlocks(), blocks);
    EXPECT_EQ(PvLiveStreamCount(), 0);
}

namespace {
// Reads the link dialog's page when the queued Escape reaches it, then lets the dialog have it.
CString g_shownURL, g_shownCaption;
// The hook runs for each message; on the Escape keydown the active window is the modal dialog,
// whose browser URL and caption are copied before the message goes on to WalkPreTranslateTree, so
// the dialog still gets Escape and ends.
BOOL readLinkDialog(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        HWND dlg = ::GetActiveWindow();
        if (PvBrowser* b = PvBrowser::FromHandle(::GetDlgItem(dlg, IDC_BROWSER))) g_shownURL = b->GetLocationURL();
        // The zeroed 64-byte buffer keeps the caption terminated even when GetWindowText cuts a
        // longer one short.
        char caption[64] = {};
        ::GetWindowText(dlg, caption, sizeof caption);
        g_shownCaption = caption;
    }
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}
}  // namespace

TEST_F(WebBrowser2Test, LinkDialogShowsItsAddress)
{
    CHtmlPageDlg dlg(&host);
    dlg.m_strAddress = cal.c_str();
    // Emptied so that a value left by an earlier run cannot pass the check.
    g_shownURL.Empty();
    // The hook and the Escape keystroke are set up before DoModal because DoModal blocks until the
    // dialog ends; the queued key is read inside its message loop and gives IDCANCEL.
    PvSetPreTranslateHook(&readLinkDialog);
    PvInputKeyStroke(VK_ESCAPE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The hook is removed so that later message loops do not run it.
    PvSetPreTranslateHook(nullptr);
    EXPECT_STREQ(g_shownURL, cal.c_str());
    EXPECT_STREQ(g_shownCaption, "Paravel");
}
