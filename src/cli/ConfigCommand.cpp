/*
 * Adds the config command with its get and set subcommands, which read or write one value of the
 * settings file in the app folder. One shared ConfigOptions is filled by whichever subcommand is
 * parsed. That subcommand's callback only stores a body in chosen. The settings are opened and
 * touched later, when that body runs with the Context.
 */
#include "base/Error.h"
#include "base/Frontend.h"
#include "cli/Cli.h"
#include "shell/Startup.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>

namespace pondus::cli {

namespace {

// Filled by parsing: get uses section, key and defaultValue, while set uses section, key and
// value.
struct ConfigOptions {
    std::string section;
    std::string key;
    std::string value;        // set
    std::string defaultValue; // get --default
};

int runConfigGet(Context& context, const ConfigOptions& options) {
    IniFile settings = openSettingsFile(context.appFolder);
    // A missing key prints defaultValue, which stays empty unless --default is given; the value
    // always ends with a newline.
    context.out << settings.readString(options.section, options.key, options.defaultValue) << "\n";
    return Success;
}

int runConfigSet(Context& context, const ConfigOptions& options) {
    IniFile settings = openSettingsFile(context.appFolder);
    try {
        // A write or flush failure thrown as Error becomes the general error text and Failure; any
        // other exception passes on to the caller.
        settings.writeString(options.section, options.key, options.value);
        settings.flush();
    } catch (const Error& error) {
        context.err << generalErrorText(error.what()) << "\n";
        return Failure;
    }
    return Success;
}

void addSectionAndKey(CLI::App& command, ConfigOptions& options) {
    command.add_option("SECTION", options.section, "The section, any letter case")->required();
    command.add_option("KEY", options.key, "The key, any letter case")->required();
}

} // namespace

void addConfigCommand(CLI::App& parser, CommandBody& chosen) {
    auto options = std::make_shared<ConfigOptions>();
    CLI::App* config = parser.add_subcommand("config", "Reads or stores a value of the settings");
    // Exactly one of get or set must follow config.
    config->require_subcommand(1);

    CLI::App* get = config->add_subcommand("get", "Prints a value of the settings");
    addSectionAndKey(*get, *options);
    get->add_option("--default", options->defaultValue,
                    "What a missing key reads as (default: empty)");
    // Runs once parsing has matched get; the stored body holds its own copy of the shared pointer,
    // so the options outlive this function.
    get->callback([options, &chosen] {
        chosen = [options](Context& context) { return runConfigGet(context, *options); };
    });

    CLI::App* set = config->add_subcommand("set", "Stores a value in the settings");
    addSectionAndKey(*set, *options);
    set->add_option("VALUE", options->value, "The value, stored as given")->required();
    set->callback([options, &chosen] {
        chosen = [options](Context& context) { return runConfigSet(context, *options); };
    });
}

} // namespace pondus::cli
