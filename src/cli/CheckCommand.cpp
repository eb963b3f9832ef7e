/*
 * Runs the "check" subcommand. It reads the settings file of the app folder and fills a
 * CheckRequest from the options, falling back to GENERAL defaults. It then runs the check and
 * prints the problems, either as text lines or as a JSON array. addCheckCommand only registers the
 * options: its callback binds the body, and the body runs later with the Context. The exit status
 * is Success only when no problem is found.
 */
#include "base/Error.h"
#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "platform/Platform.h"
#include "settings/IniFile.h"
#include "shell/Check.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

namespace pondus::cli {

namespace {

// At most this many item codes on a problem's line; the rest are counted.
constexpr size_t ItemsShown = 10;

void printProblem(std::ostream& out, const CheckProblem& problem) {
    // A problem with no target starts its line with the kind. Target and message have their
    // control bytes escaped so that each problem stays one line; kind and items are printed as
    // they are.
    if (!problem.target.empty())
        out << escapeControlBytes(problem.target) << ": ";
    out << problem.kind << ": " << escapeControlBytes(problem.message);
    // With 13 items the line ends ": a, b, …" over the first ten items, then " and 3 more".
    for (size_t i = 0; i < problem.items.size() && i < ItemsShown; ++i)
        out << (i == 0 ? ": " : ", ") << problem.items[i];
    if (problem.items.size() > ItemsShown)
        out << " and " << problem.items.size() - ItemsShown << " more";
    out << "\n";
}

// JSON text is UTF-8: a shop code-page byte that is not valid UTF-8 shows as
// U+FFFD rather than failing the whole report.
std::string problemsAsJson(const std::vector<CheckProblem>& problems) {
    // ordered_json keeps the keys in the order written: kind, target, message, items.
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const CheckProblem& problem : problems)
        array.push_back(
            {{"kind", problem.kind},
             {"target", problem.target.empty() ? nlohmann::ordered_json(nullptr)
                                               : nlohmann::ordered_json(problem.target)},
             {"message", problem.message},
             {"items", problem.items}});
    return array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int runCheckCommand(Context& context, const CommandOptions& options) {
    IniFile settings = openSettingsFile(context.appFolder);
    CheckRequest request;
    // --source wins over the setting; with neither, the source is "".
    request.source = options.source.value_or(settings.readString("GENERAL", "DEFAULT_SOURCE", ""));
    request.targets = options.targets;
    // Only when no --target is given is there one target from DEFAULT_TARGET, which may be "".
    if (request.targets.empty())
        request.targets.push_back(settings.readString("GENERAL", "DEFAULT_TARGET", ""));
    request.clock = currentDateTime();

    std::vector<CheckProblem> problems = runCheck(request, context.appFolder, settings);
    if (options.json)
        context.out << problemsAsJson(problems) << "\n";
    else
        for (const CheckProblem& found : problems)
            printProblem(context.out, found);
    return problems.empty() ? Success : Failure;
}

} // namespace

void addCheckCommand(CLI::App& parser, CommandBody& chosen) {
    // Held by shared_ptr because the callback's copy keeps the options alive after this function
    // returns, while the parser writes into them.
    auto options = std::make_shared<CommandOptions>();
    CLI::App* command = parser.add_subcommand("check", "Finds what would make a scale file wrong");
    addSourceOption(*command, *options);
    addTargetsOption(*command, *options,
                     "A target model to check (default:\nGENERAL/DEFAULT_TARGET); more than "
                     "once\nfor several");
    command->add_flag("--json", options->json, "The problems as a JSON array");
    // Runs only when the parser meets "check"; it binds the body and does not run it.
    command->callback([options, &chosen] {
        chosen = [options](Context& context) { return runCheckCommand(context, *options); };
    });
}

} // namespace pondus::cli
