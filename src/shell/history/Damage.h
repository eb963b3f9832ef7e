#pragma once

#include "data/Sqlite.h"

#include <filesystem>
#include <optional>
#include <string>

// A damaged history, and moving it aside so that a new one starts.
namespace pondus::history {

// The failure of a history found damaged: SQLite's code for a damaged file,
// with the problem.
sqlite::Error damage(const std::string& problem);

// Whether a failure with SQLite's code means the history is damaged: it would
// fail every run alike.
bool isDamage(int code);

// A damaged history moved aside, so that the next run starts a new one, and
// the warning that says so; no copy when it could not be moved.
struct MovedAside {
    std::optional<std::filesystem::path> copy;
    std::string warning;
};

// Moves the damaged history, with its journal, to History.damaged-<time>.db
// beside it (-2, -3 ... when that name is taken), never over an earlier copy.
MovedAside moveAsideDamaged(const std::filesystem::path& file, const std::string& problem);

} // namespace pondus::history
