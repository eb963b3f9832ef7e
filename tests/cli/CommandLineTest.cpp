#include "Version.h"
#include "cli/CliRun.h"
#include "shell/SendWorkflow.h"
#include "support/Process.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

using namespace pondus;
using namespace pondus::test;

namespace {

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> found;
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

// What a command's help lists: its options with their value ("--target TEXT",
// "--log"), its positionals ("SECTION") and its commands ("get"). --help
// itself is left out, since every command has it.
struct HelpEntries {
    std::set<std::string> options;
    std::set<std::string> commands;
};

HelpEntries helpEntries(const std::string& help) {
    HelpEntries entries;
    std::istringstream lines(help);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == ':' && line[0] != ' ') {
            section = line;
            continue;
        }
        // An entry stands two blanks in; its name column ends at two blanks.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ')
            continue;
        std::vector<std::string> name = words(line.substr(2, line.find("  ", 2) - 2));
        if (section == "Subcommands:")
            entries.commands.insert(name[0]);
        else if (section == "Positionals:")
            entries.options.insert(name[0]);
        else if (section == "Options:" && name[0] != "-h,--help")
            entries.options.insert(name.size() > 1 && name[1] != "..." ? name[0] + " " + name[1]
                                                                       : name[0]);
    }
    return entries;
}

// Every command without commands of its own ("send", "config get"), with what
// its help lists; "" is the program's own options.
std::map<std::string, std::set<std::string>> helpOfEveryCommand() {
    std::map<std::string, std::set<std::string>> found;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        std::string command = pending.back();
        pending.pop_back();
        std::vector<std::string> args = words(command);
        args.push_back("--help");
        Result help = runCli(args);
        EXPECT_EQ(help.code, 0) << command;
        HelpEntries entries = helpEntries(help.out);
        if (command.empty() || entries.commands.empty())
            found[command] = entries.options;
        for (const std::string& sub : entries.commands)
            pending.push_back(command.empty() ? sub : command + " " + sub);
    }
    return found;
}

// A text's summary of the command line: from the first line that starts with
// the program's name and "[--app-dir DIR]" (after the text's indent) to the
// next line that is empty or a fence; a line indented further continues the
// one before. The README has it fenced; README-windows.txt indented, with
// CR LF line ends.
struct Summary {
    const char* file;
    std::string program;
    std::string indent;
};

std::vector<std::string> summaryIn(const Summary& text) {
    std::istringstream lines(readFile(text.file));
    std::vector<std::string> block;
    const std::string command = text.indent + text.program + " ";
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (block.empty()) {
            if (line.rfind(command + "[--app-dir DIR]", 0) == 0)
                block.push_back(line.substr(text.indent.size()));
        } else if (line.empty() || line.rfind("```", 0) == 0) {
            break;
        } else if (line.rfind(command, 0) == 0) {
            block.push_back(line.substr(text.indent.size()));
        } else {
            block.back() += " " + line;
        }
    }
    return block;
}

// A summary line as the help's entries: "pondus-cli [--app-dir DIR] config
// get SECTION KEY [--default TEXT]" is {"--default TEXT", "SECTION", "KEY"}
// of "config get", and --app-dir DIR one of the program's own options. A
// value follows its option; the words before the first option or
// positional name the command.
void addReadmeLine(const std::string& line, std::map<std::string, std::set<std::string>>& found) {
    std::string plain = line;
    std::replace(plain.begin(), plain.end(), '[', ' ');
    std::replace(plain.begin(), plain.end(), ']', ' ');
    std::vector<std::string> tokens = words(plain);
    std::string command;
    std::set<std::string> entries;
    bool commandDone = false;
    for (size_t i = 1; i < tokens.size(); ++i) {
        const std::string& token = tokens[i];
        if (token == "..." || token == "|" || token == "--help" || token == "COMMAND")
            continue;
        if (token.rfind("--", 0) == 0) {
            // The program's own options come before the command.
            commandDone = !command.empty();
            bool hasValue = i + 1 < tokens.size() && tokens[i + 1][0] != '-' &&
                            tokens[i + 1] != "..." && tokens[i + 1] != "|";
            std::string entry = hasValue ? token + " " + tokens[++i] : token;
            (command.empty() ? found[""] : entries).insert(entry);
        } else if (!commandDone && std::islower(static_cast<unsigned char>(token[0]))) {
            command += (command.empty() ? "" : " ") + token;
        } else {
            commandDone = true;
            entries.insert(token);
        }
    }
    if (!command.empty())
        found[command].insert(entries.begin(), entries.end());
}

} // namespace

