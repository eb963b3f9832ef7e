#include "cli/CommandOptions.h"

#include "base/Frontend.h"
#include "cli/Cli.h"
#include "cli/TerminalFrontend.h"
#include "platform/Platform.h"

#include <cctype>
#include <optional>
#include <ostream>

namespace pondus::cli {

namespace {

// "DD/MM/YYYY", a date only.
std::optional<DateTime> parseChangedSinceDate(const std::string& text) {
    bool hasTime = false;
    std::optional<DateTime> date = parseDayMonthYear(text, &hasTime);
    return hasTime ? std::nullopt : date;
}

// "YYYY-MM-DDTHH:MM", to the minute.
std::optional<DateTime> parseClockMinute(const std::string& text) {
    if (text.size() != 16 || text[10] != 'T')
        return std::nullopt;
    return parseStoredDateTime(text);
}

} // namespace

std::optional<CommandOptions> parseOptions(const std::vector<std::string>& args,
                                           const std::set<std::string>& allowed,
                                           std::string& problem) {
    CommandOptions options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (!allowed.count(name)) {
            problem = "unknown option " + name;
            return std::nullopt;
        }
        if (name == "--no-launch") {
            options.noLaunch = true;
            continue;
        }
        if (name == "--log") {
            options.log = true;
            continue;
        }
        if (name == "--dry-run") {
            options.dryRun = true;
            continue;
        }
        if (name == "--json") {
            options.json = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            problem = name + " needs a value";
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (name == "--source") {
            options.source = value;
        } else if (name == "--target") {
            if (!options.target)
                options.target = value;
            options.targets.push_back(value);
        } else if (name == "--source-file") {
            options.sourceFile = value;
        } else if (name == "--target-file") {
            options.targetFile = value;
        } else if (name == "--changed-since" && value == "last") {
            options.changedSinceLast = true;
        } else if (name == "--changed-since") {
            options.changedSince = parseChangedSinceDate(value);
            if (!options.changedSince) {
                problem = "--changed-since needs a date DD/MM/YYYY or last, not " + value;
                return std::nullopt;
            }
        } else if (name == "--at") {
            options.at = parseClockMinute(value);
            if (!options.at) {
                problem = "--at needs a date and time YYYY-MM-DDTHH:MM, not " + value;
                return std::nullopt;
            }
        }
    }
    if (options.targets.size() > 1 && (options.targetFile || options.dryRun)) {
        problem = std::string(options.targetFile ? "--target-file" : "--dry-run") +
                  " goes with one --target";
        return std::nullopt;
    }
    // send prints JSON only for a preview; check always can.
    if (options.json && !options.dryRun && allowed.count("--dry-run")) {
        problem = "--json goes with --dry-run";
        return std::nullopt;
    }
    return options;
}

int runTerminalCommand(Context& context, const std::vector<std::string>& args,
                       const TerminalCommand& command, const TerminalAction& action) {
    std::string problem;
    std::optional<CommandOptions> options = parseOptions(args, command.allowed, problem);
    if (!options) {
        context.err << "pondus-cli " << command.name << ": " << problem << "\n" << command.usage;
        return UsageError;
    }
    std::unique_ptr<InstanceLock> lock = takeInstanceLock(context);
    if (!lock)
        return Failure;

    std::optional<TerminalFrontend> frontend;
    try {
        frontend.emplace(context.out, context.err, context.errIsTerminal, options->log);
    } catch (const std::exception& error) {
        TerminalFrontend plain(context.out, context.err, context.errIsTerminal, false);
        reportError(plain, error.what());
        return Failure;
    }
    bool completed = false;
    try {
        completed = action(*options, *frontend);
    } catch (const std::exception& error) {
        reportError(*frontend, error.what());
    }
    try {
        frontend->printLogs(context.out);
    } catch (const std::exception& error) {
        reportError(*frontend, error.what());
        completed = false;
    }
    return completed ? Success : Failure;
}

} // namespace pondus::cli
