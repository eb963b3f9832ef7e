#pragma once

#include "base/DateTime.h"
#include "platform/FolderLock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace pondus {
class Frontend;
class IniFile;
class ProgramStarter;
} // namespace pondus

namespace pondus::cli {

struct Context;
class TerminalFrontend;

// The options of send, convert and check; each replaces what the window would
// hold after start-up.
struct CommandOptions {
    std::optional<std::string> source;
    std::optional<std::string> target; // the first --target
    std::vector<std::string> targets;  // every --target, in order
    std::optional<std::string> sourceFile;
    std::optional<std::string> targetFile;
    std::optional<DateTime> changedSince; // --changed-since DD/MM/YYYY
    bool changedSinceLast = false;        // --changed-since last
    std::optional<DateTime> at;           // --at YYYY-MM-DDTHH:MM
    bool noLaunch = false;
    std::optional<double> waitLink;                   // --wait-link SECONDS
    double waitLock = FolderLock::DefaultWaitSeconds; // --wait-lock SECONDS
    bool guard = false;
    bool log = false;
    bool dryRun = false;
    bool json = false;
};

// The options these commands share, each with its help line, added to a
// command in the order of the calls.
void addSourceOption(CLI::App& command, CommandOptions& options);
// --target, given more than once for targets in turn; help says what that does.
void addTargetsOption(CLI::App& command, CommandOptions& options, const std::string& help);
void addFileOptions(CLI::App& command, CommandOptions& options);
void addChangedSinceOption(CLI::App& command, CommandOptions& options);
void addClockOption(CLI::App& command, CommandOptions& options);
void addLogOption(CLI::App& command, CommandOptions& options);
// A whole decimal number from least to most, nothing else (no blanks, no
// fraction, nothing beyond the range).
std::optional<int64_t> wholeNumberIn(const std::string& text, int64_t least, int64_t most);

// --wait-link SECONDS: wait for the link program, at most that long.
void addWaitLinkOption(CLI::App& command, CommandOptions& options);
// --wait-lock SECONDS: wait for the send in progress in the app folder.
void addWaitLockOption(CLI::App& command, CommandOptions& options);

// The link program's starter: the command line printed (--no-launch), the
// program waited for (--wait-link) with the target model's log file
// watched and its process recorded in the history, or started detached.
std::unique_ptr<ProgramStarter> linkStarter(Context& context, Frontend& frontend,
                                            const CommandOptions& options, const IniFile& settings,
                                            const std::string& target);

// Before a send or restore of the target: waits, at most waitSeconds (the
// --wait-lock value), for the link program that the model's last waiting run
// left running. Nothing when none runs (any more); else the refusal to show.
// A history that cannot be read is a warning.
std::optional<std::string> linkProgramStillRunning(Context& context, Frontend& frontend,
                                                   const std::string& target,
                                                   const std::string& action, double waitSeconds);
// After --wait-link: true when the link program exited with status 0; else
// says on standard error how it came out. True when it was not waited for.
bool linkProgramSucceeded(Context& context, const ProgramStarter& starter);

// What send, convert and restore share around their action: a terminal frontend, an escaping error
// shown as the general error report, and the log panes printed for --log. The action returns
// whether the command ran to its end.
using TerminalAction = std::function<bool(const CommandOptions&, TerminalFrontend&)>;
int runTerminalCommand(Context& context, const CommandOptions& options,
                       const TerminalAction& action);

} // namespace pondus::cli
