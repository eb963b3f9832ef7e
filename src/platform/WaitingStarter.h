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

    // The lines the file gained since, the last `limit` of them, as a
    // LinkOutcome keeps them. While the file still ends its old content as
    // it did, the lines that follow (a last line it held unfinished counts in
    // full); every line when it was rewritten, shrunk or new; none when it
    // is gone. Only a regular file is read, and only its last
    // LinkLogByteLimit bytes: a line the limit splits is marked as cut.
    std::vector<std::string> gainedLines(size_t limit) const;

private:
    std::filesystem::path m_path;
    bool m_existed = false;
    unsigned long long m_size = 0;
    // The last bytes of the old content (at most LinkLogByteLimit of them),
    // read again to tell whether the file still holds them.
    unsigned long long m_tailStart = 0;
    std::string m_tailDigest;
    // Where the last line of the old content starts.
    unsigned long long m_lastLineStart = 0;
};

// Called with a link program just started and its process id, before the wait.
using LinkStartedHook = std::function<void(const std::string& program, long long processId)>;

// Starts the link program as DetachedStarter does, then waits for it to end,
// at most a given number of seconds; a program still running then is left
// running. Keeps how it came out, with the lines the model's log file gained.
class WaitingStarter : public ProgramStarter {
public:
    // logFile: the model's log file as the settings give it; empty for none.
    // started, when given, is called once the program runs, before the wait.
    WaitingStarter(double waitSeconds, std::string logFile, LinkStartedHook started = {});

    void start(const std::string& program, const std::vector<std::string>& words) override;
    // Nothing before a start, or after one that failed.
    std::optional<LinkOutcome> outcome() const override { return m_outcome; }

private:
    double m_waitSeconds;
    std::string m_logFile;
    LinkStartedHook m_started;
    std::optional<LinkOutcome> m_outcome;
};

} // namespace pondus
