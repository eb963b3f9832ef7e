/*
 * Switches the completed output files of one run into place as a unit, guarded by a text record.
 * switchIn writes the record, listing each temporary, target, size, hash and line count, and only
 * then switches the files in one by one. finish removes the record. A run killed midway leaves the
 * record behind. finishInterruptedSwitch then reads it back, puts each complete temporary in
 * place, and reports what is in place. removeSwitchRecord deletes the record once that result has
 * been recorded.
 */
#include "exports/FileSwitch.h"

#include "base/Error.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/ReplacementFile.h"

#include <fstream>

namespace pondus {

namespace fs = std::filesystem;

namespace {

// The record is lines of TAB-separated fields, its last line "end":
//
//   pondus switch 1
//   run|target model|source|started[|run restored from]
//   records|changed since|deflated records            (when the run gives them)
//   file|name|temporary|target|bytes|sha256|lines     (one line a file)
//   end
//
// Fields have %, TAB, CR and LF written as %25, %09, %0D and %0A.
constexpr const char* FirstLine = "pondus switch 1";
constexpr const char* LastLine = "end";

// A literal percent becomes %25, so unescaping cannot mistake it for an escape. For example, "a%b"
// is written as "a%25b".
std::string escaped(std::string_view field) {
    std::string text;
    for (char c : field) {
        if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
            static constexpr char digits[] = "0123456789ABCDEF";
            text += '%';
            text += digits[(unsigned char)c >> 4];
            text += digits[(unsigned char)c & 15];
        } else {
            text += c;
        }
    }
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only uppercase hex digits are decoded, matching what escaped writes. A % without two hex digits
// after it is kept as it stands.
std::string unescaped(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        int high = i + 2 < field.size() ? hexValue(field[i + 1]) : -1;
        int low = i + 2 < field.size() ? hexValue(field[i + 2]) : -1;
        if (field[i] == '%' && high >= 0 && low >= 0) {
            text += char(high * 16 + low);
            i += 2;
        } else {
            text += field[i];
        }
    }
    return text;
}

// Paths are stored as UTF-8 bytes and rebuilt from them, so non-ASCII names survive the round
// trip.
std::string pathText(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path pathOfText(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string line(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& field : fields)
        text += (text.empty() ? "" : "\t") + escaped(field);
    return text + "\n";
}

// Every TAB splits. Text without a TAB gives one field, and empty text gives one empty field. When
// no TAB is found, substr clips the length to the rest of the text.
std::vector<std::string> fieldsOf(std::string_view text) {
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        size_t end = text.find('\t', start);
        fields.push_back(unescaped(text.substr(start, end - start)));
        if (end == std::string_view::npos)
            return fields;
        start = end + 1;
    }
}

struct RecordedFile {
    SwitchedFile file;
    fs::path temporary;
    fs::path target;
};

struct Record {
    SwitchOwner owner;
    std::optional<HeldRecords> records;
    std::vector<RecordedFile> files;
};

std::string recordText(const SwitchOwner& owner, const std::optional<HeldRecords>& records,
                       const std::vector<OutputFile*>& files,
                       const std::vector<SwitchedFile>& summaries) {
    std::string text = std::string(FirstLine) + "\n";
    std::vector<std::string> run{"run", owner.target, owner.source, owner.started};
    if (owner.restoredFrom)
        run.push_back(std::to_string(*owner.restoredFrom));
    text += line(run);
    if (records)
        text += line({"records", records->changedSince, records->deflated});
    // summaries runs parallel to files; entry i describes file i.
    for (size_t i = 0; i < files.size(); ++i) {
        const SwitchedFile& summary = summaries[i];
        text += line({"file", summary.name, pathText(files[i]->temporary()),
                      pathText(files[i]->target()), std::to_string(summary.bytes), summary.sha256,
                      std::to_string(summary.lines)});
    }
    return text + LastLine + "\n";
}

// A record is written whole or not at all; one that cannot be read was not
// written by a switch, and names nothing that could be finished.
Error unreadableRecord(const fs::path& record) {
    std::error_code ignored;
    fs::remove(record, ignored);
    return Error("The switch record \"" + nameText(record) + "\" cannot be read; it was removed");
}

uint64_t numberOf(const std::string& text, const fs::path& record) {
    // An empty text or any non-digit makes the whole record unreadable.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        throw unreadableRecord(record);
    return std::stoull(text);
}

// The record's lines, the file closed again (Windows removes no open file);
// nothing when it cannot be read to its end.
std::vector<std::string> linesOfRecord(const fs::path& path) {
    // Binary mode keeps each line's bytes exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string text; std::getline(in, text);)
        lines.push_back(text);
    // A missing file or a read error stops before end-of-file. The lines are then dropped, so
    // readRecord rejects the record.
    if (!in.eof())
        lines.clear();
    return lines;
}

Record readRecord(const fs::path& path) {
    std::vector<std::string> lines = linesOfRecord(path);
    // The smallest valid record is the first line, the run line and "end".
    if (lines.size() < 3 || lines.front() != FirstLine || lines.back() != LastLine)
        throw unreadableRecord(path);
    std::vector<std::string> run = fieldsOf(lines[1]);
    if (run.size() < 4 || run.size() > 5 || run[0] != "run")
        throw unreadableRecord(path);
    Record record{{run[1], run[2], run[3], std::nullopt}, {}, {}};
    if (run.size() == 5)
        record.owner.restoredFrom = int64_t(numberOf(run[4], path));
    size_t first = 2;
    // lines[2] always exists here. When it is not a records line, it is treated as the first file
    // line.
    if (std::vector<std::string> held = fieldsOf(lines[first]); held[0] == "records") {
        if (held.size() != 3)
            throw unreadableRecord(path);
        record.records = HeldRecords{held[1], held[2]};
        ++first;
    }
    // Every line between the header lines and the final "end" must be a file line with exactly
    // seven fields.
    for (size_t i = first; i + 1 < lines.size(); ++i) {
        std::vector<std::string> file = fieldsOf(lines[i]);
        if (file.size() != 7 || file[0] != "file")
            throw unreadableRecord(path);
        record.files.push_back(
            {{file[1], numberOf(file[4], path), file[5], numberOf(file[6], path)},
             pathOfText(file[2]),
             pathOfText(file[3])});
    }
    return record;
}

void removeDurably(const fs::path& record) {
    std::error_code error;
    // The folder is synced only when something was removed, so that the removal itself is on disk.
    if (fs::remove(record, error))
        syncFolder(record.parent_path());
}

// A temporary file whose size is not the recorded one was not completed by
// this switch: it is left for the leftover removal.
bool isComplete(const RecordedFile& recorded) {
    std::error_code error;
    uint64_t size = fs::file_size(recorded.temporary, error);
    // A missing temporary or one whose size differs from the recorded bytes counts as incomplete.
    return !error && size == recorded.file.bytes;
}

} // namespace

