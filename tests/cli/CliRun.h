#pragma once

#include "cli/Cli.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace pondus::test {

// What pondus-cli gave back, run in the test's own process.
struct Result {
    int code;
    std::string out;
    std::string err;
};

inline Result runCli(const std::vector<std::string>& args, bool errIsTerminal = false) {
    std::ostringstream out, err;
    int code = cli::run(args, out, err, errIsTerminal);
    return {code, out.str(), err.str()};
}

inline Result runCliIn(const std::filesystem::path& app, std::vector<std::string> args) {
    args.insert(args.begin(), {"--app-dir", app.string()});
    return runCli(args);
}

// The app folder's send history, newest run first.
inline nlohmann::json historyOf(const std::filesystem::path& app) {
    Result result = runCliIn(app, {"history", "--json"});
    EXPECT_EQ(result.code, 0) << result.err;
    return nlohmann::json::parse(result.out);
}

} // namespace pondus::test
