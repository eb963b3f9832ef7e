#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "cli/TerminalFrontend.h"
#include "data/SourceSystems.h"
#include "exports/TextConversion.h"
#include "platform/Platform.h"
#include "shell/SendWorkflow.h"
#include "shell/Startup.h"

#include <ostream>

namespace pondus::cli {

namespace {

constexpr const char* ConvertUsage =
    "usage: pondus-cli [--app-dir DIR] convert [--target TEXT] [--target-file PATH]\n"
    "           [--source-file PATH] [--log]\n";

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

} // namespace

int runConvertCommand(Context& context, const std::vector<std::string>& args) {
    TerminalCommand command{
        "convert", {"--target", "--target-file", "--source-file", "--log"}, ConvertUsage};
    return runTerminalCommand(
        context, args, command, [&](const CommandOptions& options, TerminalFrontend& frontend) {
            IniFile settings = openSettingsFile(context.appFolder);
            ConvertRequest request = startupRequest(settings, options, context.appFolder);
            Session session{context.appFolder, settings,
                            readRegisterValues(context.appFolder).flagCode};
            if (!runConversion(request, session, frontend))
                return false;
            // The window's conversion ends silently; a script wants to see it done.
            frontend.showMessage("Data Export Completed");
            return true;
        });
}

} // namespace pondus::cli
