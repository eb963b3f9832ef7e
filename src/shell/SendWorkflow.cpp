/*
 * Runs a send, a text conversion and the bookkeeping they share with restore. Each run takes the
 * app folder lock, finishes switches that killed runs left, exports and writes one history run.
 * runSend checks the request, stores its choices as defaults, opens a send data module and calls
 * the target model's routine with a SendContext that writes into a FileSwitch. The switched files
 * and the records the RunRecorder collected then go to writeEntry, with packed copies of the files
 * for completed sends. settleSwitch finishes the switch only when the history took the run, else
 * leaves it for a later run's finishInterruptedRuns. runSendWithoutHistory runs the same checks
 * and export with neither lock nor history.
 */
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
#include "platform/Paths.h"
#include "platform/ReplacementFile.h"
#include "settings/IniFile.h"
#include "shell/FilePacker.h"
#include "shell/History.h"
#include "shell/Leftovers.h"

#include <algorithm>
#include <exception>
#include <limits>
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
        frontend.showErrorMessage(unknownModelText(request.target));
        return false;
    }
    // A Tillv10 source also needs the POSAPP alias known in the app folder.
    const bool tillv10 = sourceSystemOf(request.source) == SourceSystem::Tillv10;
    if (tillv10 && !aliasKnown(session.appFolder, "POSAPP")) {
        frontend.showErrorMessage("No Alias : [POSAPP]");
        return false;
    }
    // The model's own list of the source systems it takes; any other source is refused.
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
    // The module is destroyed while it is still the current one; dmScale is cleared only after.
    ~SendDataModule() {
        m_module.reset();
        dmScale = nullptr;
    }
    // Not copyable: a copy's destructor would clear dmScale while the original still exists.
    SendDataModule(const SendDataModule&) = delete;
    SendDataModule& operator=(const SendDataModule&) = delete;

    TdmScale& module() { return *m_module; }

private:
    std::unique_ptr<TdmScale> m_module;
};

void narrowToPriceLevel(TdmScale& data, const std::string& code) {
    RecordSet& price = data.tblStockPrice();
    // The filter is switched off, its text replaced and switched on again, so the set ends
    // filtered by this price level.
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
    // Defaults are stored before the module opens, so they stay even when the store database then
    // fails to open.
    storeSendDefaults(request, session.settings);
    SendDataModule send(request, session, frontend);
    // Flushed before any export step can throw, so the stored defaults reach the settings file
    // either way.
    session.settings.flush();
    if (send.module().openFailure())
        return false;

    // changedSinceText wraps the day-month-year date in single quotes; both price levels come from
    // [GENERAL], empty when unset.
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

    // Only Tillv10 sources narrow the price table to the default price level before the routine
    // runs.
    if (sourceSystemOf(request.source) == SourceSystem::Tillv10)
        narrowToPriceLevel(send.module(), context.defaultPriceLevel);
    model.routine(context);
    // Re-enabled here on a normal return; checkAndExport re-enables SEND on the other paths.
    frontend.setSendEnabled(true);
    return true;
}

const char* outcomeOf(SendResult result) {
    switch (result) {
    case SendResult::Completed:
        return "completed";
    case SendResult::Refused:
        return "refused";
    // Every other result, Failed among them, is recorded as "error".
    default:
        return "error";
    }
}

// The files of a completed send as the packer packed them, in the order
// switched in; none when one of them was not packed.
KeptFiles keptFilesOf(const std::vector<SwitchedFile>& switched, FilePacker* packer,
                      int keepSends) {
    // keepSends travels with the files; with no packer the list stays empty.
    KeptFiles kept{{}, keepSends};
    if (!packer)
        return kept;
    for (const SwitchedFile& file : switched) {
        std::optional<std::string> packed = packer->packedOf(file.name);
        // One file without a packed copy drops all of them: a send keeps all its files or none.
        if (!packed)
            return {{}, keepSends};
        kept.packed.push_back(std::move(*packed));
    }
    return kept;
}

