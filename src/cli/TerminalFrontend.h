#pragma once

#include "base/Frontend.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace pondus::cli {

// The window's services on a terminal: boxes become lines ("Data Export
// Completed" on standard output, error boxes on standard error), the log panes
// are kept only for --log, and the gauge is a bar on standard error when that
// is a terminal.
//
// With --log, the panes are printed after the action, Memo1's lines, then
// Memo2's, below what the action itself printed. The lines go to a spool file
// in the system's temporary folder as they come, so that a send of many
// records keeps no more of them in memory than a file buffer.
class TerminalFrontend : public Frontend {
public:
    TerminalFrontend(std::ostream& out, std::ostream& err, bool errIsTerminal, bool keepsLogs);
    ~TerminalFrontend() override;

    void showProgress() override;
    void setProgress(int percent) override;
    void closeProgress() override;
    void repaint() override {}

    void clearLogs() override;
    void appendLog1(std::string_view line) override;
    void appendLog2(std::string_view line) override;
    bool keepsLogs() const override { return m_memo1 != nullptr; }

    void setSendEnabled(bool) override {}
    void setCancelEnabled(bool) override {}

    void showErrorMessage(std::string_view text) override;
    void showErrorReport(std::string_view text) override;
    void showMessage(std::string_view text) override;
    void showWarning(std::string_view text) override;
    void showErrorPlace(std::string_view line) override { showWarning(line); }

    // Memo1's lines, then Memo2's, each ended by a newline.
    void printLogs(std::ostream& out) const;

private:
    void clearBar();

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_errIsTerminal;
    bool m_barShown = false;
    int m_percent = -1;
    class Spool;
    std::unique_ptr<Spool> m_memo1;
    std::unique_ptr<Spool> m_memo2;
};

} // namespace pondus::cli
