#pragma once

#include <optional>
#include <string>

namespace pondus {

// Waits, at most waitSeconds, for the link program that the last waiting run
// of the target model started, when it still runs: that run may have been
// killed while it waited, and a second program beside it would send to the
// scale at the same time. Nothing when none runs (any more); else the refusal
// of the run, `action` ("send", "restore") naming it, which says which program
// runs.
std::optional<std::string> waitForRunningLink(const std::string& appFolder,
                                              const std::string& target, double waitSeconds,
                                              const std::string& action);

} // namespace pondus
