// CDocument and the document templates.

#include "platform/ui/document.h"

#include "platform/base/CFile.h"
#include "platform/base/exceptions.h"
#include "platform/base/scopedvalue.h"
#include "platform/base/stringtable.h"
#include "platform/ui/frame.h"
#include "platform/ui/view.h"
#include "platform/ui/winapp.h"

#include <algorithm>
#include <cstdint>

// ---- CDocument ----
IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
    ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
    ON_COMMAND(ID_FILE_SAVE, OnFileSave)
    ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

CDocument::~CDocument()
{
    // Views outlive nothing of ours: they just forget the document.
    for (CView* v : m_viewList) v->m_pDocument = nullptr;
    m_viewList.clear();
    // Only a document still registered with a template calls back into it; CSingleDocTemplate's
    // destructor clears m_pDocTemplate before deleting, so deleting through the template skips
    // this call.
    if (m_pDocTemplate) m_pDocTemplate->RemoveDocument(this);
}

// Every change of title retitles the frames that show this document, through UpdateFrameCounts.
void CDocument::SetTitle(LPCTSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    UpdateFrameCounts();
}

// The title is the text after the last '/' or '\\', so "C:\\data/report.txt" gives "report.txt"; a
// path with neither separator becomes the whole title. The second argument is not read.
void CDocument::SetPathName(LPCTSTR path, BOOL)
{
    m_strPathName = path;
    CString title(path);
    int slash = std::max(title.ReverseFind('/'), title.ReverseFind('\\'));
    if (slash >= 0) title = title.Mid(slash + 1);
    SetTitle(title);
}

// A null view, or one already in the list, is ignored, so each view appears once; the view's
// m_pDocument is pointed back at this document.
void CDocument::AddView(CView* pView)
{
    if (!pView || std::find(m_viewList.begin(), m_viewList.end(), pView) != m_viewList.end()) return;
    m_viewList.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

// An unknown view is ignored. The caller must not touch the document afterwards: removing the last
// view while m_bAutoDelete is set ends in OnCloseDocument, which deletes it.
void CDocument::RemoveView(CView* pView)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), pView);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList()
{
    // A document that has lost its last view goes with it.
    if (m_viewList.empty() && m_bAutoDelete) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

// Positions are 1-based indices carried in the POSITION pointer, and null means there are no more
// views.
POSITION CDocument::GetFirstViewPosition() const
{
    return m_viewList.empty() ? nullptr : reinterpret_cast<POSITION>(uintptr_t(1));
}

// With two views, position 1 returns view 0 and sets 2, then position 2 returns view 1 and sets
// null. A position of 0 or past the end returns null and ends the walk.
CView* CDocument::GetNextView(POSITION& pos) const
{
    size_t i = reinterpret_cast<uintptr_t>(pos);
    if (i == 0 || i > m_viewList.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i < m_viewList.size() ? reinterpret_cast<POSITION>(uintptr_t(i + 1)) : nullptr;
    return m_viewList[i - 1];
}

// The sender is skipped, and each view is checked against the live list just before its update, so
// a view removed by an earlier update is not called.
void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    std::vector<CView*> views = m_viewList;  // a view may go away while it updates
    for (CView* v : views)
        if (v != pSender && std::find(m_viewList.begin(), m_viewList.end(), v) != m_viewList.end())
            v->OnUpdate(pSender, lHint, pHint);
}

// Several views can share one frame; each frame that has a window is retitled once.
void CDocument::UpdateFrameCounts()
{
    std::vector<CFrameWnd*> frames;
    for (CView* v : m_viewList) {
        CFrameWnd* f = v->m_hWnd ? v->GetParentFrame() : nullptr;
        if (f && std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
    }
    for (CFrameWnd* f : frames) f->OnUpdateFrameTitle(TRUE);
}

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The file is opened before DeleteContents, so a file that cannot be opened leaves the current
// contents in place; once loading starts, a failure empties the document. The modified flag is
// held set while loading and cleared only after a successful read.
BOOL CDocument::OnOpenDocument(LPCTSTR path)
{
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        ReportSaveLoadException(path, &fe, FALSE, 0);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);
    try {
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
    } catch (CException& e) {
        file.Abort();
        DeleteContents();
        ReportSaveLoadException(path, &e, FALSE, 0);
        return FALSE;
    }
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The file is closed inside the try, so a failure while closing is reported as a failed save and
// leaves the modified flag as it was.
BOOL CDocument::OnSaveDocument(LPCTSTR path)
{
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &fe)) {
        ReportSaveLoadException(path, &fe, TRUE, 0);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = this;
        Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException& e) {
        file.Abort();
        ReportSaveLoadException(path, &e, TRUE, 0);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// The exception's own message is used when it yields non-empty text; otherwise a generic message
// names the path. The last argument is not read.
void CDocument::ReportSaveLoadException(LPCTSTR path, CException* e, BOOL bSaving, UINT)
{
    CString text;
    if (e) {
        char buf[512] = {};
        if (e->GetErrorMessage(buf, sizeof buf) && buf[0]) text = buf;
    }
    if (text.IsEmpty())
        text.Format(bSaving ? "Failed to save document %s." : "Failed to open document %s.", path ? path : "");
    AfxMessageBox(text, MB_ICONEXCLAMATION);
}

// Views are taken from the front until none remain. Destroying a frame or view window is expected
// to remove its views, and a view still at the front afterwards is removed by hand, so each pass
// shrinks the list. Afterwards the contents are deleted and, when m_bAutoDelete is set, the
// document deletes itself.
void CDocument::OnCloseDocument()
{
    // Closing the frames removes the views; the document must not delete itself meanwhile.
    {
        // While keep holds m_bAutoDelete at FALSE, a RemoveView that empties the list ends in
        // UpdateFrameCounts rather than a nested OnCloseDocument.
        PvScopedValue keep(m_bAutoDelete, FALSE);
        while (!m_viewList.empty()) {
            CView* v = m_viewList.front();
            CFrameWnd* f = v->m_hWnd ? v->GetParentFrame() : nullptr;
            if (f) {
                PreCloseFrame(f);
                f->DestroyWindow();
            } else {
                v->DestroyWindow();
            }
            // A view without a window cannot be closed: forget it rather than loop.
            if (!m_viewList.empty() && m_viewList.front() == v) RemoveView(v);
        }
    }
    DeleteContents();
    if (m_bAutoDelete) delete this;
}

// Yes saves and returns whether that worked, No discards the changes and allows the close, and
// Cancel returns FALSE.
BOOL CDocument::SaveModified()
{
    if (!IsModified()) return TRUE;
    // The prompt names the path first, then the title, and "Untitled" when both are empty.
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty()) name = "Untitled";
    CString prompt;
    prompt.Format("Save changes to %s?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL)) {
    case IDCANCEL: return FALSE;
    case IDYES: return DoFileSave();
    default: return TRUE;
    }
}

// An empty path passes null, which DoSave refuses, so answering Yes for a never-saved document
// keeps it open.
BOOL CDocument::DoFileSave() { return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString()); }

