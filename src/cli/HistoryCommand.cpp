/*
 * Adds the history command, which lists runs of the send history as a table or as a JSON array,
 * optionally only those of one target model or the last N runs. The model name is checked against
 * the known target models before the history is read. A damaged history that was moved aside is
 * reported on standard error and listed as empty; any other read error fails the command. Each
 * entry and link-program field maps onto one JSON key, and absent optional values are written as
 * null.
 */
#include "base/Error.h"
#include "cli/Cli.h"
#include "cli/CommandOptions.h"
#include "exports/TargetModels.h"
#include "shell/History.h"

#include <CLI/CLI.hpp>
#include <climits>
#include <iomanip>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

namespace pondus::cli {

namespace {

// An empty target means every model and an empty last means every run. The --last parser keeps
// last between 1 and INT_MAX.
struct HistoryOptions {
    std::optional<std::string> target;
    std::optional<int> last;
    bool json = false;
};

// Every key appears even when there is no outcome: exit_code, seconds and process_id become null,
// still_running false and log_lines an empty array. A reader of the JSON therefore always finds
// the same keys. process_id is also null when the recorded value tests false.
nlohmann::ordered_json linkJson(const HistoryLinkProgram& link) {
    const std::optional<LinkOutcome>& outcome = link.outcome;
    return {
        {"program", link.program},
        {"parameters", link.parameters},
        {"started", link.started},
        {"exit_code",
         outcome && outcome->exitCode ? nlohmann::ordered_json(*outcome->exitCode) : nullptr},
        {"seconds", outcome ? nlohmann::ordered_json(outcome->seconds) : nullptr},
        {"still_running", outcome && outcome->stillRunning},
        {"process_id",
         outcome && outcome->processId ? nlohmann::ordered_json(outcome->processId) : nullptr},
        {"log_lines", outcome ? outcome->logLines : std::vector<std::string>{}},
    };
}

// files is always an array, possibly empty. link_program is null when the entry has no link
// program, and changed_since and restored_from are null when unset.
nlohmann::ordered_json entryJson(const HistoryEntry& entry) {
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for (const HistoryFile& file : entry.files)
        files.push_back({{"name", file.name}, {"bytes", file.bytes}, {"sha256", file.sha256}});
    nlohmann::ordered_json link = nullptr;
    if (entry.linkProgram)
        link = linkJson(*entry.linkProgram);
    return {
        {"run", entry.run},
        {"started", entry.started},
        {"finished", entry.finished},
        {"source", entry.source},
        {"target", entry.target},
        {"outcome", entry.outcome},
        {"message", entry.message},
        {"records", entry.records},
        {"changed_since",
         entry.changedSince ? nlohmann::ordered_json(*entry.changedSince) : nullptr},
        {"files", files},
        {"link_program", link},
        {"restored_from",
         entry.restoredFrom ? nlohmann::ordered_json(*entry.restoredFrom) : nullptr},
    };
}

void printJson(std::ostream& out, const std::vector<HistoryEntry>& entries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const HistoryEntry& entry : entries)
        list.push_back(entryJson(entry));
    // With error_handler_t::replace, invalid UTF-8 in names or messages is written as replacement
    // characters instead of making dump throw.
    out << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// Columns have fixed widths; a longer value is not cut but pushes the columns after it to the
// right. Target, source and message go through escapeControlBytes.
void printTable(std::ostream& out, const std::vector<HistoryEntry>& entries) {
    if (entries.empty()) {
        out << "The send history is empty\n";
        return;
    }
    // The header widths match the row widths below: Run right-aligned in 5, Started 21, Outcome
    // 11, Records right-aligned in 8, Target 31 and Source 15, with Message running to the line
    // end.
    out << std::right << std::setw(5) << "Run"
        << "  " << std::left << std::setw(21) << "Started" << std::setw(11) << "Outcome"
        << std::right << std::setw(8) << "Records"
        << "  " << std::left << std::setw(31) << "Target" << std::setw(15) << "Source"
        << "Message\n";
    for (const HistoryEntry& entry : entries) {
        out << std::right << std::setw(5) << entry.run << "  " << std::left << std::setw(21)
            << entry.started << std::setw(11) << entry.outcome << std::right << std::setw(8)
            << entry.records << "  " << std::left << std::setw(31)
            << escapeControlBytes(entry.target) << std::setw(15) << escapeControlBytes(entry.source)
            << escapeControlBytes(entry.message) << "\n";
        // Indented lines under a row give the run this one restored and the link program's
        // recorded outcome, when each is present.
        if (entry.restoredFrom)
            out << "       restored from run " << *entry.restoredFrom << "\n";
        if (entry.linkProgram && entry.linkProgram->outcome)
            out << "       " << linkOutcomeText(*entry.linkProgram->outcome) << "\n";
    }
}

int runHistoryCommand(Context& context, const HistoryOptions& options) {
    // An unknown model fails with an unknown-model line on standard error before any history is
    // read.
    if (options.target && !findTargetModel(*options.target)) {
        context.err << "unknown-model: " << unknownModelText(*options.target) << "\n";
        return Failure;
    }
    std::vector<HistoryEntry> entries;
    try {
        entries = readHistory(context.appFolder, options.target, options.last);
    } catch (const HistoryMovedAside& moved) {
        // A damaged history, moved aside: said on standard error, read as none.
        context.err << moved.what() << "\n";
    } catch (const Error& error) {
        context.err << error.what() << "\n";
        return Failure;
    }
    (options.json ? printJson : printTable)(context.out, entries);
    return Success;
}

} // namespace

void addHistoryCommand(CLI::App& parser, CommandBody& chosen) {
    auto options = std::make_shared<HistoryOptions>();
    CLI::App* command = parser.add_subcommand("history", "Lists the runs of the send history");
    command->add_option("--target", options->target, "Only the runs of this target model");
    command
        ->add_option_function<std::string>(
            "--last",
            [options](const std::string& text) {
                // Blanks, fractions and out-of-range text fail. For example, "5" gives 5, while
                // "0", "-1" or "2.5" raise a validation error quoting the escaped text. The
                // INT_MAX bound keeps the cast to int exact.
                std::optional<int64_t> last = wholeNumberIn(text, 1, INT_MAX);
                if (!last)
                    throw CLI::ValidationError("--last", "needs a whole number above 0, not " +
                                                             escapeControlBytes(text));
                options->last = int(*last);
            },
            "Only the last N runs")
        ->type_name("N");
    command->add_flag("--json", options->json, "The runs as a JSON array");
    command->callback([options, &chosen] {
        chosen = [options](Context& context) { return runHistoryCommand(context, *options); };
    });
}

} // namespace pondus::cli
