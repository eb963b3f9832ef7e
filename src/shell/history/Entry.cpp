/*
 * Puts a waited-for link program's outcome into words: one of three cases, the seconds to one
 * decimal, then the number of log lines.
 */
#include "shell/history/Entry.h"

#include <cstdio>

namespace pondus {

std::string linkOutcomeText(const LinkOutcome& outcome) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", outcome.seconds);
    // Still running is checked first, whatever exitCode holds; an exit code of 0 still reads
    // "exited with status 0".
    std::string text =
        outcome.stillRunning ? std::string("The link program was still running after ") + seconds +
                                   " and is left running"
        : outcome.exitCode ? "The link program exited with status " +
                                 std::to_string(*outcome.exitCode) + " after " + seconds
                           : std::string("The link program ended after ") + seconds;
    // Only a count of 1 takes the singular.
    size_t lines = outcome.logLines.size();
    return text + "; its log gained " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

} // namespace pondus
