#pragma once

#include "base/DateTime.h"
#include "exports/SendContext.h"

#include <string>
#include <string_view>
#include <vector>

namespace pondus {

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

// The refusal of a target text that names no model, as SEND and the Options
// page's OK word it.
std::string unknownModelMessage(const std::string& target);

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

// What a killed run left: the switch of files it had begun, finished and
// recorded, then the temporary folders of dry runs. Only under the
// single-instance lock; every run that changes files calls it first.
void finishInterruptedRuns(Session& session, Frontend& frontend);

// The history entry of a finished run, its finishing time taken now, and its
// run number once written; a history that cannot be written is a warning,
// never a failure of the run.
void writeEntry(const std::string& appFolder, HistoryEntry& entry, const SentRecords* records,
                Frontend& frontend, const KeptFiles* kept = nullptr);

std::vector<HistoryFile> historyFiles(const std::vector<SwitchedFile>& files);

// SEND without its history entry; the sink sees every record that goes out.
SendResult runSendWithoutHistory(const SendRequest& request, Session& session, Frontend& frontend,
                                 ProgramStarter& starter, const RecordSink& sink);

// The text conversion, recorded in the send history; true when it ran to its end.
bool runConversion(const ConvertRequest& request, Session& session, Frontend& frontend);

} // namespace pondus
