#pragma once

#include "data/Sqlite.h"
#include "shell/history/Store.h"

#include <cstdint>
#include <optional>
#include <string>

// The last completed sends of each target model whose files the history
// keeps, packed, for a restore: KeptSends and KeptFiles.
namespace pondus::history {

// The run's files and the records its scale files hold join the kept sends of
// its target model.
void addKeptSend(sqlite::Database& db, const HistoryEntry& entry, int64_t runId,
                 const KeptFiles& kept);

// The kept sends of the target model beyond the newest keepSends go.
void dropKeptSendsBeyond(sqlite::Database& db, const HistoryEntry& entry, const KeptFiles& kept);

// The kept send of run number run of the target model, else the completed
// send before its last one; fails as noKeptSend when there is none.
KeptSend readKeptSend(sqlite::Database& db, const std::string& target, std::optional<int64_t> run);

// Fails with an Error that says why there is no kept send to restore.
[[noreturn]] void noKeptSend(const std::string& target, std::optional<int64_t> run,
                             const std::string& why);

} // namespace pondus::history
