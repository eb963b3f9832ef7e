/*
 * Puts the files of an earlier completed send back in place. The kept files are read from the
 * history, unpacked and checked one by one against their recorded SHA-256; only when all pass are
 * they switched in through FileSwitch, as a send does. runRestore holds the app folder lock
 * throughout, finishes switches that killed runs left, and refuses while the model's last link
 * program still runs. A refusal is recorded with no records or files. Otherwise the entry carries
 * the kept records, and settleSwitch decides whether the switch is finished or left for the next
 * run to record.
 */
#include "shell/Restore.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "base/Sha256.h"
#include "base/Text.h"
#include "exports/ExportRun.h"
#include "exports/FileSwitch.h"
#include "exports/TargetModels.h"
#include "shell/FilePacker.h"
#include "shell/RunningLink.h"
#include "shell/SendWorkflow.h"

#include <memory>

namespace pondus {

namespace {

std::string runName(const KeptSend& kept) {
    return "run " + std::to_string(kept.entry.run) + " (the send of " + kept.entry.started + ")";
}

// A damaged or mismatching file refuses the whole restore: checkedRestore checks every file before
// switchInFiles writes any.
std::string checkedFile(const KeptSend& kept, size_t index) {
    const HistoryFile& file = kept.entry.files[index];
    std::string refused = "The kept copy of " + file.name + " from " + runName(kept);
    std::string bytes;
    try {
        bytes = unpackFile(kept.packed[index], file.bytes);
    } catch (const Error&) {
        throw Error(refused + " is damaged: the restore is refused");
    }
    if (sha256Hex(bytes) != file.sha256)
        throw Error(refused + " does not match the size and SHA-256 recorded for it:"
                              " the restore is refused");
    return bytes;
}

void switchInFiles(const CheckedRestore& restore, FileSwitch& fileSwitch) {
    // files keeps each OutputFile alive through switchIn, which gets only plain pointers in
    // completed.
    std::vector<std::unique_ptr<OutputFile>> files;
    std::vector<OutputFile*> completed;
    for (size_t i = 0; i < restore.files.size(); ++i) {
        files.push_back(std::make_unique<OutputFile>(restore.kept.entry.files[i].name));
        files.back()->writeBytes(restore.files[i]);
        files.back()->complete();
        completed.push_back(files.back().get());
    }
    fileSwitch.switchIn(completed);
}

// Waits, at most as long as for the app folder's lock, for the link program
// that the model's last waiting run left running; the refusal when it still
// runs. A history that cannot be read for it is a warning, and the restore
// goes on to what its own reading of the history says.
std::optional<std::string> runningLinkRefusal(const Session& session, const RestoreRequest& request,
                                              Frontend& frontend) {
    try {
        return waitForRunningLink(session.appFolder, request.target, session.lockWaitSeconds,
                                  "restore");
    } catch (const Error& error) {
        frontend.showWarning(error.what());
        return std::nullopt;
    }
}

} // namespace

CheckedRestore checkedRestore(const std::string& appFolder, const RestoreRequest& request) {
    // An empty request.run picks the completed send before the model's last one, as RestoreRequest
    // describes.
    CheckedRestore restore{keptSendOf(appFolder, request.target, request.run), {}};
    for (size_t i = 0; i < restore.kept.entry.files.size(); ++i)
        restore.files.push_back(checkedFile(restore.kept, i));
    return restore;
}

bool runRestore(const RestoreRequest& request, Session& session, Frontend& frontend,
                ProgramStarter& starter) {
    // Empty source: a refusal that holdAppFolder records names only the target.
    std::unique_ptr<FolderLock> lock = holdAppFolder(session, frontend, "", request.target);
    if (!lock)
        return false;
    // Only once the lock is held, so no other run switches files while half-done switches are
    // being completed.
    finishInterruptedRuns(session, frontend);
    RunRecorder recorder(frontend, &starter);
    HistoryEntry entry;
    entry.started = isoDateTime(currentDateTime());
    entry.target = request.target;
    std::optional<CheckedRestore> restore;
    try {
        // recorder is passed as the Frontend, so a warning about the history also lands among its
        // messages.
        if (std::optional<std::string> running = runningLinkRefusal(session, request, recorder))
            throw Error(*running);
        restore = checkedRestore(session.appFolder, request);
    } catch (const Error& error) {
        recorder.showErrorMessage(error.what());
        // A refusal still gets an entry, but with no records, files or source.
        entry.outcome = "refused";
        entry.message = recorder.lastMessage();
        writeEntry(session.appFolder, entry, nullptr, recorder);
        return false;
    }
    const HistoryEntry& earlier = restore->kept.entry;
    entry.source = earlier.source;
    entry.restoredFrom = earlier.run;
    entry.records = int64_t(restore->kept.records.size());
    // What the switch holds for this run: the kept records, deflated, with no changed-since date,
    // the same shape heldRecordsOf later reads back from a FinishedSwitch.
    FileSwitch fileSwitch({request.target, earlier.source, entry.started, earlier.run}, [&] {
        return HeldRecords{"", restore->kept.records.deflated()};
    });
    bool done = false;
    try {
        switchInFiles(*restore, fileSwitch);
        // The program as the settings name it now: the folder may have been
        // moved or copied since, and the old run's name is absolute.
        if (earlier.linkProgram)
            recorder.start(linkProgramOf(session.settings, *findTargetModel(request.target),
                                         session.appFolder),
                           splitWords(earlier.linkProgram->parameters));
        recorder.showMessage("The files of " + runName(restore->kept) + " are back in place");
        done = true;
    } catch (const std::exception& error) {
        // Any std::exception, not only Error; the entry below is still written, so whatever was
        // switched in is recorded.
        reportError(recorder, error);
    }
    entry.outcome = done ? "restored" : "error";
    entry.message = recorder.lastMessage();
    entry.linkProgram = recorder.linkProgram();
    // Taken from fileSwitch rather than the kept entry, so the entry lists what was actually
    // switched in.
    entry.files = historyFiles(fileSwitch.files());
    bool recorded = writeEntry(session.appFolder, entry, &restore->kept.records, recorder);
    // False when the history could not take the run, even if the files and program are in place.
    return settleSwitch(fileSwitch, recorded, request.target, recorder) && done;
}

} // namespace pondus
