#pragma once

#include "cli/Cli.h"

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

} // namespace pondus::test
