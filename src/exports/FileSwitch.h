#pragma once

#include "exports/OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pondus {

// The run a switch of files belongs to, as its record names it.
struct SwitchOwner {
    std::string target; // the target model
    std::string source;
    std::string started;                   // ISO 8601 local time
    std::optional<int64_t> restoredFrom{}; // a restore: the run whose files it puts back
};

// What the files of a run hold, as the send history keeps it: the records
// deflated, and the Changed Since date ("2026-03-01") of a send of the changes.
// The switch record carries them, so that the run that finishes a killed
// run's switch can record what the scale holds.
struct HeldRecords {
    std::string changedSince;
    std::string deflated;
};
using HeldRecordsOf = std::function<HeldRecords()>;

// Puts the completed files of one run in place together. Before the first file
// is switched in, a small record beside the first target names every pair of
// temporary file and target, each temporary complete and on disk; the record
// is removed once the run is over and recorded. A run killed between two
// switches, or before its history entry, leaves the record behind, and the next
// run finishes what it names (finishInterruptedSwitch): a reader never sees a
// new file beside an old partner for longer than the crash lasts.
class FileSwitch {
public:
    // heldRecords: asked for when the switch begins; none for a run whose
    // records are not recorded.
    explicit FileSwitch(SwitchOwner owner, HeldRecordsOf heldRecords = {})
        : m_owner(std::move(owner)), m_heldRecords(std::move(heldRecords)) {}
    // Removes the record when it is still there.
    ~FileSwitch();
    FileSwitch(const FileSwitch&) = delete;
    FileSwitch& operator=(const FileSwitch&) = delete;

    // Switches the completed files in, in order. A failure ends with the
    // file's error, the files before it in place.
    void switchIn(const std::vector<OutputFile*>& files);
    // The files switched in so far, in order.
    const std::vector<SwitchedFile>& files() const { return m_files; }
    // The run is recorded: removes the record.
    void finish();
    // The run could not be recorded: the record stays for the next run, which
    // records it.
    void leaveForNextRun() { m_record.clear(); }

private:
    SwitchOwner m_owner;
    HeldRecordsOf m_heldRecords;
    std::filesystem::path m_record;
    std::vector<SwitchedFile> m_files;
};

// The record of a switch whose first target has this name.
std::filesystem::path switchRecordOf(const std::string& firstTarget);

struct FinishedSwitch {
    SwitchOwner owner;
    std::vector<SwitchedFile> files; // the record's files that are in place now
    std::optional<HeldRecords> records;
};

// Finishes the switch that a killed run left beside firstTarget: puts in place
// each temporary the record names that is still there and complete. Nothing
// when there is no record. The record stays until removeSwitchRecord, so that a
// run killed in turn before it recorded this finds it again. Fails with an
// Error naming the record when it cannot be read, or the file that cannot be
// switched in.
std::optional<FinishedSwitch> finishInterruptedSwitch(const std::string& firstTarget);
void removeSwitchRecord(const std::string& firstTarget);

} // namespace pondus
