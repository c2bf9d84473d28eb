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
// A step of a statement whose result is read to its end (a count, the last record), rowsRead rows
// into its run, the reader keeping bytesKept bytes of them: the step's result, or SQLITE_TOOBIG
// where a row came back after the run as a whole went past its bound of work, or after what is
// kept went past its share of the memory bound. Each step alone may be quick while the rows never
// end.
int GuardedStep(sqlite3_stmt* st, long long rowsRead, long long bytesKept = 0);

}  // namespace pvdao
