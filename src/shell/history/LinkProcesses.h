#pragma once

#include "data/Sqlite.h"
#include "shell/history/Entry.h"

#include <cstdint>
#include <optional>
#include <string>

// The rows of LinkProcesses (see LinkProcess).
namespace pondus::history {

void insertLinkProcess(sqlite::Database& db, const LinkProcess& process);

// The run that started the process, once it is recorded: the link program's
// row becomes that run's (one is added when its start went unrecorded).
void assignLinkProcess(sqlite::Database& db, int64_t runId, const LinkProcess& process);

// The link program last started for the target model; nothing when none was
// recorded.
std::optional<LinkProcess> lastLinkProcess(sqlite::Database& db, const std::string& target);

} // namespace pondus::history
