/*
 * Starts a send's link program on a detached thread and adds how it came out to the send's history
 * run once that run's number is also known. start blocks on a promise that the callback given to
 * WaitingStarter fulfils when the program runs, or that carries the start's exception back to the
 * caller. The thread then waits for the program's end and stores the outcome in the shared Watch.
 * runRecorded supplies the run number. Whichever of the two arrives second writes the outcome,
 * under the Watch's mutex, so their order does not matter. The window reads items, outcome and
 * warning through that same mutex.
 */
#include "shell/LinkWatch.h"

#include "platform/WaitingStarter.h"
#include "shell/History.h"

#include <future>
#include <mutex>
#include <thread>

namespace pondus {

// What the watching thread and the window share; either may outlive the other.
struct WatchingStarter::Watch {
    std::string appFolder;
    mutable std::mutex mutex;
    // Set by runRecorded only after a program was started; with outcome it decides when the
    // history is written.
    std::optional<int64_t> run;
    std::optional<int64_t> items;
    std::optional<LinkOutcome> outcome;
    std::optional<std::string> warning;

    // Adds the outcome to the run once both are known; under the mutex.
    void recordWhenBothKnown() {
        // The thread calls this after setting outcome, and runRecorded calls it after setting run,
        // so whichever comes second does the write.
        if (run && outcome)
            warning = addLinkOutcome(appFolder, *run, *outcome);
    }
};

WatchingStarter::WatchingStarter(std::string appFolder, std::string logFile)
    : m_logFile(std::move(logFile)), m_watch(std::make_shared<Watch>()) {
    m_watch->appFolder = std::move(appFolder);
}

WatchingStarter::~WatchingStarter() = default;

void WatchingStarter::start(const std::string& program, const std::vector<std::string>& words) {
    // Shared with the thread, which keeps its copy after start has returned.
    auto running = std::make_shared<std::promise<void>>();
    std::future<void> startedOrFailed = running->get_future();
    // The Watch is captured as a shared pointer, so it lives on if the WatchingStarter goes first;
    // program, words and logFile are captured by value.
    std::thread([watch = m_watch, running, program, words, logFile = m_logFile] {
        WaitingStarter starter(LinkWatchSeconds, logFile,
                               [running](const std::string&, long long) { running->set_value(); });
        try {
            starter.start(program, words);
        } catch (...) {
            // start rethrows this from get(), so a failed start reaches the caller and m_started
            // stays false.
            running->set_exception(std::current_exception());
            return;
        }
        // runRecorded may be setting run at the same time.
        std::lock_guard lock(watch->mutex);
        watch->outcome = starter.outcome();
        watch->recordWhenBothKnown();
    }).detach();
    // Blocks until the program runs or its start fails.
    startedOrFailed.get();
    m_started = true;
}

void WatchingStarter::runRecorded(int64_t run, int64_t records) {
    std::lock_guard lock(m_watch->mutex);
    m_watch->items = records;
    // items is kept either way for the window; without a started program there is no outcome to
    // add, so run stays unset.
    if (!m_started)
        return;
    m_watch->run = run;
    m_watch->recordWhenBothKnown();
}

std::optional<int64_t> WatchingStarter::items() const {
    std::lock_guard lock(m_watch->mutex);
    return m_watch->items;
}

std::optional<LinkOutcome> WatchingStarter::ended() const {
    std::lock_guard lock(m_watch->mutex);
    return m_watch->outcome;
}

std::optional<std::string> WatchingStarter::historyWarning() const {
    std::lock_guard lock(m_watch->mutex);
    return m_watch->warning;
}

std::string linkStartedText(const std::string& target, int64_t items, const DateTime& at) {
    // substr(11) drops the date and its separator from the ISO date-time, leaving the time as in
    // the header's example; one item is "item", any other count "items".
    return isoDateTime(at).substr(11) + " " + target + ": " + std::to_string(items) +
           (items == 1 ? " item" : " items") + " sent, link program started";
}

std::string linkEndedText(const std::string& target, const LinkOutcome& outcome) {
    return target + ": " + linkOutcomeText(outcome);
}

} // namespace pondus
