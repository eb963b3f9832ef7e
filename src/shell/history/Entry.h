#pragma once

#include "platform/LinkOutcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the send history records of one run.
namespace pondus {

struct HistoryFile {
    std::string name; // as the file field or the settings give it
    uint64_t bytes = 0;
    std::string sha256;
};

struct HistoryLinkProgram {
    std::string program;
    std::string parameters; // the words joined by blanks
    bool started = false;
    // How it came out, when the run waited for it (send --wait-link).
    std::optional<LinkOutcome> outcome;
};

// How a link program that was waited for came out, in words: "The link program
// exited with status 3 after 1.2 s; its log gained 2 lines".
std::string linkOutcomeText(const LinkOutcome& outcome);

// A link program that a run waited for, recorded as it starts, before the
// wait: a run killed while it waits leaves the record of the program it
// started, which may still be carrying its files into the scale.
struct LinkProcess {
    long long processId = 0;
    std::string target;
    std::string program;
    std::string started; // ISO 8601 local time
};

// One run. Times are ISO 8601 local time, "2026-03-16T08:30:12"; the Changed
// Since date is "2026-03-01".
struct HistoryEntry {
    int64_t run = 0; // the run number, as the history gives it
    std::string started;
    std::string finished;
    std::string source;
    std::string target;
    // "completed", "error", "refused", "recovered": a later run switched in
    // the files that a killed run had left, or "restored": the files of an
    // earlier send put back (restoredFrom names its run).
    std::string outcome;
    std::string message;
    int64_t records = 0;
    std::optional<std::string> changedSince;
    std::vector<HistoryFile> files; // the files the run switched in
    std::optional<HistoryLinkProgram> linkProgram;
    std::optional<int64_t> restoredFrom;
};

} // namespace pondus