// The files a run switched in are recorded whatever became of the run after;
// false when the history could not be written.
bool recordSend(const SendRequest& request, const Session& session, RunRecorder& recorder,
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
    // A refused send sent nothing, so no changed-since date is recorded for it.
    if (request.changedSince && result != SendResult::Refused)
        entry.changedSince = isoDate(request.changedSinceDate);
    entry.files = historyFiles(switched);
    bool recorded;
    // Only a completed send passes kept files to the history.
    if (result != SendResult::Completed) {
        recorded = writeEntry(session.appFolder, entry, &recorder.records(), recorder);
    } else {
        KeptFiles kept = keptFilesOf(switched, packer, keepSends);
        recorded = writeEntry(session.appFolder, entry, &recorder.records(), recorder, &kept);
    }
    // writeEntry sets entry.run; zero means no run number came back, so none is reported to the
    // recorder.
    if (entry.run != 0)
        recorder.runRecorded(entry.run, entry.records);
    return recorded;
}

// How many completed sends of a model keep their files: [GENERAL]
// HISTORY_KEEP_SENDS. One that is not a whole number of 0 or more is a
// mistake, never an order to delete: with a warning, every send keeps its files.
int keptSendCount(const IniFile& settings, Frontend& frontend) {
    constexpr int Every = std::numeric_limits<int>::max();
    try {
        // The default is 5 when the key is absent; any whole number from 0 up is taken.
        return settings.readWholeNumberIn("GENERAL", "HISTORY_KEEP_SENDS", "5", 0, Every);
    } catch (const Error& error) {
        frontend.showWarning(std::string("[GENERAL] HISTORY_KEEP_SENDS: ") + error.what() +
                             "; no kept files are deleted");
        // Keeps every send's files rather than deleting any on a bad value.
        return Every;
    }
}

std::string joinedNames(const std::vector<SwitchedFile>& files) {
    std::string names;
    for (const SwitchedFile& file : files)
        names += (names.empty() ? "" : ", ") + file.name;
    return names;
}

// "The send to CAS CL5000J", or "The restore of run 7 to CAS CL5000J".
std::string interruptedRunName(const SwitchOwner& owner) {
    return (owner.restoredFrom
                ? "The restore of run " + std::to_string(*owner.restoredFrom) + " to "
                : std::string("The send to ")) +
           owner.target;
}

// The records a killed run's switch record carries; none when it carries
// none or they cannot be read.
std::optional<SentRecords> heldRecordsOf(const FinishedSwitch& finished) {
    if (!finished.records)
        return std::nullopt;
    SentRecords records;
    try {
        // Any exception while unpacking, damaged data among them, drops all the records rather
        // than recording part of them.
        history::unpackEachDeflated(finished.records->deflated,
                                    [&](const SentRecord& record) { records.add(record); });
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return records;
}

bool recordFinishedSwitch(const std::string& appFolder, const FinishedSwitch& finished,
                          Frontend& frontend) {
    // The start time is left out when the switch record has none; the list names every file that
    // is in place now.
    std::string message =
        interruptedRunName(finished.owner) +
        (finished.owner.started.empty() ? "" : " started " + finished.owner.started) +
        " was interrupted before its files were all in place and recorded;"
        " in place now: " +
        joinedNames(finished.files);
    frontend.showWarning(message);
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = finished.owner.source;
    entry.target = finished.owner.target;
    // The recovered run lists the files the killed run switched in; its records only when they
    // could be read.
    entry.outcome = "recovered";
    entry.message = message;
    entry.restoredFrom = finished.owner.restoredFrom;
    entry.files = historyFiles(finished.files);
    std::optional<SentRecords> records = heldRecordsOf(finished);
    if (records) {
        entry.records = int64_t(records->size());
        // The changed-since date is kept only with readable records and only when the killed send
        // had one.
        if (!finished.records->changedSince.empty())
            entry.changedSince = finished.records->changedSince;
    }
    // The result decides in finishInterruptedRuns whether the switch record may be removed.
    return writeEntry(appFolder, entry, records ? &*records : nullptr, frontend);
}

// A run turned away before it began, shown and recorded as refused.
void recordRefusal(const std::string& appFolder, const std::string& source,
                   const std::string& target, const std::string& message, Frontend& frontend) {
    frontend.showErrorMessage(message);
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = source;
    entry.target = target;
    entry.outcome = "refused";
    entry.message = message;
    // The write's result is not checked: the refusal is already shown, and writeEntry shows any
    // warning itself.
    writeEntry(appFolder, entry, nullptr, frontend);
}

std::string lockHolder(const std::string& appFolder) {
    std::string holder = FolderLock::holderOf(pathOfName(appFolder));
    // escapeControlBytes keeps control bytes of the holder text out of the message as they are.
    return holder.empty() ? "held by an unknown process" : "held by " + escapeControlBytes(holder);
}

} // namespace

