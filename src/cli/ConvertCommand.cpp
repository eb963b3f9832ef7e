/*
 * Adds the convert command, which turns a text export of one source system into a scale file for a
 * target model from the terminal. Options left out take the values the window would start with:
 * the default target from the settings and the start-up source and target files. The conversion
 * runs inside runTerminalCommand, which supplies the terminal frontend. The completion message is
 * shown only when the conversion succeeds.
 */
#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "cli/TerminalFrontend.h"
#include "data/SourceSystems.h"
#include "exports/TextConversion.h"
#include "platform/Platform.h"
#include "shell/SendWorkflow.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

namespace pondus::cli {

namespace {

// The target is settled before the file fields because the default target file depends on it. For
// example, with no --target and DEFAULT_TARGET naming a model, that model is used, and so is its
// start-up target file when --target-file is absent. An empty DEFAULT_TARGET leaves the target
// empty.
ConvertRequest startupRequest(IniFile& settings, const CommandOptions& options,
                              const std::string& appFolder) {
    ConvertRequest request;
    // The text conversion belongs to this source system; its section holds the cutting.
    request.source = sourceSystemText(SourceSystem::Bravus);
    request.target = options.target.value_or(settings.readString("GENERAL", "DEFAULT_TARGET", ""));
    request.sourceFile = options.sourceFile
                             ? *options.sourceFile
                             : startupSourceFile(settings, request.source, appFolder);
    request.targetFile = options.targetFile
                             ? *options.targetFile
                             : startupTargetFile(settings, request.target, appFolder);
    return request;
}

int runConvertCommand(Context& context, const CommandOptions& parsed) {
    return runTerminalCommand(
        context, parsed, [&context](const CommandOptions& options, TerminalFrontend& frontend) {
            // The settings are opened inside the action, so an error while opening them escapes
            // into runTerminalCommand's general error report.
            IniFile settings = openSettingsFile(context.appFolder);
            ConvertRequest request = startupRequest(settings, options, context.appFolder);
            Session session{context.appFolder, settings,
                            readRegisterValues(context.appFolder).flagCode};
            // On failure no completion message is shown; returning false tells runTerminalCommand
            // that the command did not run to its end.
            if (!runConversion(request, session, frontend))
                return false;
            // The window's conversion ends silently; a script wants to see it done.
            frontend.showMessage("Data Export Completed");
            return true;
        });
}

} // namespace

void addConvertCommand(CLI::App& parser, CommandBody& chosen) {
    auto options = std::make_shared<CommandOptions>();
    CLI::App* command =
        parser.add_subcommand("convert", "Turns a BRAVUS text export into a scale file");
    addFileOptions(*command, *options);
    // Given more than once, --target keeps its first value (TakeFirst), matching the first-target
    // rule of the other commands.
    command
        ->add_option("--target", options->target,
                     "The target model\n(default: GENERAL/DEFAULT_TARGET)")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeFirst);
    addLogOption(*command, *options);
    command->callback([options, &chosen] {
        chosen = [options](Context& context) { return runConvertCommand(context, *options); };
    });
}

} // namespace pondus::cli