BOOL CDocument::DoSave(LPCTSTR path, BOOL bReplace)
{
    if (!path || !*path) return FALSE;  // no save-as dialog: a nameless document cannot be saved
    if (!OnSaveDocument(path)) return FALSE;
    // After a successful save, bReplace gives the document the path, and the file name becomes its
    // title.
    if (bReplace) SetPathName(path);
    return TRUE;
}

// Whatever the frame, closing it asks to save a modified document.
BOOL CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

// The document's own message map is tried first, then its template's.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocTemplate ? m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

// A cancelled prompt leaves the document open.
void CDocument::OnFileClose()
{
    if (!SaveModified()) return;
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }
// Save As saves under the current path, just as Save does.
void CDocument::OnFileSaveAs() { DoFileSave(); }

// ---- CDocTemplate ----
IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nID, CRuntimeClass* pDoc, CRuntimeClass* pFrame, CRuntimeClass* pView)
    : m_nIDResource(nID), m_pDocClass(pDoc), m_pFrameClass(pFrame), m_pViewClass(pView)
{
    // The '\n'-separated strings are loaded once here; GetDocString loads them again only while
    // they are empty.
    AfxLoadStringResource(nID, m_strDocStrings);
}

// The base template keeps no list of documents: adding and removing only set or clear the
// document's back pointer.
void CDocTemplate::AddDocument(CDocument* pDoc)
{
    if (pDoc) pDoc->m_pDocTemplate = this;
}
void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (pDoc) pDoc->m_pDocTemplate = nullptr;
}

// Fields are counted by '\n'. For "MyApp\nReport\n", index docName (1) gives "Report"; a missing
// or empty field returns FALSE with r empty.
BOOL CDocTemplate::GetDocString(CString& r, enum DocStringIndex index) const
{
    r.Empty();
    CString s = m_strDocStrings;
    if (s.IsEmpty()) AfxLoadStringResource(m_nIDResource, s);
    int field = 0, start = 0;
    for (int i = 0; i <= s.GetLength(); ++i) {
        if (i == s.GetLength() || s[i] == '\n') {
            if (field == int(index)) {
                r = s.Mid(start, i - start);
                return !r.IsEmpty();
            }
            ++field;
            start = i + 1;
        }
    }
    return FALSE;
}

// An object of the runtime class that is not a CDocument is deleted and null is returned; a new
// document is registered with this template before it is returned.
CDocument* CDocTemplate::CreateNewDocument()
{
    if (!m_pDocClass) return nullptr;
    CObject* o = m_pDocClass->CreateObject();
    CDocument* d = dynamic_cast<CDocument*>(o);
    if (!d) {
        delete o;
        return nullptr;
    }
    AddDocument(d);
    return d;
}

