#include "base/Error.h"
#include "base/Text.h"
#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "cli/DryRun.h"
#include "cli/TerminalFrontend.h"
#include "platform/Platform.h"
#include "shell/Check.h"
#include "shell/History.h"
#include "shell/SendWorkflow.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace pondus::cli {

namespace {

// The source system and target model of the send, as the window holds them
// after start-up, replaced by the options given; target replaces --target when
// several are sent in one run.
SendRequest chosenModels(const IniFile& settings, const CommandOptions& options,
                         const std::optional<std::string>& target = std::nullopt) {
    SendRequest request;
    request.source = options.source.value_or(settings.readString("GENERAL", "DEFAULT_SOURCE", ""));
    request.target = target.value_or(
        options.target.value_or(settings.readString("GENERAL", "DEFAULT_TARGET", "")));
    request.targetLabel = request.target;
    return request;
}

// What the window holds after start-up for those models, replaced by the options given.
SendRequest startupRequest(IniFile& settings, const CommandOptions& options,
                           const std::string& appFolder, SendRequest request) {
    // Checked before the start-up defaults below store anything, as SEND checks
    // before its own stores; a blank target is SEND's to refuse.
    settings.checkStorable(request.source, "SOURCE_FILE", "");
    if (!trimBlanks(request.target).empty())
        settings.checkStorable(request.target, "TARGET_FILE", "");
    request.sourceFile = options.sourceFile
                             ? *options.sourceFile
                             : startupSourceFile(settings, request.source, appFolder);
    request.targetFile = options.targetFile
                             ? *options.targetFile
                             : startupTargetFile(settings, request.target, appFolder);
    DateTime now = currentDateTime();
    request.changedSince = options.changedSince.has_value();
    request.changedSinceDate = options.changedSince.value_or(now);
    request.clock = options.at.value_or(now);
    return request;
}

// --changed-since last: the date of the last completed send of the target model;
// without one the box stays unticked, every item goes out, and the output says so.
void takeLastSendDate(SendRequest& request, Context& context, const CommandOptions& options,
                      Frontend& frontend) {
    std::optional<LastSend> last;
    try {
        last = lastCompletedSend(context.appFolder, request.target);
    } catch (const Error& error) {
        frontend.showWarning(error.what());
    }
    request.changedSince = last.has_value();
    if (last) {
        request.changedSinceDate = dateTimeOfIso(last->started);
        return;
    }
    (options.json ? context.err : context.out)
        << "No completed send of " << escapeControlBytes(request.target)
        << " in the send history: every item goes out\n";
}

// --guard: the check of the target; its problems refuse the send, recorded as refused.
bool passesGuard(const SendRequest& request, Session& session, Frontend& frontend) {
    std::vector<CheckProblem> problems = runCheck({request.source, {request.target}, request.clock},
                                                  session.appFolder, session.settings);
    if (problems.empty())
        return true;
    std::map<std::string, size_t> counts;
    std::vector<std::string> kinds;
    for (const CheckProblem& problem : problems) {
        if (!counts.count(problem.kind))
            kinds.push_back(problem.kind);
        counts[problem.kind] += problem.items.empty() ? 1 : problem.items.size();
    }
    std::string message =
        "The send to " + escapeControlBytes(request.target) + " is refused by its check:";
    for (size_t i = 0; i < kinds.size(); ++i)
        message += (i ? ", " : " ") + kinds[i] + " (" + std::to_string(counts[kinds[i]]) + ")";
    refuseSend(request, session, frontend, message);
    return false;
}

// One SEND as the window would run it after start-up with that target chosen.
bool sendTo(Context& context, const CommandOptions& options, Frontend& frontend,
            const std::optional<std::string>& target) {
    IniFile settings = openSettingsFile(context.appFolder);
    Session session{context.appFolder, settings, readRegisterValues(context.appFolder).flagCode,
                    options.waitLock};
    SendRequest chosen = chosenModels(settings, options, target);
    // The start-up defaults stored, the last send and the guard's baseline stay
    // what they are until the send is recorded; a blank target is SEND's to refuse.
    std::unique_ptr<FolderLock> lock;
    if (!trimBlanks(chosen.target).empty()) {
        lock = holdAppFolder(session, frontend, chosen.source, chosen.target);
        if (!lock)
            return false;
    }
    SendRequest request = startupRequest(settings, options, context.appFolder, chosen);
    if (options.changedSinceLast)
        takeLastSendDate(request, context, options, frontend);
    std::unique_ptr<ProgramStarter> starter =
        linkStarter(context, frontend, options, settings, request.target);
    if (options.guard && lock && !passesGuard(request, session, frontend))
        return false;
    if (std::optional<std::string> refusal =
            linkProgramStillRunning(context, frontend, request.target, "send", options.waitLock)) {
        refuseSend(request, session, frontend, *refusal);
        return false;
    }
    SendResult result = runSend(request, session, frontend, *starter);
    if (result == SendResult::NothingToDo)
        context.err << "No target model is selected\n";
    return result == SendResult::Completed && linkProgramSucceeded(context, *starter);
}

// The combinations a send refuses, in the words of a usage error.
void checkCombinations(const CommandOptions& options) {
    if (options.targets.size() > 1 && (options.targetFile || options.dryRun))
        throw CLI::ValidationError(std::string(options.targetFile ? "--target-file" : "--dry-run") +
                                   " goes with one --target");
    if (options.json && !options.dryRun)
        throw CLI::ValidationError("--json goes with --dry-run");
    if (options.guard && options.dryRun)
        throw CLI::ValidationError("--guard does not go with --dry-run");
    if (options.waitLink && (options.noLaunch || options.dryRun))
        throw CLI::ValidationError(std::string("--wait-link does not go with ") +
                                   (options.noLaunch ? "--no-launch" : "--dry-run"));
}

int runSendCommand(Context& context, const CommandOptions& parsed) {
    return runTerminalCommand(
        context, parsed, [&context](const CommandOptions& options, TerminalFrontend& frontend) {
            if (options.dryRun)
                return runDryRun(context, options, frontend, [&](Session& scratch) {
                    SendRequest request =
                        startupRequest(scratch.settings, options, scratch.appFolder,
                                       chosenModels(scratch.settings, options));
                    if (options.changedSinceLast)
                        takeLastSendDate(request, context, options, frontend);
                    return request;
                });
            if (options.targets.size() <= 1)
                return sendTo(context, options, frontend, options.target);
            // Each target in turn; a failure does not stop the others.
            bool allCompleted = true;
            for (const std::string& target : options.targets) {
                bool completed = false;
                try {
                    completed = sendTo(context, options, frontend, target);
                } catch (const std::exception& error) {
                    reportError(frontend, error);
                }
                context.out << escapeControlBytes(target) << ": "
                            << (completed ? "completed" : "failed") << "\n";
                allCompleted = allCompleted && completed;
            }
            return allCompleted;
        });
}

} // namespace

