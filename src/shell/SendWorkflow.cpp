#include "shell/SendWorkflow.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "base/Text.h"
#include "data/DataModule.h"
#include "data/SourceSystems.h"
#include "exports/SendContext.h"
#include "exports/TargetModels.h"
#include "exports/TextConversion.h"
#include "settings/IniFile.h"
#include "shell/History.h"

#include <exception>
#include <memory>
#include <string_view>

namespace pondus {

namespace {

// The checks before anything changes: the target's model, or nullptr when a
// message box refused the send.
const TargetModel* checkedTargetModel(const SendRequest& request, const Session& session,
                                      Frontend& frontend) {
    // A text that names no model would otherwise run to the end, write
    // nothing and count as a completed send.
    const TargetModel* model = findTargetModel(request.target);
    if (!model) {
        frontend.showErrorMessage("No scale model \"" + request.target + "\"");
        return nullptr;
    }
    const bool tillv10 = sourceSystemOf(request.source) == SourceSystem::Tillv10;
    if (tillv10 && !aliasKnown(session.appFolder, "POSAPP")) {
        frontend.showErrorMessage("No Alias : [POSAPP]");
        return nullptr;
    }
    if (model->tillv10Only && !tillv10) {
        frontend.showErrorMessage(std::string("Model No Supported") + " !");
        return nullptr;
    }
    return model;
}

void storeSendDefaults(const SendRequest& request, IniFile& settings) {
    // Both section names before the first store: a refused one must not leave
    // DEFAULT_TARGET naming a section that can never be read.
    settings.checkStorable(request.source, "SOURCE_FILE", request.sourceFile);
    settings.checkStorable(request.target, "TARGET_FILE", request.targetFile);
    settings.writeString("GENERAL", "DEFAULT_SOURCE", request.source);
    settings.writeString("GENERAL", "DEFAULT_TARGET", request.target);
    settings.writeString(request.source, "SOURCE_FILE", request.sourceFile);
    settings.writeString(request.target, "TARGET_FILE", request.targetFile);
}

// The send data module is the current one while it exists; after its release
// no data module is current.
class SendDataModule {
public:
    SendDataModule(const SendRequest& request, const Session& session, Frontend& frontend)
        : m_module(std::make_unique<TdmScale>(request.source, session.appFolder, frontend)) {
        dmScale = m_module.get();
    }
    ~SendDataModule() {
        m_module.reset();
        dmScale = nullptr;
    }
    SendDataModule(const SendDataModule&) = delete;
    SendDataModule& operator=(const SendDataModule&) = delete;

