#pragma once
// Files that hold deciphered text (a printed page, a preview) live only in a folder no other
// user can enter, are created 0600, and do not outlive the process that made them: they are
// removed at exit, and those of a process that was killed at the next start. Core dumps,
// which would hold the same text, are turned off.

#include <string>

namespace pvsys {

// $XDG_RUNTIME_DIR/paravel when that is set, else <TMPDIR or /tmp>/paravel-<uid>; created
// 0700. Empty when the folder cannot be made, or exists but is not a folder of this user's
// that only this user can enter.
std::string privateTempFolder();

// Creates "<folder>/<prefix>-<pid>-XXXXXX<suffix>" (0600, empty) and answers its path, or
// empty on failure. The file is removed at exit unless removePrivateTempFile removed it first.
std::string createPrivateTempFile(const std::string& prefix, const std::string& suffix);
void removePrivateTempFile(const std::string& path);

// A file that lives in memory only and goes with this process however it ends (a crash or a
// kill included): answers the path this process opens it by ("/proc/self/fd/<n>"), or empty
// on failure. ShellExecute hands such a file to the program it starts as a descriptor. The
// file stays until releasePrivateMemoryFile or the end of the process.
std::string createPrivateMemoryFile(const std::string& name);
void releasePrivateMemoryFile(const std::string& path);
// The descriptor behind a path createPrivateMemoryFile gave, -1 for any other path.
int privateMemoryFileDescriptor(const std::string& path);
// The name the file was made with (made fit for a folder entry), empty for any other path.
std::string privateMemoryFileName(const std::string& path);
// A path under which a program that holds the file as descriptor fdInOpener finds it by its
// name: a link named so, in a private folder of its own, to "/dev/fd/<fdInOpener>" (each process
// reads that as its own descriptor; the link holds no content). Empty on failure, or for any
// other path. The link goes with the file.
std::string privateMemoryFileLink(const std::string& path, int fdInOpener);

// Removes the private temporary files of processes that are no longer running.
void removeStalePrivateTempFiles();

// No core file for this process: it would hold whatever was deciphered.
void disableCoreDumps();

}  // namespace pvsys
