#pragma once

#include "base/DateTime.h"
#include "base/Error.h"
#include "base/Frontend.h"
#include "exports/SendContext.h"
#include "platform/DetachedStarter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The send history: every SEND and conversion, from the window and from
// pondus-cli, as one entry of the SQLite database Log\History.db of the app
// folder, and the records of the last completed send of each target model.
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
    // When the run waited for the program (send --wait-link): its exit status,
    // or none when it was still running as the wait ended; the seconds it ran
    // or was waited for; the lines its log file gained meanwhile.
    bool waited = false;
    std::optional<int> exitCode;
    double seconds = 0;
    bool stillRunning = false;
    std::vector<std::string> logLines;
};

// How a link program that was waited for came out, in words: "The link program
// exited with status 3 after 1.2 s; its log gained 2 lines".
std::string linkOutcomeText(const HistoryLinkProgram& link);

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

// A PLU record as it went out, the texts as the record held them.
struct SentRecord {
    std::string pluCode;
    std::string itemCode;
    std::string description;
    std::string priceText;
    std::string salesMode;
    std::string shelfLife;
    std::string dateFlag;

    bool operator==(const SentRecord&) const = default;
};

// The records of a send, packed as they arrive so that a record costs one
// append of a few bytes. Each field, without its trailing blanks (the preview
// compares without them), is written against the same field of the record
// before: 0 when it is the same; else the number of bytes that follow its
// shared start plus one, the length of that shared start, and the bytes that
// follow it. Numbers are in 7-bit groups, low group first. Sends go out in
// code order, so neighbours share most of their codes and texts, and most
// flags and prices repeat. The send history stores these bytes as they are.
class SentRecords {
public:
    void add(std::string_view pluCode, std::string_view itemCode, std::string_view description,
             std::string_view priceText, std::string_view salesMode, std::string_view shelfLife,
             std::string_view dateFlag);
    void add(const SentRecord& record);

    size_t size() const { return m_count; }
    // The packed bytes in pieces of at most ChunkSize, in order.
    std::vector<std::string_view> chunks() const;
    uint64_t byteCount() const { return m_byteCount; }
    std::vector<SentRecord> unpacked() const;

    // The bytes are kept in pieces that never move once written: a growing
    // block of megabytes would be copied and touched afresh at each growth.
    static constexpr size_t ChunkSize = 64 * 1024;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };

    static char* packField(std::string& previous, std::string_view field, char* out);
    void append(const char* bytes, size_t count);

    std::vector<Chunk> m_chunks;
    std::string m_record; // a record packed apart, when its piece may lack the room
    uint64_t m_byteCount = 0;
    size_t m_count = 0;
    std::array<std::string, 7> m_previous; // the fields of the record before
};

// The records kept for a target model, which its scale files hold, and the
// start of the run that last brought them up to date.
struct LastSend {
    std::string started;
    std::vector<SentRecord> records;
};

std::string isoDateTime(const DateTime& value); // "2026-03-16T08:30:12"
std::string isoDate(const DateTime& value);     // "2026-03-16"
DateTime dateTimeOfIso(std::string_view text);  // back from isoDateTime's text

// The history database of the app folder: Log\History.db.
std::string historyFileName(const std::string& appFolder);

// The files of a completed send, packed (FilePacker) in the order of its
// entry's files, to keep for a restore; keepSends: how many sends of its
// target model keep their files, the newest; 0 keeps none.
struct KeptFiles {
    std::vector<std::string> packed;
    int keepSends = 0;
};

// Writes a run in one transaction, creating the database and its folder when
// missing. The records kept for the run's target model follow what its scale
// files hold: a run that switched in files replaces them with the records
// given, or, as a send of the items changed since a date, updates them by PLU
// code. A recovered run, which gives none, leaves none kept: what the files it
// switched in hold is not known. Without records given or files switched in
// (a conversion, a refused send) the kept records stay as they are.
// Returns nothing when written, else the warning to show. A damaged history,
// tables not as this program makes them included, is moved aside to a copy of
// its own, and the run starts a new one.
// With kept files, the run's files are kept with the records its scale files
// hold, and the sends of its target model beyond keepSends lose theirs.
std::optional<std::string> writeHistoryEntry(const std::string& appFolder,
                                             const HistoryEntry& entry, const SentRecords* records,
                                             const KeptFiles* kept = nullptr);