FileSwitch::~FileSwitch() {
    finish();
}

void FileSwitch::switchIn(const std::vector<OutputFile*>& files) {
    // With no files, no record is written and finish has nothing to remove.
    if (files.empty())
        return;
    std::vector<SwitchedFile> summaries;
    for (const OutputFile* file : files)
        summaries.push_back(file->summary());
    m_record = switchRecordOf(summaries.front().name);
    ReplacementFile::removeLeftovers(m_record);
    std::optional<HeldRecords> records;
    if (m_heldRecords)
        records = m_heldRecords();
    // The record is on disk before any file is switched in. A failure to write it throws with
    // nothing switched.
    if (!replaceFileContent(m_record, recordText(m_owner, records, files, summaries)))
        throw Error("Cannot create file \"" + nameText(m_record) + "\"");
    for (size_t i = 0; i < files.size(); ++i) {
        files[i]->switchIn();
        // A file is listed only after its own switch succeeds, so files() shows just those in
        // place when a later one throws.
        m_files.push_back(summaries[i]);
    }
}

void FileSwitch::finish() {
    // An empty path means nothing was switched, the record was already removed, or it was left for
    // the next run.
    if (m_record.empty())
        return;
    removeDurably(m_record);
    m_record.clear();
}

fs::path switchRecordOf(const std::string& firstTarget) {
    return resolveName(firstTarget) += ".pondus-switch";
}

std::optional<FinishedSwitch> finishInterruptedSwitch(const std::string& firstTarget) {
    fs::path path = switchRecordOf(firstTarget);
    std::error_code error;
    // An error while checking existence is treated as no record.
    if (!fs::exists(path, error))
        return std::nullopt;
    Record record = readRecord(path);
    FinishedSwitch finished{record.owner, {}, record.records};
    for (const RecordedFile& recorded : record.files) {
        // A temporary that is gone is taken as already in place and still listed. A present but
        // incomplete one is skipped and not listed.
        if (fs::exists(recorded.temporary, error)) {
            if (!isComplete(recorded))
                continue;
            if (std::error_code failure = putInPlace(recorded.temporary, recorded.target))
                throw Error("Cannot write to file \"" + recorded.file.name + "\". " +
                            failure.message());
        }
        finished.files.push_back(recorded.file);
    }
    // The record is not removed here; the caller removes it with removeSwitchRecord after
    // recording the result.
    return finished;
}

void removeSwitchRecord(const std::string& firstTarget) {
    removeDurably(switchRecordOf(firstTarget));
}

} // namespace pondus
