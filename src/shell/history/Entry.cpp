#include "shell/history/Entry.h"

#include <cstdio>

namespace pondus {

std::string linkOutcomeText(const HistoryLinkProgram& link) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", link.seconds);
    std::string text = link.stillRunning
                           ? std::string("The link program was still running after ") + seconds +
                                 " and is left running"
                       : link.exitCode ? "The link program exited with status " +
                                             std::to_string(*link.exitCode) + " after " + seconds
                                       : std::string("The link program ended after ") + seconds;
    size_t lines = link.logLines.size();
    return text + "; its log gained " + std::to_string(lines) + (lines == 1 ? " line" : " lines");
}

} // namespace pondus
