#include "shell/SendWorkflow.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "base/Text.h"
#include "data/DataModule.h"
#include "data/SourceSystems.h"
#include "exports/FileSwitch.h"
#include "exports/SendContext.h"
#include "exports/TargetModels.h"
#include "exports/TextConversion.h"
#include "settings/IniFile.h"
#include "shell/FilePacker.h"
#include "shell/History.h"
#include "shell/Leftovers.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

namespace pondus {

namespace {

// The checks before anything changes, on the row of the target text (nullptr
// when it names no model); false when a message box refused the send.
bool sendAllowed(const TargetModel* model, const SendRequest& request, const Session& session,
                 Frontend& frontend) {
    // A text that names no model would otherwise run to the end, write
    // nothing and count as a completed send.
    if (!model) {
        frontend.showErrorMessage(unknownModelMessage(request.target));
        return false;
    }
    const bool tillv10 = sourceSystemOf(request.source) == SourceSystem::Tillv10;
    if (tillv10 && !aliasKnown(session.appFolder, "POSAPP")) {
        frontend.showErrorMessage("No Alias : [POSAPP]");
        return false;
    }
    if (!model->takes(request.source)) {
        frontend.showErrorMessage(std::string("Model No Supported") + " !");
        return false;
    }
    return true;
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

// Everything SEND does after its checks; errors leave here. False when the
// store database did not open: the data module has reported why, and a
// routine over its closed sets would only add a follow-on error.
bool prepareAndExport(const TargetModel& model, const SendRequest& request, Session& session,
                      Frontend& frontend, ProgramStarter& starter, const RecordSink& sink,
                      FileSwitch& fileSwitch, FileCopies* fileCopies) {
    storeSendDefaults(request, session.settings);
    SendDataModule send(request, session, frontend);
    session.settings.flush();
    if (send.module().openFailure())
        return false;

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
        .fileSwitch = &fileSwitch,
        .fileCopies = fileCopies,
    };

    if (sourceSystemOf(request.source) == SourceSystem::Tillv10)
        narrowToPriceLevel(send.module(), context.defaultPriceLevel);
    model.routine(context);
    frontend.setSendEnabled(true);
    return true;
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

// The files of a completed send as the packer packed them, in the order
// switched in; none when one of them was not packed.
KeptFiles keptFilesOf(const std::vector<SwitchedFile>& switched, FilePacker* packer,
                      int keepSends) {
    KeptFiles kept{{}, keepSends};
    if (!packer)
        return kept;
    for (const SwitchedFile& file : switched) {
        std::optional<std::string> packed = packer->packedOf(file.name);
        if (!packed)
            return {{}, keepSends};
        kept.packed.push_back(std::move(*packed));
    }
    return kept;
}

// The files a run switched in are recorded whatever became of the run after.
void recordSend(const SendRequest& request, const Session& session, RunRecorder& recorder,
                const std::string& started, SendResult result,
                const std::vector<SwitchedFile>& switched, FilePacker* packer, int keepSends) {
    HistoryEntry entry;
    entry.started = started;
    entry.source = request.source;
    entry.target = request.target;
    entry.outcome = outcomeOf(result);
    entry.message = recorder.lastMessage();
    entry.linkProgram = recorder.linkProgram();
    entry.records = int64_t(recorder.records().size());
    if (request.changedSince && result != SendResult::Refused)
        entry.changedSince = isoDate(request.changedSinceDate);
    entry.files = historyFiles(switched);
    if (result != SendResult::Completed) {
        writeEntry(session.appFolder, entry, &recorder.records(), recorder);
    } else {
        KeptFiles kept = keptFilesOf(switched, packer, keepSends);
        writeEntry(session.appFolder, entry, &recorder.records(), recorder, &kept);
    }
    if (entry.run != 0)
        recorder.runRecorded(entry.run, entry.records);
}

// How many completed sends of a model keep their files: [GENERAL]
// HISTORY_KEEP_SENDS; the default, with a warning, when it is not a number.
int keptSendCount(const IniFile& settings, Frontend& frontend) {
    try {
        return std::max(0, settings.readWholeNumberText("GENERAL", "HISTORY_KEEP_SENDS", "5"));
    } catch (const Error& error) {
        frontend.showWarning(std::string("[GENERAL] HISTORY_KEEP_SENDS: ") + error.what() +
                             "; the files of the last 5 sends are kept");
        return 5;
    }
}

std::string joinedNames(const std::vector<SwitchedFile>& files) {
    std::string names;
    for (const SwitchedFile& file : files)
        names += (names.empty() ? "" : ", ") + file.name;
    return names;
}

void recordFinishedSwitch(const std::string& appFolder, const FinishedSwitch& finished,
                          Frontend& frontend) {
    std::string message =
        "The send to " + finished.owner.target +
        (finished.owner.started.empty() ? "" : " started " + finished.owner.started) +
        " was interrupted before its files were all in place and recorded;"
        " in place now: " +
        joinedNames(finished.files);
    frontend.showWarning(message);
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = finished.owner.source;
    entry.target = finished.owner.target;
    entry.outcome = "recovered";
    entry.message = message;
    entry.files = historyFiles(finished.files);
    writeEntry(appFolder, entry, nullptr, frontend);
}

} // namespace

void writeEntry(const std::string& appFolder, HistoryEntry& entry, const SentRecords* records,
                Frontend& frontend, const KeptFiles* kept) {
    entry.finished = isoDateTime(currentDateTime());
    if (std::optional<std::string> warning =
            writeHistoryEntry(appFolder, entry, records, kept, &entry.run))
        frontend.showWarning(*warning);
}

std::vector<HistoryFile> historyFiles(const std::vector<SwitchedFile>& files) {
    std::vector<HistoryFile> entries;
    for (const SwitchedFile& file : files)
        entries.push_back({file.name, file.bytes, file.sha256});
    return entries;
}

void finishInterruptedRuns(Session& session, Frontend& frontend) {
    for (const TargetModel& model : targetModels()) {
        std::string firstTarget = session.settings.readString(model.name, "TARGET_FILE", "");
        if (firstTarget.empty())
            continue;
        try {
            if (std::optional<FinishedSwitch> finished = finishInterruptedSwitch(firstTarget)) {
                recordFinishedSwitch(session.appFolder, *finished, frontend);
                removeSwitchRecord(firstTarget);
            }
        } catch (const std::exception& error) {
            frontend.showWarning(error.what());
        }
    }
    removeDryRunLeftovers();
}

namespace {

SendResult checkAndExport(const TargetModel* model, const SendRequest& request, Session& session,
                          Frontend& frontend, ProgramStarter& starter, const RecordSink& sink,
                          FileSwitch& fileSwitch, FileCopies* fileCopies = nullptr) {
    if (!sendAllowed(model, request, session, frontend))
        return SendResult::Refused;

    frontend.setSendEnabled(false);
    bool exported = false;
    try {
        exported = prepareAndExport(*model, request, session, frontend, starter, sink, fileSwitch,
                                    fileCopies);
    } catch (const std::exception& error) {
        // The send data module is released by now; SEND becomes usable again.
        frontend.setSendEnabled(true);
        reportError(frontend, error);
        return SendResult::Failed;
    }
    if (!exported)
        frontend.setSendEnabled(true);
    return exported ? SendResult::Completed : SendResult::Failed;
}

} // namespace

std::string unknownModelMessage(const std::string& target) {
    return "No scale model \"" + target + "\"";
}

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
    finishInterruptedRuns(session, frontend);
    std::string started = isoDateTime(currentDateTime());
    RunRecorder recorder(frontend, &starter);
    int keepSends = keptSendCount(session.settings, recorder);
    std::optional<FilePacker> packer;
    if (keepSends > 0)
        packer.emplace();
    FilePacker* packing = packer ? &*packer : nullptr;
    FileSwitch fileSwitch({request.target, request.source, started});
    SendResult result = checkAndExport(findTargetModel(request.target), request, session, recorder,
                                       recorder, recorder.sink(), fileSwitch, packing);
    recordSend(request, session, recorder, started, result, fileSwitch.files(), packing, keepSends);
    fileSwitch.finish();
    return result;
}

void refuseSend(const SendRequest& request, Session& session, Frontend& frontend,
                const std::string& message) {
    frontend.showErrorMessage(message);
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = request.source;
    entry.target = request.target;
    entry.outcome = "refused";
    entry.message = message;
    writeEntry(session.appFolder, entry, nullptr, frontend);
}

SendResult runSendWithoutHistory(const SendRequest& request, Session& session, Frontend& frontend,
                                 ProgramStarter& starter, const RecordSink& sink) {
    if (trimBlanks(request.targetLabel).empty())
        return SendResult::NothingToDo;
    FileSwitch fileSwitch({request.target, request.source, ""});
    return checkAndExport(findTargetModel(request.target), request, session, frontend, starter,
                          sink, fileSwitch);
}

} // namespace pondus

namespace pondus {

bool runConversion(const ConvertRequest& request, Session& session, Frontend& frontend) {
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = request.source;
    entry.target = request.target;
    RunRecorder recorder(frontend, nullptr);
    std::optional<SwitchedFile> written = runTextConversion(request, session.settings, recorder);
    entry.outcome = written ? "completed" : "error";
    entry.message = recorder.lastMessage();
    if (written) {
        entry.files = historyFiles({*written});
        entry.records = int64_t(written->lines);
    }
    writeEntry(session.appFolder, entry, nullptr, frontend);
    return written.has_value();
}

} // namespace pondus
