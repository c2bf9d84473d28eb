/*
 * Navigation history is kept in a module-level array of CHistoryEntry pointers with two indexes,
 * the current place and the top of the forward range. HistoryInit must run first: it fills 50
 * slots, and until then Back and Forward return null and a push does nothing. A push moves past
 * the current slot, so the first record lands in slot 1 and slot 0 stays blank. Back and Forward
 * move the current index and return its entry, while the CanGo functions compare it with 1 and
 * with the top.
 */
#include "app/History.h"

#include "platform/base/collections.h"

namespace {

CObArray g_history;
int g_current = 0;
int g_top = 0;

// Null for any index outside the array, which HistoryBack and HistoryForward rely on to stop.
CHistoryEntry* slot(int index)
{
    if (index < 0 || index > g_history.GetUpperBound()) return nullptr;
    return static_cast<CHistoryEntry*>(g_history.GetAt(index));
}

// Makes sure the slot exists and holds an entry, creating it empty if needed.
CHistoryEntry* ensureSlot(int index)
{
    CHistoryEntry* entry = slot(index);
    if (!entry) {
        // SetAtGrow extends the array past its 50 slots, so the 51st push goes to index 50.
        entry = new CHistoryEntry;
        g_history.SetAtGrow(index, entry);
    }
    return entry;
}

}  // namespace

void HistoryInit()
{
    HistoryFree();
    g_history.SetSize(50, 10);
    for (int i = 0; i < g_history.GetSize(); ++i) g_history.SetAt(i, new CHistoryEntry);
    g_current = 0;
    g_top = 0;
}

void HistoryFree()
{
    for (int i = 0; i < g_history.GetSize(); ++i) delete static_cast<CHistoryEntry*>(g_history.GetAt(i));
    g_history.RemoveAll();
    g_current = 0;
    g_top = 0;
}

CHistoryEntry* HistoryCurrent()
{
    // A negative index, as after Back from slot 0, is pulled back to 0.
    if (g_current > 0) return slot(g_current);
    g_current = 0;
    return slot(0);
}

void HistoryPushRecord(long key)
{
    CHistoryEntry* current = HistoryCurrent();
    // A repeat of the shown key adds no entry.
    if (!current || current->m_lKey == key) return;

    ++g_current;
    CHistoryEntry* entry = ensureSlot(g_current);
    entry->m_strKind = "G";
    entry->m_lKey = key;

    // A push after going back discards the forward part.
    for (int i = g_current + 1; i <= g_history.GetUpperBound(); ++i) {
        CHistoryEntry* rest = ensureSlot(i);
        rest->m_strKind = "G";
        rest->m_lKey = 0;
    }
    g_top = g_current;
}

CHistoryEntry* HistoryBack()
{
    if (g_history.GetSize() == 0) return nullptr;  // never initialised: nothing to search, and no endless loop
    --g_current;
    CHistoryEntry* entry;
    while (!(entry = HistoryCurrent())) --g_current;
    return entry;
}

CHistoryEntry* HistoryForward()
{
    if (g_history.GetSize() == 0) return nullptr;
    ++g_current;
    CHistoryEntry* entry;
    while (!(entry = HistoryCurrent())) --g_current;
    return entry;
}

BOOL HistoryCanGoBack() { return g_current > 1; }

BOOL HistoryCanGoForward() { return g_current < g_top; }

int HistoryCurrentIndex() { return g_current; }

int HistoryTopIndex() { return g_top; }

int HistorySize() { return int(g_history.GetSize()); }