    TdmScale& module() { return *m_module; }

private:
    std::unique_ptr<TdmScale> m_module;
};

void narrowToPriceLevel(TdmScale& data, const std::string& code) {
    RecordSet& price = data.tblStockPrice();
    price.setFiltered(false);
    price.setFilterText(priceLevelFilter(code));
    price.setFiltered(true);
}

// Everything SEND does after its checks; errors leave here.
void prepareAndExport(const TargetModel& model, const SendRequest& request, Session& session,
                      Frontend& frontend, ProgramStarter& starter, const RecordSink& sink) {
    storeSendDefaults(request, session.settings);
    SendDataModule send(request, session, frontend);
    session.settings.flush();

    SendContext context{
        .appFolder = session.appFolder,
        .settings = session.settings,
        .frontend = frontend,
        .data = send.module(),
        .starter = starter,
        .source = request.source,
        .target = request.target,
        .sourceFile = request.sourceFile,
        .targetFile = request.targetFile,
        .changedSince = request.changedSince,
        .changedSinceText = "'" + formatDayMonthYear(request.changedSinceDate) + "'",
        .defaultPriceLevel = session.settings.readString("GENERAL", "DEFAULT_PRICE", ""),
        .v8PriceLevel = session.settings.readString("GENERAL", "V8_DEFAULT_PRICE", ""),
        .flagCode = session.flagCode,
        .clock = request.clock,
        .recordSink = sink,
    };

    if (sourceSystemOf(request.source) == SourceSystem::Tillv10)
        narrowToPriceLevel(send.module(), context.defaultPriceLevel);
    model.routine(context);
    frontend.setSendEnabled(true);
}

const char* outcomeOf(SendResult result) {
    switch (result) {
    case SendResult::Completed:
        return "completed";
    case SendResult::Refused:
        return "refused";
    default:
        return "error";
    }
}

// The files a completed run wrote: the target file field's, then the model's PLU list file.
std::vector<std::string> filesWritten(const SendRequest& request, const IniFile& settings) {
    std::vector<std::string> names{request.targetFile};
    const TargetModel* model = findTargetModel(request.target);
    if (model && !model->link.listFile.empty())
        names.push_back(settings.readString(request.target, "TARGET_FILE_2", model->link.listFile));
    return names;
}

// The history entry of a finished run; a history that cannot be written is a
// warning, never a failure of the run.
void writeEntry(const std::string& appFolder, HistoryEntry& entry, const RunRecorder& recorder,
                const std::vector<std::string>& files, const SentRecords* records,
                Frontend& frontend) {
    entry.finished = isoDateTime(currentDateTime());
    entry.message = recorder.lastMessage();
    entry.linkProgram = recorder.linkProgram();
    for (const std::string& name : files)
        if (std::optional<FileSummary> summary = summariseFile(name))
            entry.files.push_back(summary->file);
    if (std::optional<std::string> warning = writeHistoryEntry(appFolder, entry, records))
        frontend.showWarning(*warning);
}

void recordSend(const SendRequest& request, const Session& session, RunRecorder& recorder,
                const std::string& started, SendResult result) {
    HistoryEntry entry;
    entry.started = started;
    entry.source = request.source;
    entry.target = request.target;
    entry.outcome = outcomeOf(result);
    entry.records = int64_t(recorder.records().size());
    if (request.changedSince && result != SendResult::Refused)
        entry.changedSince = isoDate(request.changedSinceDate);
    std::vector<std::string> files;
    if (result == SendResult::Completed)
        files = filesWritten(request, session.settings);
    writeEntry(session.appFolder, entry, recorder, files, &recorder.records(), recorder);
}

} // namespace

std::vector<std::string_view> targetModelNames() {
    std::vector<std::string_view> names;
    for (const TargetModel& model : targetModels())
        names.push_back(model.name);
    return names;
}

SendResult runSend(const SendRequest& request, Session& session, Frontend& frontend,
                   ProgramStarter& starter) {
    if (trimBlanks(request.targetLabel).empty())
        return SendResult::NothingToDo;
    std::string started = isoDateTime(currentDateTime());
    RunRecorder recorder(frontend, &starter);
    SendResult result =
        runSendWithoutHistory(request, session, recorder, recorder, recorder.sink());
    recordSend(request, session, recorder, started, result);
    return result;
}

SendResult runSendWithoutHistory(const SendRequest& request, Session& session, Frontend& frontend,
                                 ProgramStarter& starter, const RecordSink& sink) {
    if (trimBlanks(request.targetLabel).empty())
        return SendResult::NothingToDo;
    const TargetModel* model = checkedTargetModel(request, session, frontend);
    if (!model)
        return SendResult::Refused;

    frontend.setSendEnabled(false);
    try {
        prepareAndExport(*model, request, session, frontend, starter, sink);
        return SendResult::Completed;
    } catch (const std::exception& error) {
        // The send data module is released by now; SEND becomes usable again.
        frontend.setSendEnabled(true);
        reportError(frontend, error.what());
        return SendResult::Failed;
    }
}

} // namespace pondus

namespace pondus {

bool runConversion(const ConvertRequest& request, Session& session, Frontend& frontend) {
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = request.source;
    entry.target = request.target;
    RunRecorder recorder(frontend, nullptr);
    bool completed = runTextConversion(request, session.settings, recorder);
    entry.outcome = completed ? "completed" : "error";
    std::optional<FileSummary> written;
    if (completed && (written = summariseFile(request.targetFile))) {
        entry.files.push_back(written->file);
        entry.records = written->lines;
    }
    writeEntry(session.appFolder, entry, recorder, {}, nullptr, frontend);
    return completed;
}

} // namespace pondus