TEST(CommandLine, HelpOfEveryCommandGoesToStandardOutput) {
    struct Case {
        std::vector<std::string> args;
        std::string usage;
    } cases[] = {
        {{"--help"}, "Usage: pondus-cli [OPTIONS] SUBCOMMAND\n"},
        {{"-h"}, "Usage: pondus-cli [OPTIONS] SUBCOMMAND\n"},
        {{"send", "--help"}, "Usage: pondus-cli send [OPTIONS]\n"},
        {{"send", "--target", "CAS CL5000J", "-h"}, "Usage: pondus-cli send [OPTIONS]\n"},
        {{"convert", "--help"}, "Usage: pondus-cli convert [OPTIONS]\n"},
        {{"config", "--help"}, "Usage: pondus-cli config [OPTIONS] SUBCOMMAND\n"},
        {{"config", "get", "--help"}, "Usage: pondus-cli config get [OPTIONS] SECTION KEY\n"},
        {{"config", "set", "-h"}, "Usage: pondus-cli config set [OPTIONS] SECTION KEY VALUE\n"},
        {{"history", "--help"}, "Usage: pondus-cli history [OPTIONS]\n"},
        {{"check", "--help"}, "Usage: pondus-cli check [OPTIONS]\n"},
    };
    // Help runs nothing: the app folder stays empty, no lock is taken.
    TempFolder app;
    for (const Case& c : cases) {
        std::vector<std::string> args{"--app-dir", app.str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result result = runCli(args);
        EXPECT_EQ(result.code, 0) << c.usage;
        EXPECT_NE(result.out.find(c.usage), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("Exit status: 0 when"), std::string::npos) << result.out;
        EXPECT_EQ(result.err, "");
    }
    EXPECT_EQ(app.entries(), std::vector<std::string>{});
}

TEST(CommandLine, VersionGoesToStandardOutput) {
    Result result = runCli({"--version"});
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.out, std::string("pondus-cli ") + Version + "\n");
    EXPECT_EQ(result.err, "");
}

TEST(CommandLine, AUsageErrorIsOneLineThatSaysWhatWasWrong) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "pondus-cli: a command is needed: send, convert, config, history, check, restore"},
        {{"frobnicate"},
         "pondus-cli: unknown command frobnicate (the commands: send, convert, "
         "config, history, check, restore)"},
        {{"config"}, "pondus-cli config: a command is needed: get, set"},
        {{"config", "get", "GENERAL"}, "pondus-cli config get: KEY is required"},
        {{"send", "--bogus"}, "pondus-cli send: The following argument was not expected: --bogus"},
        {{"send", "--app-dir", "x"},
         "pondus-cli send: The following arguments were not "
         "expected: x --app-dir"},
        {{"send", "--json"}, "pondus-cli send: --json goes with --dry-run"},
        {{"send", "--target", "A", "--target", "B", "--target-file", "F"},
         "pondus-cli send: --target-file goes with one --target"},
        {{"send", "--at", "2026-03-01 10:00"},
         "pondus-cli send: --at: needs a date and time YYYY-MM-DDTHH:MM, not 2026-03-01 10:00"},
        {{"send", "--changed-since", "30/02/2026"},
         "pondus-cli send: --changed-since: needs a date DD/MM/YYYY or last, not 30/02/2026"},
        {{"history", "--last", "0x10"},
         "pondus-cli history: --last: needs a whole number above 0, not 0x10"},
        {{"convert", "--dry-run"},
         "pondus-cli convert: The following argument was not expected: --dry-run"},
    };
    for (const Case& c : cases) {
        Result result = runCli(c.args);
        EXPECT_EQ(result.code, 2) << c.line;
        EXPECT_EQ(result.err, c.line + "\n");
        EXPECT_EQ(result.out, "");
    }
    // A missing value, in CLI11's words.
    for (const char* option : {"--target", "--at", "--source-file"}) {
        Result result = runCli({"send", option});
        EXPECT_EQ(result.code, 2) << option;
        EXPECT_EQ(result.err.rfind(std::string("pondus-cli send: ") + option + ": ", 0), 0u)
            << result.err;
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    }
}