// The context carries the document, the view class and this template into the frame's creation,
// where OnCreateClient builds the first view; the frame takes its title, menu and accelerators
// from m_nIDResource.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    if (!m_pFrameClass) return nullptr;
    CCreateContext context;
    context.m_pCurrentFrame = pOther;
    context.m_pCurrentDoc = pDoc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* o = m_pFrameClass->CreateObject();
    CFrameWnd* f = dynamic_cast<CFrameWnd*>(o);
    if (!f) {
        delete o;
        return nullptr;
    }
    // A frame that fails to load has deleted itself with its window.
    if (!f->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) return nullptr;
    return f;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    if (pFrame) pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// The walk stops at the first document whose save prompt is cancelled.
BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos)
        if (CDocument* d = GetNextDoc(pos); d && !d->SaveModified()) return FALSE;
    return TRUE;
}

// Documents are closed from the front until none remain; if the same document is still first after
// its close, the loop stops instead of retrying it forever.
void CDocTemplate::CloseAllDocuments(BOOL)
{
    while (POSITION pos = GetFirstDocPosition()) {
        CDocument* d = GetNextDoc(pos);
        if (!d) break;
        d->OnCloseDocument();
        if (GetFirstDocPosition() && pos == nullptr) {
            POSITION again = GetFirstDocPosition();
            if (GetNextDoc(again) == d) break;  // a document that refuses to go
        }
    }
}

// ---- CSingleDocTemplate ----
IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nID, CRuntimeClass* d, CRuntimeClass* f, CRuntimeClass* v)
    : CDocTemplate(nID, d, f, v)
{}

// The back pointer is cleared before delete, so the document's destructor does not call back into
// this template while it is destroyed.
CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc) {
        CDocument* d = m_pOnlyDoc;
        m_pOnlyDoc = nullptr;
        d->m_pDocTemplate = nullptr;
        delete d;
    }
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    // The newest document added becomes the one this template reports.
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Only the document held here is forgotten; removing any other changes nothing else.
    if (m_pOnlyDoc == pDoc) m_pOnlyDoc = nullptr;
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(uintptr_t(1)) : nullptr;
}

// The walk has one step: a non-null position returns the document, and every call ends the walk.
CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const
{
    CDocument* d = pos ? m_pOnlyDoc : nullptr;
    pos = nullptr;
    return d;
}

// The title is the docName field, else the AFX_IDS_UNTITLED string, else "Untitled".
void CSingleDocTemplate::SetDefaultTitle(CDocument* pDoc)
{
    CString title;
    if (!GetDocString(title, docName) || title.IsEmpty()) {
        if (!AfxLoadStringResource(AFX_IDS_UNTITLED, title) || title.IsEmpty()) title = "Untitled";
    }
    pDoc->SetTitle(title);
}

// When the template already holds a document, it is reused: it must pass SaveModified, and it
// keeps the frame of its first view. Otherwise a new document is created. On any later failure, a
// document created here is deleted along with its frame, while a reused one is not deleted.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL bMakeVisible)
{
    CDocument* pDoc = nullptr;
    CFrameWnd* pFrame = nullptr;
    BOOL bCreated = FALSE;
    if (m_pOnlyDoc) {
        pDoc = m_pOnlyDoc;
        if (!pDoc->SaveModified()) return nullptr;
        POSITION pos = pDoc->GetFirstViewPosition();
        if (CView* v = pDoc->GetNextView(pos)) pFrame = v->GetParentFrame();
    } else {
        pDoc = CreateNewDocument();
        bCreated = TRUE;
    }
    if (!pDoc) {
        AfxMessageBox("Failed to create empty document.");
        return nullptr;
    }
    if (!pFrame) {
        // the frame's failure must not delete it under us
        PvWithValue(pDoc->m_bAutoDelete, FALSE, [&] { pFrame = CreateNewFrame(pDoc, nullptr); });
        if (!pFrame) {
            if (bCreated) delete pDoc;
            return nullptr;
        }
    }
    // A null path starts a new document under the default title; a path opens the file, and
    // SetPathName then replaces the title with the file name.
    if (!path) {
        SetDefaultTitle(pDoc);
        if (!pDoc->OnNewDocument()) {
            if (bCreated) {
                // m_bAutoDelete is held FALSE so that destroying the frame's views does not delete
                // the document before the explicit delete below.
                PvWithValue(pDoc->m_bAutoDelete, FALSE, [&] { pFrame->DestroyWindow(); });
                delete pDoc;
            }
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!pDoc->OnOpenDocument(path)) {
            if (bCreated) {
                PvWithValue(pDoc->m_bAutoDelete, FALSE, [&] { pFrame->DestroyWindow(); });
                delete pDoc;
            }
            return nullptr;
        }
        pDoc->SetPathName(path);
    }
    CWinApp* app = AfxGetApp();
    // The frame of a newly created document becomes the application's main window only when none
    // is set yet.
    if (bCreated && app && !app->m_pMainWnd) app->m_pMainWnd = pFrame;
    InitialUpdateFrame(pFrame, pDoc, bMakeVisible);
    return pDoc;
}
