#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace pondus::cli {

enum ExitCode { Success = 0, Failure = 1, UsageError = 2 };

// What every subcommand works with: the app folder (already the current folder)
// and the two output streams, swappable so that tests compare them byte for byte.
struct Context {
    std::string appFolder;
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
};

// Runs "pondus-cli [--app-dir DIR] COMMAND ...", "pondus-cli --version" or
// "pondus-cli [COMMAND] --help"; args excludes the program name. A usage error
// is one line on err and exit status 2.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        bool errIsTerminal = false);

// The body of the command that the command line names, bound to its options.
using CommandBody = std::function<int(Context&)>;

// The subcommands. Each adds its name, its options and their help to the
// parser; when the command line names it, chosen becomes its body. A value or
// a combination of options that the command refuses throws a CLI11 error,
// which makes a usage error.
void addSendCommand(CLI::App& parser, CommandBody& chosen);
void addConvertCommand(CLI::App& parser, CommandBody& chosen);
void addConfigCommand(CLI::App& parser, CommandBody& chosen);
void addHistoryCommand(CLI::App& parser, CommandBody& chosen);
void addCheckCommand(CLI::App& parser, CommandBody& chosen);
void addRestoreCommand(CLI::App& parser, CommandBody& chosen);

} // namespace pondus::cli
