// The browser control: navigation, history and its command states, events and cancelling,
// pages from memory through the document's stream interface, links, the desktop's addresses
// and printing.

#include "htmltest.h"

#include "platform/sys/shell.h"
#include "platform/gdi/recording.h"
#include "platform/ui/commdlg.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace htmltest;

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The headless backend is chosen before the window system is reset.
        setenv("PV_BACKEND", "headless", 1);
        PvResetWindowSystem();
        // With zero body margins the large CALENDAR link sits at the top-left corner, which the
        // click test relies on.
        home = scratch.write("media/home.htm", "<html><head><title>Home</title></head><body leftmargin=0 topmargin=0>"
                                               "<a href=\"cal.htm\"><font size=7>CALENDAR</font></a></body></html>");
        cal = scratch.write("media/cal.htm", "<html><head><title>Calendar</title></head><body>Dates</body></html>");
    }
    // Reset again so windows from one test do not carry into the next.
    void TearDown() override { PvResetWindowSystem(); }

    // Loads a page the way the HTML pane does: global memory, a stream owning it, the
    // document's IPersistStreamInit.
    static bool loadThroughStream(PvBrowser* b, const std::string& html)
    {
        // GHND gives movable, zeroed memory. size + 1 also copies the terminating NUL.
        HGLOBAL h = GlobalAlloc(GHND, html.size() + 1);
        if (!h) return false;
        std::memcpy(GlobalLock(h), html.c_str(), html.size() + 1);
        GlobalUnlock(h);
        IStream* stream = nullptr;
        // TRUE hands the block to the stream, which frees it on its final Release; the live-stream
        // count test depends on this.
        if (FAILED(CreateStreamOnHGlobal(h, TRUE, &stream))) return false;
        // The document is released at the end. Before the first page it is null, and the load then
        // returns false.
        IDispatch* doc = b->GetDocument();
        bool ok = false;
        IPersistStreamInit* persist = nullptr;
        if (doc && SUCCEEDED(doc->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)))) {
            // InitNew clears the current document before Load reads the new page from the stream.
            ok = SUCCEEDED(persist->InitNew()) && SUCCEEDED(persist->Load(stream));
            persist->Release();
        }
        if (doc) doc->Release();
        stream->Release();
        return ok;
    }

    Scratch scratch;
    std::string home, cal;
};

TEST_F(BrowserTest, NavigationHistoryAndCommandStates)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    ASSERT_NE(b, nullptr);
    b->Navigate(home.c_str());
    // The document completes from the message loop, as a real control's does.
    EXPECT_EQ(host.dispids(), (std::vector<long>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2}));
    PvPumpMessages();
    EXPECT_EQ(host.dispids(),
              (std::vector<long>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATECOMPLETE2, DISPID_DOCUMENTCOMPLETE}));
    EXPECT_EQ(b->GetLocationName(), "Home");
    EXPECT_FALSE(b->CanGoBack());

    host.events.clear();
    b->Navigate(cal.c_str());
    // The second event after a navigation away from the first page enables the back command.
    ASSERT_GE(host.events.size(), 2u);
    EXPECT_EQ(host.events[1].dispid, DISPID_COMMANDSTATECHANGE);
    EXPECT_EQ(host.events[1].command, CSC_NAVIGATEBACK);
    EXPECT_TRUE(host.events[1].enable);

    host.events.clear();
    EXPECT_TRUE(b->GoBack());
    EXPECT_EQ(b->GetLocationURL(), home.c_str());
    std::vector<std::pair<long, BOOL>> states;
    for (auto& e : host.events)
        if (e.dispid == DISPID_COMMANDSTATECHANGE) states.push_back({e.command, e.enable});
    // Going back to the first page enables forward and then disables back, in that order.
    EXPECT_EQ(states, (std::vector<std::pair<long, BOOL>>{{CSC_NAVIGATEFORWARD, TRUE}, {CSC_NAVIGATEBACK, FALSE}}));
    EXPECT_FALSE(b->GoBack()) << "nothing before the first page";
    EXPECT_TRUE(b->GoForward());
    EXPECT_EQ(b->GetLocationName(), "Calendar");

    // A new address drops the forward entries.
    b->GoBack();
    b->Navigate(cal.c_str());
    EXPECT_FALSE(b->CanGoForward());
}

