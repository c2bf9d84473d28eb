/*
 * Emulates the Win32 global-memory handle calls on the C++ heap. GlobalAlloc wraps each allocation
 * in a Block and records it in g_blocks under its handle. The other calls look the Block up by
 * that handle until GlobalFree erases it. A moveable block's handle is the Block's own address,
 * and a fixed block's handle is its data address. One mutex guards the map and the test failure
 * counter.
 */
#include "platform/sys/globalmem.h"

#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

// Requests above 2^30 bytes fail before anything is allocated.
constexpr SIZE_T kMaxBlock = SIZE_T(1) << 30;

struct Block {
    unsigned char* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    UINT locks = 0;
};

std::mutex g_mutex;
std::unordered_map<HGLOBAL, Block*> g_blocks;
int g_failAllocs = 0;

Block* find(HGLOBAL h)
{
    auto it = g_blocks.find(h);
    return it == g_blocks.end() ? nullptr : it->second;
}

unsigned char* allocate(SIZE_T bytes, bool zero)
{
    // One byte at least, so that every block has an address of its own.
    auto* p = new (std::nothrow) unsigned char[bytes ? bytes : 1];
    if (p && zero) std::memset(p, 0, bytes ? bytes : 1);
    return p;
}

}  // namespace

void PvFailGlobalAllocs(int n)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_failAllocs = n;
}

long PvLiveGlobalBlocks()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return long(g_blocks.size());
}

namespace {
// With n = 2 from PvFailGlobalAllocs, the first two allocations within the size cap fail and the
// third succeeds; the size test runs first, so oversized requests use up none.
bool failThisAlloc()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_failAllocs <= 0) return false;
    --g_failAllocs;
    return true;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    if (dwBytes > kMaxBlock || failThisAlloc()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* b = new (std::nothrow) Block;
    if (!b || !(b->data = allocate(dwBytes, uFlags & GMEM_ZEROINIT))) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->size = dwBytes;
    b->flags = uFlags;
    HGLOBAL h = (uFlags & GMEM_MOVEABLE) ? reinterpret_cast<HGLOBAL>(b) : reinterpret_cast<HGLOBAL>(b->data);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_blocks[h] = b;
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (uFlags & GMEM_MODIFY) return hMem;
    if (dwBytes > kMaxBlock) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A fixed block's handle is its address, so it cannot move while anyone may hold it.
    bool moveable = b->flags & GMEM_MOVEABLE;
    if (!moveable && dwBytes > b->size) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Shrinking only lowers the recorded size and keeps the buffer, so a later grow is measured
    // against the lowered size.
    if (!moveable) {
        b->size = dwBytes;
        return hMem;
    }
    // With GMEM_ZEROINIT the new buffer is zeroed before the copy, so growing 4 bytes to 10 leaves
    // bytes 4 to 9 zero.
    unsigned char* p = allocate(dwBytes, uFlags & GMEM_ZEROINIT);
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(p, b->data, dwBytes < b->size ? dwBytes : b->size);
    delete[] b->data;
    b->data = p;
    b->size = dwBytes;
    return hMem;
}

LPVOID GlobalLock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Fixed blocks never count, so GlobalUnlock on one reports FALSE.
    if (b->flags & GMEM_MOVEABLE) ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // TRUE while locks remain; clearing the last error tells a final FALSE apart from an invalid
    // handle.
    if (b->locks) --b->locks;
    SetLastError(NO_ERROR);
    return b->locks ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Block* b = find(hMem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

HGLOBAL GlobalFree(HGLOBAL hMem)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_blocks.find(hMem);
    if (it == g_blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return hMem;
    }
    // The block is freed whatever its lock count; null means success, and an unknown handle comes
    // back as given.
    delete[] it->second->data;
    delete it->second;
    g_blocks.erase(it);
    return nullptr;
}
