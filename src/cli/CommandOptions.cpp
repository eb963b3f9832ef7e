/*
 * Option helpers shared by the subcommands, plus the steps of a run that use them. Each add
 * function binds a CLI11 option to a field of CommandOptions. Its callback validates the text and
 * throws CLI::ValidationError, which makes a usage error. Callbacks capture options by reference,
 * so the options must outlive the parse. linkStarter chooses how the link program starts from the
 * options, and linkProgramStillRunning and linkProgramSucceeded report on it. runTerminalCommand
 * builds a TerminalFrontend, runs the action, prints the logs and maps the result to an exit
 * status.
 */
#include "cli/CommandOptions.h"

#include "base/Error.h"
#include "base/Frontend.h"
#include "cli/Cli.h"
#include "cli/TerminalFrontend.h"
#include "exports/TargetModels.h"
#include "platform/DetachedStarter.h"
#include "platform/Platform.h"
#include "platform/WaitingStarter.h"
#include "shell/History.h"
#include "shell/RunningLink.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <optional>
#include <ostream>

namespace pondus::cli {

namespace {

// "DD/MM/YYYY", a date only.
std::optional<DateTime> parseChangedSinceDate(const std::string& text) {
    // parseDayMonthYear reports whether a time part was present; a text with a time is refused
    // even when it parses.
    bool hasTime = false;
    std::optional<DateTime> date = parseDayMonthYear(text, &hasTime);
    return hasTime ? std::nullopt : date;
}

// "YYYY-MM-DDTHH:MM", to the minute.
std::optional<DateTime> parseClockMinute(const std::string& text) {
    // Only exactly 16 bytes with 'T' at index 10 pass, so seconds or a blank separator are refused
    // before parseStoredDateTime sees them.
    if (text.size() != 16 || text[10] != 'T')
        return std::nullopt;
    return parseStoredDateTime(text);
}

} // namespace

void addSourceOption(CLI::App& command, CommandOptions& options) {
    command.add_option("--source", options.source,
                       "The source system\n(default: GENERAL/DEFAULT_SOURCE)");
}

void addTargetsOption(CLI::App& command, CommandOptions& options, const std::string& help) {
    command.add_option("--target", options.targets, help)
        ->allow_extra_args(false) // one value a time, taken as given (no "[a,b]" lists)
        ->each([&options](const std::string& target) {
            // Each value runs this in order, so target ends up as the first --target given while
            // targets holds them all.
            if (!options.target)
                options.target = target;
        });
}

void addFileOptions(CLI::App& command, CommandOptions& options) {
    command
        .add_option("--target-file", options.targetFile,
                    "The target file (default: TARGET_FILE\nof the target's section)")
        ->type_name("PATH");
    command
        .add_option("--source-file", options.sourceFile,
                    "The source file (default: SOURCE_FILE\nof the source's section)")
        ->type_name("PATH");
}

void addChangedSinceOption(CLI::App& command, CommandOptions& options) {
    command
        .add_option_function<std::string>(
            "--changed-since",
            [&options](const std::string& text) {
                // "last" sets only the flag and leaves changedSince empty; the two are separate
                // fields.
                if (text == "last") {
                    options.changedSinceLast = true;
                    return;
                }
                // Assigned before the test, so a refused date leaves changedSince empty.
                options.changedSince = parseChangedSinceDate(text);
                if (!options.changedSince)
                    throw CLI::ValidationError("--changed-since",
                                               "needs a date DD/MM/YYYY or last, not " + text);
            },
            "Only the items changed since that date,\nor since the last completed send of\n"
            "the target model")
        ->type_name("DD/MM/YYYY|last");
}

void addClockOption(CLI::App& command, CommandOptions& options) {
    command
        .add_option_function<std::string>(
            "--at",
            [&options](const std::string& text) {
                options.at = parseClockMinute(text);
                if (!options.at)
                    throw CLI::ValidationError(
                        "--at", "needs a date and time YYYY-MM-DDTHH:MM, not " + text);
            },
            "The export's clock (default: now)")
        ->type_name("YYYY-MM-DDTHH:MM");
}

void addLogOption(CLI::App& command, CommandOptions& options) {
    command.add_flag("--log", options.log, "Print the export log panes after the run");
}

std::optional<int64_t> wholeNumberIn(const std::string& text, int64_t least, int64_t most) {
    int64_t value = 0;
    // from_chars refuses a leading "+" or blank, and the end test refuses trailing bytes: "12s"
    // and " 12" fail, and so does a value too big for int64_t.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least || value > most)
        return std::nullopt;
    return value;
}

namespace {

// A day: a transfer or a send that runs longer is not waited for.
constexpr int64_t MostWaitSeconds = 86400;

// An option of whole seconds from 0 to a day, taken by take.
void addSecondsOption(CLI::App& command, const std::string& name, std::function<void(double)> take,
                      const std::string& help) {
    command
        .add_option_function<std::string>(
            name,
            [name, take](const std::string& text) {
                // Both bounds are inclusive: "0" and "86400" pass, "86401" fails.
                std::optional<int64_t> seconds = wholeNumberIn(text, 0, MostWaitSeconds);
                if (!seconds)
                    throw CLI::ValidationError(name, "needs whole seconds from 0 to 86400, not " +
                                                         escapeControlBytes(text));
                take(double(*seconds));
            },
            help)
        ->type_name("SECONDS");
}

} // namespace

void addWaitLinkOption(CLI::App& command, CommandOptions& options) {
    addSecondsOption(
        command, "--wait-link", [&options](double seconds) { options.waitLink = seconds; },
        "Wait for the link program to end, at\nmost SECONDS; exit 1 when it fails or\n"
        "is still running");
}

void addWaitLockOption(CLI::App& command, CommandOptions& options) {
    addSecondsOption(
        command, "--wait-lock", [&options](double seconds) { options.waitLock = seconds; },
        "Wait at most SECONDS for a send in\nprogress in the app folder, then give\n"
        "up (default: 120)");
}

namespace {

// --no-launch: the command line the run would have started, on standard output.
class PrintingStarter : public ProgramStarter {
public:
    explicit PrintingStarter(std::ostream& out) : m_out(out) {}
    void start(const std::string& program, const std::vector<std::string>& words) override {
        // Program and words are joined by single blanks on one line, without quoting.
        m_out << program;
        for (const std::string& word : words)
            m_out << " " << word;
        m_out << "\n";
    }
    // Tells callers that nothing was started.
    bool launches() const override { return false; }

private:
    std::ostream& m_out;
};

// --wait-link: the target model's log is watched, and the program recorded as
// it starts, before the wait, so that a run killed while it waits still
// leaves its record.
std::unique_ptr<ProgramStarter> waitingStarter(Context& context, Frontend& frontend,
                                               double waitSeconds, const IniFile& settings,
                                               const std::string& target) {
    // An unknown target gives no model, and the starter then gets an empty log file name.
    const TargetModel* model = findTargetModel(target);
    auto recordStart = [&context, &frontend, target](const std::string& program,
                                                     long long processId) {
        LinkProcess process{processId, target, program, isoDateTime(currentDateTime())};
        // A failure to record the process is shown as a warning and does not stop the start.
        if (std::optional<std::string> warning = recordLinkProcess(context.appFolder, process))
            frontend.showWarning(*warning);
    };
    return std::make_unique<WaitingStarter>(
        waitSeconds, model ? linkLogFile(settings, *model).name : std::string(), recordStart);
}

} // namespace

std::unique_ptr<ProgramStarter> linkStarter(Context& context, Frontend& frontend,
                                            const CommandOptions& options, const IniFile& settings,
                                            const std::string& target) {
    // --no-launch wins over --wait-link; with neither, the program starts detached.
    if (options.noLaunch)
        return std::make_unique<PrintingStarter>(context.out);
    if (options.waitLink)
        return waitingStarter(context, frontend, *options.waitLink, settings, target);
    return std::make_unique<DetachedStarter>();
}

std::optional<std::string> linkProgramStillRunning(Context& context, Frontend& frontend,
                                                   const std::string& target,
                                                   const std::string& action, double waitSeconds) {
    // An Error while waiting becomes a warning and nullopt, the same result as no link program
    // still running.
    try {
        return waitForRunningLink(context.appFolder, target, waitSeconds, action);
    } catch (const Error& error) {
        frontend.showWarning(error.what());
        return std::nullopt;
    }
}

bool linkProgramSucceeded(Context& context, const ProgramStarter& starter) {
    std::optional<LinkOutcome> outcome = starter.outcome();
    // A starter with no outcome counts as success, and nothing is printed.
    if (!outcome)
        return true;
    // A program still running counts as failed even if exitCode is 0; the outcome text goes to out
    // on success and to err otherwise.
    bool succeeded = !outcome->stillRunning && outcome->exitCode == 0;
    (succeeded ? context.out : context.err) << linkOutcomeText(*outcome) << "\n";
    return succeeded;
}

int runTerminalCommand(Context& context, const CommandOptions& options,
                       const TerminalAction& action) {
    // Held in an optional so that a failing constructor can be caught and reported through a plain
    // frontend with the log off.
    std::optional<TerminalFrontend> frontend;
    try {
        frontend.emplace(context.out, context.err, context.errIsTerminal, options.log);
    } catch (const std::exception& error) {
        TerminalFrontend plain(context.out, context.err, context.errIsTerminal, false);
        reportError(plain, error);
        return Failure;
    }
    bool completed = false;
    try {
        completed = action(options, *frontend);
    } catch (const std::exception& error) {
        reportError(*frontend, error);
    }
    // The logs are printed even after the action threw, and a failure to print them makes the run
    // fail.
    try {
        frontend->printLogs(context.out);
    } catch (const std::exception& error) {
        reportError(*frontend, error);
        completed = false;
    }
    return completed ? Success : Failure;
}

} // namespace pondus::cli
