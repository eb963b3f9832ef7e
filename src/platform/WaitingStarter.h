#pragma once

#include "platform/DetachedStarter.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pondus {

// What a log file held before a link program ran, to tell afterwards which
// lines the program added.
class LogSnapshot {
public:
    // name: as the settings give it (backslashes separate folders, relative
    // to the current folder); empty for no log file.
    explicit LogSnapshot(const std::string& name);

    // The lines the file gained since, the last `limit` of them, without
    // their line ends. While the file still starts with what it held, the
    // lines that follow (a last line it held unfinished counts in full);
    // every line when it was rewritten, shrunk or new; none when it is gone.
    std::vector<std::string> gainedLines(size_t limit) const;

private:
    std::filesystem::path m_path;
    bool m_existed = false;
    size_t m_size = 0;
    // Where the last line of the old content starts.
    size_t m_lastLineStart = 0;
    std::string m_digest;
};

// Starts the link program as DetachedStarter does, then waits for it to end,
// at most a given number of seconds; a program still running then is left
// running. Keeps how it came out, with the lines the model's log file gained.
class WaitingStarter : public ProgramStarter {
public:
    // logFile: the model's log file as the settings give it; empty for none.
    // onStarted, when given, is called once the program runs, before the wait.
    WaitingStarter(double waitSeconds, std::string logFile, std::function<void()> onStarted = {});

    void start(const std::string& program, const std::vector<std::string>& words) override;
    // Nothing before a start, or after one that failed.
    std::optional<LinkOutcome> outcome() const override { return m_outcome; }

private:
    double m_waitSeconds;
    std::string m_logFile;
    std::function<void()> m_onStarted;
    std::optional<LinkOutcome> m_outcome;
};

} // namespace pondus
