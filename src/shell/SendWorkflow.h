#pragma once

#include "base/DateTime.h"
#include "exports/SendContext.h"
#include "platform/FolderLock.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pondus {

class FileSwitch;
class Frontend;
class IniFile;
class ProgramStarter;
struct ConvertRequest;
struct HistoryEntry;
struct HistoryFile;
struct KeptFiles;
struct SwitchedFile;
class SentRecords;

// The process-wide values that SEND and the text conversion work with.
struct Session {
    std::string appFolder;
    IniFile& settings;
    std::string flagCode; // Register.ini [SCALE] FLAG_CODE, read at start-up
    // How long a send, restore or conversion waits for the one in progress in
    // the app folder before it gives up.
    double lockWaitSeconds = FolderLock::DefaultWaitSeconds;
};

// What the window holds when SEND starts.
struct SendRequest {
    std::string targetLabel;   // caption of the big target label lblISchida1
    std::string source;        // cbSource
    std::string target;        // cbTarget
    std::string sourceFile;    // edtSource
    std::string targetFile;    // edtTarget
    bool changedSince = false; // CheckBox1
    DateTime changedSinceDate; // wwDBDateTimePicker1
    DateTime clock;            // the export's today and now
};

enum class SendResult {
    NothingToDo, // blank target label
    Refused,     // a check failed; its message box was shown
    Completed,   // the export routine (if any) ran to its end
    Failed,      // an error ended the send; the general error report was shown
};

// The nine target models, in the order the target selector lists them.
std::vector<std::string_view> targetModelNames();

// The SEND action: the checks, the settings stored, the send data module, the
// price-level filter, the export routine of the target model, the release;
// then its entry in the send history (a blank target label records nothing).
SendResult runSend(const SendRequest& request, Session& session, Frontend& frontend,
                   ProgramStarter& starter);

// A send that a guard refused before it began, shown and recorded as refused.
void refuseSend(const SendRequest& request, Session& session, Frontend& frontend,
                const std::string& message);

// The app folder's lock for one run of source and target (a send, restore or
// conversion; every run that changes files holds it), waited for at most
// session.lockWaitSeconds. Nothing when it could not be had: the refusal,
// naming who holds the lock, is then shown and recorded as refused. A thread
// that holds it already gets it at once.
std::unique_ptr<FolderLock> holdAppFolder(const Session& session, Frontend& frontend,
                                          const std::string& source, const std::string& target);

// What a killed run left: the switch of files it had begun, finished and
// recorded, the temporaries of settings stores, then the temporary folders of
// dry runs. Only under the app folder's lock; every run that changes files
// calls it first.
void finishInterruptedRuns(Session& session, Frontend& frontend);

// The history entry of a finished run, its finishing time taken now, and its
// run number once written; a history that cannot be written is a warning.
// False when it was not written.
bool writeEntry(const std::string& appFolder, HistoryEntry& entry, const SentRecords* records,
                Frontend& frontend, const KeptFiles* kept = nullptr);

// The end of a run's switch of files: the record goes once the run is
// recorded. Files in place whose run could not be recorded leave it for the
// next run, which records them; that is an error of this run, shown, and false.
bool settleSwitch(FileSwitch& fileSwitch, bool recorded, const std::string& target,
                  Frontend& frontend);

std::vector<HistoryFile> historyFiles(const std::vector<SwitchedFile>& files);

// SEND without its history entry; the sink sees every record that goes out.
SendResult runSendWithoutHistory(const SendRequest& request, Session& session, Frontend& frontend,
                                 ProgramStarter& starter, const RecordSink& sink);

// The text conversion, recorded in the send history; true when it ran to its end.
bool runConversion(const ConvertRequest& request, Session& session, Frontend& frontend);

} // namespace pondus