// Seconds and run numbers are whole numbers in range, nothing taken for one.
TEST(CommandLine, SecondsAndRunNumbersAreWholeNumbersInRange) {
    const std::string seconds = ": needs whole seconds from 0 to 86400, not ";
    const std::string run = "pondus-cli restore: --run: needs a run number from 1 to "
                            "9223372036854775807, not ";
    struct Case {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"send", "--wait-link", ""}, "pondus-cli send: --wait-link" + seconds},
        {{"send", "--wait-link", "1.5"}, "pondus-cli send: --wait-link" + seconds + "1.5"},
        {{"send", "--wait-lock", "86401"}, "pondus-cli send: --wait-lock" + seconds + "86401"},
        {{"restore", "--target", "CAS CL5000J", "--wait-lock=-1"},
         "pondus-cli restore: --wait-lock" + seconds + "-1"},
        {{"restore", "--target", "CAS CL5000J", "--run", "99999999999999999999"},
         run + "99999999999999999999"},
        {{"restore", "--target", "CAS CL5000J", "--run", "0"}, run + "0"},
        {{"restore", "--target", "CAS CL5000J", "--run", "7\x1b[2J"}, run + "7\\x1B[2J"},
    };
    for (const Case& c : cases) {
        Result result = runCli(c.args);
        EXPECT_EQ(result.code, 2) << c.line;
        EXPECT_EQ(result.err, c.line + "\n");
    }
}

// Texts are bytes: a value reaches the command as given, with bytes that are
// no UTF-8, brackets and braces that CLI11 could read as a list.
TEST(CommandLine, ValuesPassThroughAsGiven) {
    TempFolder app;
    app.write("Scale.ini", "");
    const std::string value = "\xC9TAL [A,B] {} -1";
    ASSERT_EQ(runCli({"--app-dir", app.str(), "config", "set", "S\xE9", "K", value}).code, 0);
    EXPECT_EQ(app.read("Scale.ini"), "[S\xE9]\r\nK=" + value + "\r\n");
    Result got = runCli({"--app-dir", app.str(), "config", "get", "S\xE9", "K"});
    EXPECT_EQ(got.out, value + "\n");
    got = runCli({"--app-dir", app.str(), "config", "get", "S", "X", "--default", "[\xFF]"});
    EXPECT_EQ(got.out, "[\xFF]\n");

    // A repeated option takes every value whole: this is one target, refused
    // by name before anything is written. The instance lock lies in the
    // temporary folder: one of this test's own.
    const char* savedTmpdir = std::getenv("TMPDIR");
    std::string saved = savedTmpdir ? savedTmpdir : "";
    setEnvironment("TMPDIR", app.str().c_str());
    Result send = runCli({"--app-dir", app.str(), "send", "--target", "\xC9[A,B]"});
    EXPECT_EQ(send.code, 1);
    setEnvironment("TMPDIR", savedTmpdir ? saved.c_str() : nullptr);
    EXPECT_NE(send.err.find("\"\xC9[A,B]\""), std::string::npos) << send.err;
}

