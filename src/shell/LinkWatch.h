#pragma once

#include "base/DateTime.h"
#include "platform/DetachedStarter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pondus {

// Starts the link program of a send and watches it from a thread of its own,
// so that the operator can go on meanwhile: start returns once the program
// runs, or fails as the detached start does. Once the program has ended and
// the send is in the history, how it came out (exit status, time, the lines
// the model's log gained) is added to the send's run, as a send that waited
// for it records it. Nothing waits for the thread: a program still running
// when the process ends is left running, and its end goes unrecorded.
class WatchingStarter : public ProgramStarter {
public:
    // logFile: the model's link log as the settings give it; empty for none.
    WatchingStarter(std::string appFolder, std::string logFile);
    ~WatchingStarter() override;

    void start(const std::string& program, const std::vector<std::string>& words) override;
    void runRecorded(int64_t run, int64_t records) override;

    // Whether a program was started.
    bool started() const { return m_started; }
    // The items the send sent, once it is recorded.
    std::optional<int64_t> items() const;
    // How the program came out, once it has ended.
    std::optional<LinkOutcome> ended() const;
    // What kept its end out of the history, when something did.
    std::optional<std::string> historyWarning() const;

private:
    struct Watch;
    std::string m_logFile;
    bool m_started = false;
    std::shared_ptr<Watch> m_watch;
};

// The longest a watched link program is waited for.
inline constexpr double LinkWatchSeconds = 86400;

// "14:05:09 CAS CL5000J: 217 items sent, link program started"
std::string linkStartedText(const std::string& target, int64_t items, const DateTime& at);
// "CAS CL5000J: The link program exited with status 3 after 1.2 s; its log
// gained 2 lines"
std::string linkEndedText(const std::string& target, const LinkOutcome& outcome);

} // namespace pondus
