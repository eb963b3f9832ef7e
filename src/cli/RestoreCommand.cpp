/*
 * Adds the restore command, which puts back the files that the history kept from an earlier send
 * of a target model. With --dry-run it instead prints how those files differ from the last
 * completed send. Option combinations are checked in the parse callback before a body is chosen.
 * The body runs through runTerminalCommand with a terminal frontend. A real restore builds a link
 * starter from the settings, and it succeeds only when the restore does and a waited-for link
 * program exits successfully.
 */
#include "base/Error.h"
#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "cli/DryRun.h"
#include "cli/TerminalFrontend.h"
#include "settings/IniFile.h"
#include "shell/History.h"
#include "shell/Restore.h"
#include "shell/SendWorkflow.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <ostream>

namespace pondus::cli {

namespace {

// Without --run, run stays empty and the choice of run is left to the restore code; with it, run
// lies from 1 to INT64_MAX.
struct RestoreOptions {
    CommandOptions command;
    std::optional<int64_t> run;
};

// restore --dry-run: what the scale would get that differs from what the
// last completed send of the model left on it.
bool previewRestore(Context& context, const RestoreOptions& options, Frontend& frontend) {
    // --target is required, so target always holds a value here.
    const std::string& target = *options.command.target;
    CheckedRestore restore = checkedRestore(context.appFolder, {target, options.run});
    std::optional<LastSend> last = baselineOf(context.appFolder, target, frontend);
    // The kept records are compared with the baseline's records. When there is no baseline, the
    // comparison is against an empty list, so every kept item shows as added.
    std::vector<SentRecord> records = restore.kept.records.unpacked();
    printPreview(context.out, options.command.json, target, last, records.size(),
                 compareWithBaseline(last ? last->records : std::vector<SentRecord>{}, records));
    return true;
}

bool restore(Context& context, const RestoreOptions& options, Frontend& frontend) {
    const std::string& target = *options.command.target;
    // The settings are opened first because linkStarter takes them to build the link program's
    // starter.
    IniFile settings = openSettingsFile(context.appFolder);
    std::unique_ptr<ProgramStarter> starter =
        linkStarter(context, frontend, options.command, settings, target);
    // The Session carries the --wait-lock seconds that bound the wait for a send in progress in
    // the app folder.
    Session session{context.appFolder, settings, readRegisterValues(context.appFolder).flagCode,
                    options.command.waitLock};
    // The && means the link program is checked only after a successful restore.
    // linkProgramSucceeded is true when the program was not waited for.
    return runRestore({target, options.run}, session, frontend, *starter) &&
           linkProgramSucceeded(context, *starter);
}

int runRestoreCommand(Context& context, const RestoreOptions& options) {
    return runTerminalCommand(
        context, options.command, [&](const CommandOptions&, TerminalFrontend& frontend) {
            return options.command.dryRun ? previewRestore(context, options, frontend)
                                          : restore(context, options, frontend);
        });
}

} // namespace

void addRestoreCommand(CLI::App& parser, CommandBody& chosen) {
    auto options = std::make_shared<RestoreOptions>();
    CLI::App* command = parser.add_subcommand(
        "restore", "Puts back the files of an earlier send\nthat the send history keeps");
    command->add_option("--target", options->command.target, "The target model")
        ->type_name("MODEL")
        ->required();
    command
        ->add_option_function<std::string>(
            "--run",
            [options](const std::string& text) {
                // Anything that is not a whole number from 1 to INT64_MAX leaves run empty and
                // raises a validation error quoting the escaped text.
                options->run = wholeNumberIn(text, 1, INT64_MAX);
                if (!options->run)
                    throw CLI::ValidationError("--run", "needs a run number from 1 to " +
                                                            std::to_string(INT64_MAX) + ", not " +
                                                            escapeControlBytes(text));
            },
            "The run whose files go back (default:\nthe completed send before the last one)")
        ->type_name("N");
    command->add_flag("--no-launch", options->command.noLaunch,
                      "Put the files back but start no link\nprogram: print its command line");
    addWaitLinkOption(*command, options->command);
    addWaitLockOption(*command, options->command);
    command->add_flag("--dry-run", options->command.dryRun,
                      "Show what the scale would get that\ndiffers from the last completed send;\n"
                      "change nothing");
    command->add_flag("--json", options->command.json, "The dry run's result as JSON");
    addLogOption(*command, options->command);
    command->callback([options, &chosen] {
        const CommandOptions& given = options->command;
        // --json needs --dry-run. --wait-link excludes both --no-launch and --dry-run, and when
        // both are given the message names --no-launch.
        if (given.json && !given.dryRun)
            throw CLI::ValidationError("--json goes with --dry-run");
        if (given.waitLink && (given.noLaunch || given.dryRun))
            throw CLI::ValidationError(std::string("--wait-link does not go with ") +
                                       (given.noLaunch ? "--no-launch" : "--dry-run"));
        chosen = [options](Context& context) { return runRestoreCommand(context, *options); };
    });
}

} // namespace pondus::cli