bool writeEntry(const std::string& appFolder, HistoryEntry& entry, const SentRecords* records,
                Frontend& frontend, const KeptFiles* kept) {
    // Stamped at the moment of writing, so every caller's entry gets its end time here.
    entry.finished = isoDateTime(currentDateTime());
    // The run number is written into entry.run, which recordSend then reads.
    HistoryWrite write = writeHistoryRun(appFolder, entry, records, kept, &entry.run);
    if (write.warning)
        frontend.showWarning(*write.warning);
    return write.written;
}

bool settleSwitch(FileSwitch& fileSwitch, bool recorded, const std::string& target,
                  Frontend& frontend) {
    // With nothing switched in there is nothing to lose, so an unrecorded run with no files still
    // finishes its switch.
    if (recorded || fileSwitch.files().empty()) {
        fileSwitch.finish();
        return true;
    }
    // Leaves the switch record behind, so a later finishInterruptedRuns records these files as a
    // recovered run.
    fileSwitch.leaveForNextRun();
    frontend.showErrorMessage("The files for " + target +
                              " are in place but not recorded in the send history;"
                              " the next run that can write it records them");
    return false;
}

std::vector<HistoryFile> historyFiles(const std::vector<SwitchedFile>& files) {
    std::vector<HistoryFile> entries;
    for (const SwitchedFile& file : files)
        entries.push_back({file.name, file.bytes, file.sha256});
    return entries;
}

void finishInterruptedRuns(Session& session, Frontend& frontend) {
    for (const TargetModel& model : targetModels()) {
        // Each model's switch is found through its first TARGET_FILE; a model without one is
        // skipped.
        std::string firstTarget = session.settings.readString(model.name, "TARGET_FILE", "");
        if (firstTarget.empty())
            continue;
        try {
            std::optional<FinishedSwitch> finished = finishInterruptedSwitch(firstTarget);
            // The switch record is removed only once its run is in the history; otherwise it stays
            // for the next run to try again.
            if (finished && recordFinishedSwitch(session.appFolder, *finished, frontend))
                removeSwitchRecord(firstTarget);
        } catch (const std::exception& error) {
            // One model's failure is only a warning; the remaining models are still finished.
            frontend.showWarning(error.what());
        }
    }
    // Then leftover replacement files beside the settings file, and dry-run folders, are removed.
    ReplacementFile::removeLeftovers(session.settings.path());
    removeDryRunLeftovers();
}

