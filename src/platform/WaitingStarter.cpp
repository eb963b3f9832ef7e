/*
 * Records a log file's tail before a link program runs and reads back the lines the program added.
 * LogSnapshot keeps the file's size, a SHA-256 digest of its last LinkLogByteLimit bytes and where
 * its last line starts. gainedLines reads that same range again: if the digest still matches,
 * lines are taken from the old last line on; otherwise every line in the last LinkLogByteLimit
 * bytes is taken. WaitingStarter::start takes the snapshot before starting the program and reads
 * the gained lines after the wait.
 */
#include "platform/WaitingStarter.h"

#include "base/Error.h"
#include "base/Sha256.h"
#include "base/Text.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <utility>

namespace pondus {

namespace {

// A log line as a LinkOutcome keeps it: its first LinkLogLineBytes bytes,
// marked when that, or the start of what was read, cut it; control bytes
// (NUL included) escaped.
std::string keptLine(std::string_view line, bool cut) {
    // A line longer than the limit is marked as cut too, not only one the read split.
    cut = cut || line.size() > LinkLogLineBytes;
    std::string kept = escapeControlBytes(line.substr(0, LinkLogLineBytes));
    return cut ? kept + " [cut at " + std::to_string(LinkLogLineBytes) + " bytes]" : kept;
}

// The last `limit` lines of text, each as keptLine keeps it; the first is cut
// when text starts inside a line.
std::vector<std::string> keptLines(std::string_view text, bool startsInsideLine, size_t limit) {
    std::vector<std::string> lines = splitTextLines(text);
    // Only the last limit lines are kept: with 10 lines and a limit of 3, first is 7.
    size_t first = lines.size() > limit ? lines.size() - limit : 0;
    std::vector<std::string> kept;
    for (size_t i = first; i < lines.size(); ++i)
        kept.push_back(keptLine(lines[i], i == 0 && startsInsideLine));
    return kept;
}

} // namespace

LogSnapshot::LogSnapshot(const std::string& name) {
    if (name.empty())
        return;
    m_path = resolveName(name);
    // A read of zero bytes gives only the file's size.
    std::optional<FilePart> size = readRegularFile(m_path, 0, 0);
    if (!size)
        return;
    m_tailStart = size->fileSize - std::min<unsigned long long>(size->fileSize, LinkLogByteLimit);
    std::optional<FilePart> tail = readRegularFile(m_path, m_tailStart, LinkLogByteLimit);
    if (!tail)
        return;
    m_existed = true;
    // The size counts only the bytes the digest covers, so growth between the two reads is later
    // seen as gained.
    m_size = m_tailStart + tail->bytes.size();
    m_tailDigest = sha256Hex(tail->bytes);
    size_t lastBreak = tail->bytes.find_last_of('\n');
    // With no line break in the tail, the whole tail is the last line.
    m_lastLineStart = m_tailStart + (lastBreak == std::string::npos ? 0 : lastBreak + 1);
}

std::vector<std::string> LogSnapshot::gainedLines(size_t limit) const {
    if (m_path.empty())
        return {};
    std::optional<FilePart> tail =
        readRegularFile(m_path, m_tailStart, size_t(m_size - m_tailStart));
    if (!tail)
        return {};
    // Kept only when the old tail bytes are still there unchanged and the file has not shrunk.
    bool kept = m_existed && tail->fileSize >= m_size && sha256Hex(tail->bytes) == m_tailDigest;
    if (kept && tail->fileSize == m_size)
        return {};
    // Starting at the old last line returns a line the file then held unfinished in full.
    unsigned long long from = kept ? m_lastLineStart : 0;
    unsigned long long end = tail->fileSize;
    unsigned long long start =
        std::max(from, end - std::min<unsigned long long>(end, LinkLogByteLimit));
    std::optional<FilePart> gained = readRegularFile(m_path, start, LinkLogByteLimit);
    if (!gained)
        return {};
    // start beyond from means the byte limit split off earlier text, so the first line is marked
    // as cut.
    return keptLines(gained->bytes, start > from, limit);
}

WaitingStarter::WaitingStarter(double waitSeconds, std::string logFile, LinkStartedHook started)
    : m_waitSeconds(waitSeconds), m_logFile(std::move(logFile)), m_started(std::move(started)) {}

void WaitingStarter::start(const std::string& program, const std::vector<std::string>& words) {
    // Reset first, so a start that throws leaves no outcome from an earlier one.
    m_outcome.reset();
    // Taken before the program starts, so everything it writes counts as gained.
    LogSnapshot log(m_logFile);
    WaitedProgram run = startProgramAndWait(nameText(resolveName(program)), words, m_waitSeconds,
                                            [&](long long processId) {
                                                if (m_started)
                                                    m_started(program, processId);
                                            });
    if (run.error)
        throw Error("Cannot start program " + program + ": " + run.error.message());
    m_outcome = LinkOutcome{.exitCode = run.exitCode,
                            .seconds = run.seconds,
                            .stillRunning = run.stillRunning,
                            .processId = run.processId,
                            .logLines = log.gainedLines(LinkLogLineLimit)};
}

} // namespace pondus
