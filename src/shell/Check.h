#pragma once

#include "base/DateTime.h"

#include <string>
#include <vector>

namespace pondus {

class IniFile;

// What would make a scale file wrong without any error, found before a send.
// The kinds are stable names that scripts may rely on.
struct CheckProblem {
    std::string kind;   // "width-zero", "price-cut", "negative-price", ...
    std::string target; // the target model, "" for a problem of the source
    std::string message;
    std::vector<std::string> items; // PLU codes, possibly none
};

struct CheckRequest {
    std::string source;
    std::vector<std::string> targets;
    DateTime clock; // the today and now that decide promotion prices
};

// Reads the settings and the store database as a send of each target would,
// writes nothing and takes no lock, and lists every problem found.
std::vector<CheckProblem> runCheck(const CheckRequest& request, const std::string& appFolder,
                                   IniFile& settings);

} // namespace pondus