namespace {

SendResult checkAndExport(const TargetModel* model, const SendRequest& request, Session& session,
                          Frontend& frontend, ProgramStarter& starter, const RecordSink& sink,
                          FileSwitch& fileSwitch, FileCopies* fileCopies = nullptr) {
    // A refusal returns before SEND is disabled, so it needs no re-enabling.
    if (!sendAllowed(model, request, session, frontend))
        return SendResult::Refused;

    // Disabled for the export; every path below turns it back on.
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
    // prepareAndExport returned early on an unopened store database without re-enabling SEND.
    if (!exported)
        frontend.setSendEnabled(true);
    return exported ? SendResult::Completed : SendResult::Failed;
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
    // A blank label means no target was chosen: nothing is locked, exported or recorded.
    if (trimBlanks(request.targetLabel).empty())
        return SendResult::NothingToDo;
    std::unique_ptr<FolderLock> lock =
        holdAppFolder(session, frontend, request.source, request.target);
    if (!lock)
        return SendResult::Refused;
    finishInterruptedRuns(session, frontend);
    std::string started = isoDateTime(currentDateTime());
    RunRecorder recorder(frontend, &starter);
    // recorder is passed as the Frontend, so a warning about HISTORY_KEEP_SENDS is also collected
    // as a message of the run.
    int keepSends = keptSendCount(session.settings, recorder);
    std::optional<FilePacker> packer;
    // Zero keeps no files, so no packer is made and nothing is packed.
    if (keepSends > 0)
        packer.emplace();
    FilePacker* packing = packer ? &*packer : nullptr;
    std::string changedSince = request.changedSince ? isoDate(request.changedSinceDate) : "";
    // The held records are taken when the switch asks for them, so they hold everything recorded
    // up to then.
    FileSwitch fileSwitch({request.target, request.source, started}, [&] {
        return HeldRecords{changedSince, recorder.records().deflated()};
    });
    // recorder is passed as both the Frontend and the ProgramStarter, so the run's messages and
    // link program are collected for its entry.
    SendResult result = checkAndExport(findTargetModel(request.target), request, session, recorder,
                                       recorder, recorder.sink(), fileSwitch, packing);
    bool recorded = recordSend(request, session, recorder, started, result, fileSwitch.files(),
                               packing, keepSends);
    // A switch that could not be recorded turns even a completed send into Failed.
    return settleSwitch(fileSwitch, recorded, request.target, recorder) ? result
                                                                        : SendResult::Failed;
}

void refuseSend(const SendRequest& request, Session& session, Frontend& frontend,
                const std::string& message) {
    recordRefusal(session.appFolder, request.source, request.target, message, frontend);
}

std::unique_ptr<FolderLock> holdAppFolder(const Session& session, Frontend& frontend,
                                          const std::string& source, const std::string& target) {
    std::string refusal;
    try {
        // Waits up to lockWaitSeconds; a null lock means the wait ran out, an Error that the lock
        // could not be taken at all.
        if (std::unique_ptr<FolderLock> lock =
                FolderLock::acquire(pathOfName(session.appFolder), session.lockWaitSeconds))
            return lock;
        refusal = "Another send is in progress in the app folder " + session.appFolder + ", " +
                  lockHolder(session.appFolder) + "; gave up after waiting " +
                  shortNumber(session.lockWaitSeconds) + " s";
    } catch (const Error& error) {
        refusal = error.what();
    }
    // Either way the refusal is shown and recorded under the request's source and target.
    recordRefusal(session.appFolder, source, target, refusal, frontend);
    return nullptr;
}

SendResult runSendWithoutHistory(const SendRequest& request, Session& session, Frontend& frontend,
                                 ProgramStarter& starter, const RecordSink& sink) {
    if (trimBlanks(request.targetLabel).empty())
        return SendResult::NothingToDo;
    // No start time and no held-records callback: nothing of this switch is kept for the history.
    FileSwitch fileSwitch({request.target, request.source, ""});
    return checkAndExport(findTargetModel(request.target), request, session, frontend, starter,
                          sink, fileSwitch);
}

} // namespace pondus

namespace pondus {

bool runConversion(const ConvertRequest& request, Session& session, Frontend& frontend) {
    std::unique_ptr<FolderLock> lock =
        holdAppFolder(session, frontend, request.source, request.target);
    if (!lock)
        return false;
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.source = request.source;
    entry.target = request.target;
    // No starter: a conversion starts no link program.
    RunRecorder recorder(frontend, nullptr);
    std::optional<SwitchedFile> written = runTextConversion(request, session.settings, recorder);
    entry.outcome = written ? "completed" : "error";
    entry.message = recorder.lastMessage();
    if (written) {
        entry.files = historyFiles({*written});
        // A conversion counts the written file's lines as its records.
        entry.records = int64_t(written->lines);
    }
    // The write's result is not checked: the return says only whether a file was written.
    writeEntry(session.appFolder, entry, nullptr, frontend);
    return written.has_value();
}

} // namespace pondus
