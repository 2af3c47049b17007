// How ymtool ends on Ctrl-C (SIGINT), SIGTERM and SIGHUP, in every command: the terminal is
// given back as it was, every output not yet complete is removed, so are the folders the run
// made that are left empty, and the process then dies by
// the same signal, so that a shell sees 130, 143 or 129 and a loop over files stops.
//
// The handler does its work itself, on whichever thread the signal lands, with calls that are
// safe in a signal handler only (tcsetattr, write, unlink, rmdir): the pending outputs, the
// folders made and the saved
// terminal are kept in fixed tables of atomics that it reads without a lock.
#ifndef YM_TOOLS_SIGNALS_H
#define YM_TOOLS_SIGNALS_H

#include <string>

#include <termios.h>

// Installs the handler; called once at the start of main, before any thread exists. A signal
// that was ignored when ymtool started (nohup, a background job of a script) stays ignored.
void installSignalHandlers();

// An output being written under a temporary name: a signal removes the file at path. Returns a
// ticket for removePendingOutput; the table holds a few thousand at once and -1 means it is full.
int addPendingOutput(const std::string& path);

// The output was renamed into place, or deleted: a signal leaves it alone from now on.
void removePendingOutput(int ticket);

// A folder this run made (path as it can be removed by). A run that fails, or a signal, removes
// the ones left empty (removeEmptyMadeFolders); the table holds a few thousand, later ones are
// not noted.
void noteMadeFolder(const std::string& path);

// Removes every folder noted that is empty, the last made first, so that a folder emptied by
// the removal of the ones made inside it goes too. Safe in a signal handler.
void removeEmptyMadeFolders();

// While set, a signal first puts the terminal on fd back into the state saved and writes
// restoreText (up to 31 bytes: showing the cursor, say) to standard output.
void setTerminalRestore(int fd, const termios& saved, const char* restoreText);
void clearTerminalRestore();

#endif
