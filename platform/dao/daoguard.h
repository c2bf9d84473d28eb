#pragma once
// Inside the database layer: the bounds every connection's statements run within.

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace pvdao {

enum class StopCause { None, EndRequested, TooMuchWork };

// Watches a new connection's statements.
void GuardConnection(sqlite3* db);
// Follows the statements as the engine's trace reports them.
void GuardNoteStatement(unsigned type, sqlite3_stmt* st);
// What stopped the step last interrupted on this thread.
StopCause GuardStopCause();

}  // namespace pvdao
