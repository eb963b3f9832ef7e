#pragma once

#include "base/Frontend.h"
#include "exports/SendContext.h"
#include "platform/DetachedStarter.h"
#include "shell/history/Entry.h"
#include "shell/history/SentRecords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pondus {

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
    void runRecorded(int64_t run, int64_t records) override {
        if (m_starter)
            m_starter->runRecorded(run, records);
    }

private:
    Frontend& m_frontend;
    ProgramStarter* m_starter;
    SentRecords m_records;
    std::string m_lastMessage;
    std::optional<HistoryLinkProgram> m_linkProgram;
};

} // namespace pondus