TEST_F(BrowserTest, CancelledNavigationKeepsThePage)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    b->Navigate(home.c_str());
    // Every later navigation is cancelled, so the second page neither loads nor adds a history
    // entry.
    host.onBefore = [](const std::string&, BOOL* cancel) { *cancel = TRUE; };
    b->Navigate(cal.c_str());
    EXPECT_EQ(b->GetLocationName(), "Home");
    EXPECT_FALSE(b->CanGoBack());
}

TEST_F(BrowserTest, PagesFromMemoryReplaceTheDocumentWithoutHistory)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    EXPECT_EQ(b->GetDocument(), nullptr) << "no document before the first page";
    b->Navigate(home.c_str());
    const long streamsBefore = PvLiveStreamCount();
    // A thousand pages from memory must leave the stream count unchanged and add no history. Each
    // page's image is a relative path.
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(loadThroughStream(b, "<html><head><title>Ann Berg</title></head><body>Page " + std::to_string(i) +
                                             "<img src=\"photos\\none.jpg\"></body></html>"));
    EXPECT_EQ(PvLiveStreamCount(), streamsBefore) << "every stream freed its block";
    EXPECT_EQ(b->GetLocationName(), "Ann Berg");
    // The base address stays the file, so relative paths in memory pages resolve against it.
    EXPECT_EQ(b->GetLocationURL(), home.c_str()) << "the shown address stays the base";
    EXPECT_NE(b->GetText().find("Page 999"), std::string::npos);
    EXPECT_FALSE(b->CanGoBack());

    // Document complete follows from the message loop, once for the last page only.
    host.events.clear();
    PvPumpMessages();
    EXPECT_EQ(host.dispids(), (std::vector<long>{DISPID_DOCUMENTCOMPLETE}));
}

// The handler of BeforeNavigate2 may replace the document (twice) and cancel: the control
// touches none of the replaced documents afterwards.
TEST_F(BrowserTest, HandlerReplacesTheDocumentInsideBeforeNavigate)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    b->Navigate(home.c_str());
    host.onBefore = [&](const std::string& url, BOOL* cancel) {
        if (url.rfind("fjc://", 0) != 0) return;
        loadThroughStream(b, "<body>first</body>");
        loadThroughStream(b, "<body>second</body>");
        *cancel = TRUE;
    };
    b->Navigate("fjc://van%20der%20Berg/");
    EXPECT_NE(b->GetText().find("second"), std::string::npos);
}

TEST_F(BrowserTest, ClickedLinkNavigatesFromTheMessageLoop)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    b->Navigate(home.c_str());
    // (20, 20) falls on the CALENDAR link at the page's top-left.
    PvInputClick(20, 20);
    EXPECT_EQ(b->GetLocationName(), "Home") << "not yet: the click only posts";
    PvPumpMessages();
    EXPECT_EQ(b->GetLocationName(), "Calendar");
    EXPECT_TRUE(b->CanGoBack());
}

