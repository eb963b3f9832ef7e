/*
 * Turns the frontend's calls into terminal output. Messages go to the output or error stream after
 * any progress bar is erased. The bar is redrawn in place on the error stream, only when that
 * stream is a terminal and the percent has changed. Log lines are spooled to two temporary files,
 * kept only for --log and copied out by printLogs.
 */
#include "cli/TerminalFrontend.h"

#include "base/Error.h"
#include "platform/Paths.h"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>

namespace pondus::cli {

namespace {

// Cells in the bar: at 37 percent, 37 * 40 / 100 = 14 cells are filled and 26 are left blank.
constexpr int BarWidth = 40;

namespace fs = std::filesystem;

} // namespace

// One log pane's lines, in a file of its own that is removed with it.
class TerminalFrontend::Spool {
public:
    Spool() {
        std::random_device random;
        // Up to ten random names are tried, and a name is skipped when a file by it already
        // exists; when none opens, construction throws.
        for (int attempt = 0; attempt < 10 && !m_file; ++attempt) {
            m_path = fs::temp_directory_path() /
                     ("pondus-log-" + std::to_string(random()) + std::to_string(random()));
            if (!fs::exists(m_path))
                m_file = openPath(m_path, "w+b");
        }
        if (!m_file)
            throw Error("Cannot create a file in the temporary folder for the log panes");
    }
    ~Spool() {
        std::fclose(m_file);
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove(m_path, ignored);
    }
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;

    void append(std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), m_file);
        std::fputc('\n', m_file);
    }
    void clear() {
        // Reopening with w+b truncates the file, so the pane starts empty.
        std::fflush(m_file);
        std::fclose(m_file);
        m_file = openPath(m_path, "w+b");
        if (!m_file)
            throw Error("Cannot write the log panes to " + nameText(m_path));
    }
    void copyTo(std::ostream& out) {
        // The flush also pushes buffered lines out before reading, and write errors left by append
        // surface here through the stream's error flag.
        if (std::fflush(m_file) != 0 || std::ferror(m_file))
            throw Error("Cannot write the log panes to " + nameText(m_path));
        // The rewind before reading and the seek to the end after it let the stream switch between
        // writing and reading, so later lines are appended after the copied ones.
        std::rewind(m_file);
        char buffer[65536];
        size_t read;
        while ((read = std::fread(buffer, 1, sizeof buffer, m_file)) > 0)
            out.write(buffer, std::streamsize(read));
        std::fseek(m_file, 0, SEEK_END);
    }

private:
    fs::path m_path;
    std::FILE* m_file = nullptr;
};

TerminalFrontend::TerminalFrontend(std::ostream& out, std::ostream& err, bool errIsTerminal,
                                   bool keepsLogs)
    : m_out(out), m_err(err), m_errIsTerminal(errIsTerminal) {
    // Both spools exist or neither does, so the members that test only m_memo1 may use m_memo2
    // too.
    if (keepsLogs) {
        m_memo1 = std::make_unique<Spool>();
        m_memo2 = std::make_unique<Spool>();
    }
}

TerminalFrontend::~TerminalFrontend() = default;

void TerminalFrontend::showProgress() {
    // Setting -1 keeps setProgress(0) from being skipped as unchanged, so an empty bar is drawn.
    m_percent = -1;
    setProgress(0);
}

void TerminalFrontend::setProgress(int percent) {
    if (!m_errIsTerminal || percent == m_percent)
        return;
    m_percent = percent;
    int filled = percent * BarWidth / 100;
    m_err << "\rProgressing [" << std::string(size_t(filled), '#')
          << std::string(size_t(BarWidth - filled), ' ') << "] " << percent << "%" << std::flush;
    m_barShown = true;
}

void TerminalFrontend::closeProgress() {
    clearBar();
}

void TerminalFrontend::clearBar() {
    if (!m_barShown)
        return;
    m_err << "\r\x1b[K" << std::flush;
    m_barShown = false;
    m_percent = -1;
}

void TerminalFrontend::clearLogs() {
    if (m_memo1) {
        m_memo1->clear();
        m_memo2->clear();
    }
}

void TerminalFrontend::appendLog1(std::string_view line) {
    if (m_memo1)
        m_memo1->append(line);
}

void TerminalFrontend::appendLog2(std::string_view line) {
    if (m_memo2)
        m_memo2->append(line);
}

void TerminalFrontend::showErrorMessage(std::string_view text) {
    clearBar();
    m_err << text << "\n" << std::flush;
}

void TerminalFrontend::showErrorReport(std::string_view text) {
    clearBar();
    m_err << text << "\n" << std::flush;
}

void TerminalFrontend::showWarning(std::string_view text) {
    clearBar();
    m_err << text << "\n" << std::flush;
}

void TerminalFrontend::showMessage(std::string_view text) {
    clearBar();
    m_out << text << "\n" << std::flush;
}

void TerminalFrontend::printLogs(std::ostream& out) const {
    if (!m_memo1)
        return;
    m_memo1->copyTo(out);
    m_memo2->copyTo(out);
}

} // namespace pondus::cli
