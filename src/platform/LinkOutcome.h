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
    // The lines the model's log file gained while it ran, the last
    // LinkLogLineLimit of them, as bytes without their line ends.
    std::vector<std::string> logLines;
};

inline constexpr size_t LinkLogLineLimit = 200;

} // namespace pondus