void addSendCommand(CLI::App& parser, CommandBody& chosen) {
    auto options = std::make_shared<CommandOptions>();
    CLI::App* command = parser.add_subcommand("send", "Writes a scale model's file, as SEND does");
    addSourceOption(*command, *options);
    addTargetsOption(*command, *options,
                     "The target model (default:\nGENERAL/DEFAULT_TARGET); more than once:\n"
                     "one run to each in turn");
    addFileOptions(*command, *options);
    addChangedSinceOption(*command, *options);
    addClockOption(*command, *options);
    command->add_flag("--no-launch", options->noLaunch,
                      "Write the files but start no link\nprogram: print its command line");
    addWaitLinkOption(*command, *options);
    addWaitLockOption(*command, *options);
    command->add_flag("--guard", options->guard,
                      "Run the check of each target first and\nrefuse a target that has a problem");
    addLogOption(*command, *options);
    command->add_flag("--dry-run", options->dryRun,
                      "Show what the scale would get that\ndiffers from the last completed send;\n"
                      "change nothing");
    command->add_flag("--json", options->json, "The dry run's result as JSON");
    command->callback([options, &chosen] {
        checkCombinations(*options);
        chosen = [options](Context& context) { return runSendCommand(context, *options); };
    });
}

} // namespace pondus::cli