// The summaries in the README and in README-windows.txt and the help list the
// same commands, and each command the same options with the same values.
TEST(CommandLine, TheReadmeSummariesMatchTheHelp) {
    const std::map<std::string, std::set<std::string>> help = helpOfEveryCommand();
    const Summary summaries[] = {{PONDUS_README, "pondus-cli", ""},
                                 {PONDUS_README_WINDOWS, "pondus-cli.exe", "    "}};
    for (const Summary& text : summaries) {
        SCOPED_TRACE(text.file);
        std::vector<std::string> summary = summaryIn(text);
        ASSERT_FALSE(summary.empty()) << "no summary of " << text.program;
        std::map<std::string, std::set<std::string>> readme;
        for (const std::string& line : summary)
            addReadmeLine(line, readme);
        for (const auto& [command, options] : help) {
            ASSERT_TRUE(readme.count(command)) << "no line of \"" << command << "\"";
            EXPECT_EQ(readme[command], options) << "the options of \"" << command << "\"";
        }
        for (const auto& [command, options] : readme)
            EXPECT_TRUE(help.count(command)) << "the help has no command \"" << command << "\"";
    }
}

#ifndef _WIN32
namespace {

// What the bash completion offers for the words of a command line, the last
// one being completed; one entry per line.
std::vector<std::string> completions(const TempFolder& folder, const std::string& commandLine) {
    // The shell starts in a folder that exists (a command run before may have
    // left this process in an app folder since removed).
    std::filesystem::current_path(folder.path());
    std::filesystem::path script =
        folder.write("complete.sh", "source \"$1\"\nCOMP_WORDS=(pondus-cli " + commandLine +
                                        ")\nCOMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n_pondus_cli\n"
                                        "printf '%s\\n' \"${COMPREPLY[@]}\" >\"$2\"\n");
    std::filesystem::path out = folder.path() / "replies";
    EXPECT_EQ(runProgram("/bin/bash", {script.string(), PONDUS_COMPLETION, out.string()}), 0);
    std::vector<std::string> replies;
    std::istringstream lines(readFile(out));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            replies.push_back(line);
    return replies;
}

std::set<std::string> optionNames(const std::set<std::string>& entries) {
    std::set<std::string> names{"--help"};
    for (const std::string& entry : entries)
        if (entry.rfind("--", 0) == 0)
            names.insert(entry.substr(0, entry.find(' ')));
    return names;
}

} // namespace

TEST(CommandLine, TheBashCompletionOffersTheHelpsOptions) {
    TempFolder folder;
    for (const auto& [command, options] : helpOfEveryCommand()) {
        std::vector<std::string> offered = completions(folder, command + " --");
        EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), optionNames(options))
            << "the options of \"" << command << "\"";
    }
    EXPECT_EQ(
        completions(folder, "--app-dir /srv/shop ''"),
        (std::vector<std::string>{"send", "convert", "config", "history", "check", "restore"}));
    EXPECT_EQ(completions(folder, "config ''"), (std::vector<std::string>{"get", "set"}));
    EXPECT_EQ(completions(folder, "send --changed-since ''"), std::vector<std::string>{"last"});
}

TEST(CommandLine, TheBashCompletionOffersTheNineModels) {
    TempFolder folder;
    std::vector<std::string> quoted;
    for (std::string_view model : targetModelNames())
        quoted.push_back("\"" + std::string(model) + "\"");
    EXPECT_EQ(completions(folder, "send --target '\"'"), quoted);
    EXPECT_EQ(completions(folder, "check --target 'CAS\\ CL5'"),
              (std::vector<std::string>{"CAS\\ CL5000J", "CAS\\ CL5500J", "CAS\\ CL5200J"}));
    EXPECT_EQ(completions(folder, "history --target ''").size(), targetModelNames().size());
}
#endif
