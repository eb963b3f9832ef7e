#pragma once

namespace pondus {

// Whether a link program that a run started, perhaps a run since ended or
// killed, still runs. On POSIX a process of that id counts only while it leads
// a session of its own, as a link program we start does, so that an unrelated
// process that got the id since is not taken for it, and not once it has
// ended though its parent has not reaped it.
bool linkProcessRunning(long long processId);

// Waits at most seconds for the process to end; true when it is not running
// (any more).
bool waitForLinkProcessEnd(long long processId, double seconds);

} // namespace pondus
