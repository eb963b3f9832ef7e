#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pondus {

// How a link program that was waited for came out, for the send history.
struct LinkOutcome {
    // The exit status when it ended within the wait.
    std::optional<int> exitCode;
    // How long it ran; when still running, how long it was waited for.
    double seconds = 0;
    // Still running when the wait ended; it was left running.
    bool stillRunning = false;
    // The process it ran as; 0 when not known.
    long long processId = 0;
    // The lines the model's log file gained while it ran, the last
    // LinkLogLineLimit of them read from the last LinkLogByteLimit bytes,
    // without their line ends; each cut at LinkLogLineBytes (and so marked)
    // and with its control bytes escaped.
    std::vector<std::string> logLines;
};

inline constexpr size_t LinkLogLineLimit = 200;
inline constexpr size_t LinkLogByteLimit = 64 * 1024;
inline constexpr size_t LinkLogLineBytes = 1000;

} // namespace pondus
