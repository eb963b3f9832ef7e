/*
 * Forwards every Frontend and ProgramStarter call to the window and the starter it wraps, noting
 * what the run's history entry needs along the way. Message boxes set the last message, and error
 * places add lines to it. The sink collects each record sent. start notes the link program's
 * command line, then reads back from the starter whether it launched and how it came out.
 */
#include "shell/history/RunRecorder.h"

#include "base/Error.h"
#include "data/PluRecord.h"

namespace pondus {

RunRecorder::RunRecorder(Frontend& frontend, ProgramStarter* starter)
    : m_frontend(frontend), m_starter(starter) {}

RecordSink RunRecorder::sink() {
    // The lambda captures this, so the sink must not be called after the recorder is gone.
    return [this](const PluRecord& record, const ScaleParts& parts) {
        m_records.add(record.pluCode, record.itemCode, record.description, record.priceText,
                      parts.salesMode, parts.shelfLife, parts.dateFlag);
    };
}

void RunRecorder::showErrorMessage(std::string_view text) {
    // Each new box replaces the message, and showErrorPlace then appends its lines after LF.
    m_lastMessage = text;
    m_frontend.showErrorMessage(text);
}

void RunRecorder::showErrorReport(std::string_view text) {
    m_lastMessage = text;
    m_frontend.showErrorReport(text);
}

void RunRecorder::showErrorPlace(std::string_view line) {
    m_lastMessage += "\n";
    m_lastMessage += line;
    m_frontend.showErrorPlace(line);
}

void RunRecorder::showMessage(std::string_view text) {
    m_lastMessage = text;
    m_frontend.showMessage(text);
}

void RunRecorder::start(const std::string& program, const std::vector<std::string>& words) {
    std::string parameters;
    // Words are joined by single spaces, so {"a", "b"} becomes "a b".
    for (const std::string& word : words)
        parameters += (parameters.empty() ? "" : " ") + word;
    // The link program is noted before the starter check, so it is still set when the text
    // conversion throws.
    m_linkProgram.emplace();
    m_linkProgram->program = program;
    m_linkProgram->parameters = parameters;
    if (!m_starter)
        throw Error("The text conversion starts no program");
    m_starter->start(program, words);
    // These are read back after start, from the starter's own state.
    m_linkProgram->started = m_starter->launches();
    m_linkProgram->outcome = m_starter->outcome();
}

} // namespace pondus
