#include "platform/WaitingStarter.h"

#include "base/Error.h"
#include "base/Sha256.h"
#include "base/Text.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace pondus {

namespace {

// The file's bytes; nothing when it cannot be opened.
std::optional<std::string> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> lastLines(std::string_view text, size_t limit) {
    std::vector<std::string> lines = splitTextLines(text);
    if (lines.size() > limit)
        lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(limit));
    return lines;
}

} // namespace

LogSnapshot::LogSnapshot(const std::string& name) {
    if (name.empty())
        return;
    m_path = resolveName(name);
    std::optional<std::string> bytes = fileBytes(m_path);
    if (!bytes)
        return;
    m_existed = true;
    m_size = bytes->size();
    size_t lastBreak = bytes->find_last_of('\n');
    m_lastLineStart = lastBreak == std::string::npos ? 0 : lastBreak + 1;
    m_digest = sha256Hex(*bytes);
}

std::vector<std::string> LogSnapshot::gainedLines(size_t limit) const {
    if (m_path.empty())
        return {};
    std::optional<std::string> bytes = fileBytes(m_path);
    if (!bytes)
        return {};
    std::string_view text = *bytes;
    bool kept = m_existed && text.size() >= m_size && sha256Hex(text.substr(0, m_size)) == m_digest;
    if (!kept)
        return lastLines(text, limit);
    if (text.size() == m_size)
        return {};
    return lastLines(text.substr(m_lastLineStart), limit);
}

WaitingStarter::WaitingStarter(double waitSeconds, std::string logFile,
                               std::function<void()> onStarted)
    : m_waitSeconds(waitSeconds), m_logFile(std::move(logFile)), m_onStarted(std::move(onStarted)) {
}

void WaitingStarter::start(const std::string& program, const std::vector<std::string>& words) {
    m_outcome.reset();
    LogSnapshot log(m_logFile);
    WaitedProgram run =
        startProgramAndWait(nameText(resolveName(program)), words, m_waitSeconds, m_onStarted);
    if (run.error)
        throw Error("Cannot start program " + program + ": " + run.error.message());
    m_outcome =
        LinkOutcome{run.exitCode, run.seconds, run.stillRunning, log.gainedLines(LinkLogLineLimit)};
}

} // namespace pondus
