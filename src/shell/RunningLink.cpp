/*
 * Looks up the last link process the history holds for the target and, when it still runs after
 * waiting up to waitSeconds, builds the refusal naming its program, process number and start time.
 */
#include "shell/RunningLink.h"

#include "base/Error.h"
#include "platform/ProcessWatch.h"
#include "shell/History.h"

namespace pondus {

std::optional<std::string> waitForRunningLink(const std::string& appFolder,
                                              const std::string& target, double waitSeconds,
                                              const std::string& action) {
    std::optional<LinkProcess> last = lastLinkProcess(appFolder, target);
    // No recorded process, or one that ends within the wait, lets the run go on.
    if (!last || waitForLinkProcessEnd(last->processId, waitSeconds))
        return std::nullopt;
    return "The link program " + last->program + " (process " + std::to_string(last->processId) +
           ") that a run started " + last->started + " for " + target + " still runs after " +
           shortNumber(waitSeconds) + " s: the " + action + " is refused";
}

} // namespace pondus
