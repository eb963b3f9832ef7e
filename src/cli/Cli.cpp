#include "cli/Cli.h"

#include "Version.h"
#include "platform/Platform.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

namespace pondus::cli {

namespace {

constexpr const char* Description =
    "Pondus without a window: sends the store's weighed items to a label scale,\n"
    "converts a BRAVUS text export, shows the send history, checks before a send,\n"
    "and reads and stores settings. It works in the app folder: --app-dir, else\n"
    "PONDUS_APP_DIR, else the folder of the program file.";

constexpr const char* ExitStatus =
    "Exit status: 0 when the action ran to its end, 1 when it ended with an error\n"
    "or a refusal, 2 for a usage error.";

// Wide enough for the longest option with its value, "--changed-since DD/MM/YYYY|last".
constexpr std::size_t HelpColumn = 36;

void addCommands(CLI::App& parser, CommandBody& chosen) {
    addSendCommand(parser, chosen);
    addConvertCommand(parser, chosen);
    addConfigCommand(parser, chosen);
    addHistoryCommand(parser, chosen);
    addCheckCommand(parser, chosen);
    addRestoreCommand(parser, chosen);
}

// The commands the parser got to, the program first: pondus-cli, config, get.
std::vector<const CLI::App*> commandsGiven(const CLI::App& parser) {
    std::vector<const CLI::App*> given{&parser};
    while (!given.back()->get_subcommands().empty())
        given.push_back(given.back()->get_subcommands().front());
    return given;
}

std::string commandPath(const CLI::App& parser) {
    std::string path;
    for (const CLI::App* command : commandsGiven(parser))
        path += (path.empty() ? "" : " ") + command->get_name();
    return path;
}

std::string commandNames(const CLI::App& command) {
    std::string names;
    for (const CLI::App* sub : command.get_subcommands({}))
        names += (names.empty() ? "" : ", ") + sub->get_name();
    return names;
}

// CLI11's own words, except where a command is missing, which it words as
// "A subcommand is required" even when the word given was a misspelt command.
std::string usageProblem(const CLI::App& parser, const CLI::ParseError& error) {
    const CLI::App& command = *commandsGiven(parser).back();
    if (dynamic_cast<const CLI::RequiredError*>(&error) &&
        command.get_require_subcommand_min() > 0) {
        std::vector<std::string> stray = command.remaining();
        if (!stray.empty())
            return "unknown command " + stray.front() + " (the commands: " + commandNames(command) +
                   ")";
        return "a command is needed: " + commandNames(command);
    }
    return error.what();
}

// --help and --version print to out and succeed; anything else is a usage error.
int reportParseEnd(const CLI::App& parser, const CLI::ParseError& error, std::ostream& out,
                   std::ostream& err) {
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
        parser.exit(error, out, err);
        return Success;
    }
    err << commandPath(parser) << ": " << usageProblem(parser, error) << "\n";
    return UsageError;
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool errIsTerminal) {
    CLI::App parser(Description, "pondus-cli");
    parser.get_formatter()->column_width(HelpColumn);
    parser.footer(ExitStatus);
    // A repeated option keeps its last value, as the commands always took it.
    parser.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    parser.set_version_flag("--version", std::string("pondus-cli ") + Version,
                            "Print the version and exit");
    std::optional<std::string> appDir;
    parser.add_option("--app-dir", appDir, "The app folder")->type_name("DIR");
    parser.require_subcommand(1);
    CommandBody chosen;
    addCommands(parser, chosen);
    try {
        // CLI11 takes the words last first.
        parser.parse(std::vector<std::string>(args.rbegin(), args.rend()));
    } catch (const CLI::ParseError& error) {
        return reportParseEnd(parser, error, out, err);
    }

    std::string appFolder = appDir ? normaliseAppFolder(*appDir) : appFolderFromEnvironment();
    if (!changeCurrentFolder(appFolder.empty() ? "/" : appFolder)) {
        err << "Cannot open the app folder " << appFolder << "\n";
        return Failure;
    }
    Context context{appFolder, out, err, errIsTerminal};
    return chosen(context);
}

} // namespace pondus::cli