// A damaged history that a read found and moved aside, so that the next run
// starts a new one; the message, a warning, names the copy. The read has
// nothing to give, as with no history.
class HistoryMovedAside : public Error {
public:
    using Error::Error;
};

// The runs newest first, of one target model when given, at most last of them
// when given; nothing when there is no history. Never writes but to move a
// damaged history aside (HistoryMovedAside); fails with an Error when the
// history cannot be read.
std::vector<HistoryEntry> readHistory(const std::string& appFolder,
                                      const std::optional<std::string>& target,
                                      std::optional<int> last);

// The records kept for the target model; nothing when there are none. Fails
// as readHistory does.
std::optional<LastSend> lastCompletedSend(const std::string& appFolder, const std::string& target);

// Calls visit with each record kept for the target model, without holding
// them all unpacked at once; false when none are kept. Fails as readHistory does.
bool forEachKeptRecord(const std::string& appFolder, const std::string& target,
                       const std::function<void(const SentRecord&)>& visit);

// How many records the last completed send of all items of the target model
// carried; nothing when there is none. Fails as readHistory does.
std::optional<int64_t> lastFullSendRecords(const std::string& appFolder, const std::string& target);

// A completed send whose files the history keeps: its entry, its files packed
// in the order of the entry's, and the records its scale files hold.
struct KeptSend {
    HistoryEntry entry;
    std::vector<std::string> packed;
    SentRecords records;
};

// The kept send of run number run of the target model; without a run number
// the completed send before the model's last one. Fails with an Error that
// says why when there is no such send or its files are no longer kept.
KeptSend keptSendOf(const std::string& appFolder, const std::string& target,
                    std::optional<int64_t> run);

// What a send would change on the scale against the last completed send of its
// target model, records matched by PLU code. Values have their trailing blanks
// removed and are compared so.
struct FieldChange {
    std::string plu;
    std::string
        field; // "price", "description", "item_code", "sales_mode", "shelf_life", "date_flag"
    std::string oldValue;
    std::string newValue;
};
struct SendPreview {
    std::vector<SentRecord> added;   // in the order the send has them
    std::vector<SentRecord> removed; // in the order the baseline has them
    std::vector<FieldChange> changed;
};
SendPreview compareWithBaseline(const std::vector<SentRecord>& baseline,
                                const std::vector<SentRecord>& records);

// Text with its trailing blanks removed.
std::string withoutTrailingBlanks(std::string_view text);

// Watches one run for its history entry: it stands between the run and the
// window (noting the message of the last box shown) and between the run and
// the link program starter (noting the command line), and its sink collects
// the records that go out.
class RunRecorder : public Frontend, public ProgramStarter {
public:
    // starter: none for the text conversion, which starts no program.
    RunRecorder(Frontend& frontend, ProgramStarter* starter);

    RecordSink sink();
    const SentRecords& records() const { return m_records; }
    const std::string& lastMessage() const { return m_lastMessage; }
    const std::optional<HistoryLinkProgram>& linkProgram() const { return m_linkProgram; }

    void showProgress() override { m_frontend.showProgress(); }
    void setProgress(int percent) override { m_frontend.setProgress(percent); }
    void closeProgress() override { m_frontend.closeProgress(); }
    void repaint() override { m_frontend.repaint(); }
    void clearLogs() override { m_frontend.clearLogs(); }
    void appendLog1(std::string_view line) override { m_frontend.appendLog1(line); }
    void appendLog2(std::string_view line) override { m_frontend.appendLog2(line); }
    bool keepsLogs() const override { return m_frontend.keepsLogs(); }
    void setSendEnabled(bool enabled) override { m_frontend.setSendEnabled(enabled); }
    void setCancelEnabled(bool enabled) override { m_frontend.setCancelEnabled(enabled); }
    void showErrorMessage(std::string_view text) override;
    void showErrorReport(std::string_view text) override;
    void showMessage(std::string_view text) override;
    void showWarning(std::string_view text) override { m_frontend.showWarning(text); }
    void showErrorPlace(std::string_view line) override;

    void start(const std::string& program, const std::vector<std::string>& words) override;
    bool launches() const override { return m_starter && m_starter->launches(); }
    std::optional<LinkOutcome> outcome() const override {
        return m_starter ? m_starter->outcome() : std::nullopt;
    }

private:
    Frontend& m_frontend;
    ProgramStarter* m_starter;
    SentRecords m_records;
    std::string m_lastMessage;
    std::optional<HistoryLinkProgram> m_linkProgram;
};

} // namespace pondus