TEST_F(BrowserTest, MissingFileShowsAnErrorPageAndWebAddressesGoToTheDesktop)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    b->Navigate(scratch.path("media/none.htm").c_str());
    EXPECT_NE(b->GetText().find("cannot be displayed"), std::string::npos);

    const std::string log = scratch.path("opened.log");
    // The opener script appends its arguments to the log. Web and mail addresses are handed to it
    // while the page stays.
    const std::string opener = scratch.write("opener.sh", "#!/bin/sh\necho \"$@\" >> " + log + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    PvSetShellOpener(opener.c_str());
    b->Navigate(home.c_str());
    for (const char* url : {"http://example.org/", "mailto:office@school.example"}) {
        b->Navigate(url);
        EXPECT_EQ(b->GetLocationName(), "Home") << url;
    }
    PvSetShellOpener(nullptr);
    std::string text;
    // Polls the log up to 100 times, 20 ms apart, until the mail address, opened last, appears.
    for (int i = 0; i < 100 && text.find("mailto") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(log);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(text.find("http://example.org/"), std::string::npos);
    EXPECT_NE(text.find("mailto:office@school.example"), std::string::npos);
}

// With nothing on the desktop to open them, web and mail links say so and the page stays.
TEST_F(BrowserTest, AddressesWithoutADesktopOpenerSaySo)
{
    // Static because the observer is a capture-less lambda and cannot capture a local vector.
    static std::vector<std::string> boxes;
    boxes.clear();
    PvSetMessageBoxObserver([](LPCTSTR text, UINT) { boxes.push_back(text); });
    // An opener path with no file behind it makes every launch fail. Each address must raise
    // exactly one message box, and its text names xdg-open.
    PvSetShellOpener(scratch.path("no-opener").c_str());
    BrowserHost host;
    PvBrowser* b = host.browser();
    b->Navigate(home.c_str());
    for (const char* url : {"http://example.org/", "mailto:office@school.example"}) {
        boxes.clear();
        b->Navigate(url);
        EXPECT_EQ(b->GetLocationName(), "Home") << url;
        EXPECT_EQ(boxes, std::vector<std::string>{PvShellOpenFailureText(url, SE_ERR_NOASSOC)}) << url;
        EXPECT_NE(boxes.at(0).find("xdg-open"), std::string::npos);
    }
    PvSetShellOpener(nullptr);
    PvSetMessageBoxObserver(nullptr);
}

TEST_F(BrowserTest, PrintsToThePdfPrinter)
{
    BrowserHost host;
    PvBrowser* b = host.browser();
    std::string tall = "<body>";
    // Two hundred paragraphs are more than one sheet holds, so PrintTo must report more than one
    // page.
    for (int i = 0; i < 200; ++i) tall += "<p>Line " + std::to_string(i) + "</p>";
    scratch.write("media/tall.htm", tall);
    b->Navigate(scratch.path("media/tall.htm").c_str());
    const std::string pdf = scratch.path("out.pdf");
    PvPrinterSettings s;
    s.outputPath = pdf.c_str();
    s.dpiX = s.dpiY = 150;
    HDC hdc = PvCreatePdfPrinterDC(s);
    EXPECT_GT(b->PrintTo(hdc, "Tall"), 1) << "a long page takes several sheets";
    DeleteDC(hdc);
    std::ifstream in(pdf, std::ios::binary);
    // The output must begin with the PDF signature.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
}

// A printed page keeps a margin a printer can print, counted from the paper's edge, and a tiled
// background goes out as one image repeated, not one image per tile.
TEST_F(BrowserTest, APrintedPageKeepsItsMarginsAndTilesItsBackgroundOnce)
{
    scratch.write("media/tile.bmp", solidBmp(16, 16, RGB(250, 245, 230)));
    scratch.write("media/page.htm", "<body background=\"tile.bmp\"><p>First words</p></body>");
    struct Case {
        const char* name;
        int unprintable;  // tenths of a millimetre on every side
    };
    const Case cases[] = {{"a printer that prints to the edge", 0}, {"6 mm the printer cannot print", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrowserHost host;
        PvBrowser* b = host.browser();
        b->Navigate(scratch.path("media/page.htm").c_str());
        const std::string pdf = scratch.path("page.pdf");
        PvPrinterSettings s;
        s.outputPath = pdf.c_str();
        s.dpiX = s.dpiY = 150;
        s.marginLeft = s.marginTop = s.marginRight = s.marginBottom = c.unprintable;
        HDC hdc = PvCreatePdfPrinterDC(s);
        std::vector<PvGdiRecord> records;
        // The global recorder also captures what PrintTo draws on the printer DC.
        PvSetGlobalGdiRecorder(&records);
        EXPECT_EQ(b->PrintTo(hdc, "Page"), 1);
        PvSetGlobalGdiRecorder(nullptr);
        DeleteDC(hdc);
        // Page pixels (96 to the inch) from the paper's edge to the first text drawn.
        const double unprintable = c.unprintable * 96 / 254.0;
        bool found = false;
        for (const PvGdiRecord& r : records) {
            if (r.text.Find("First") < 0) continue;
            found = true;
            EXPECT_GE(r.rect.left + unprintable, 48 - 1) << r.ToString();
            EXPECT_GE(r.rect.top + unprintable, 48 - 1) << r.ToString();
            break;
        }
        EXPECT_TRUE(found) << "no text printed";
        // Thousands of tile copies weigh megabytes; one image and a pattern a few kilobytes.
        EXPECT_LT(std::filesystem::file_size(pdf), 64u * 1024u);
    }
}
