#include "shell/history/Damage.h"

#include "base/DateTime.h"
#include "platform/Paths.h"

#include <sqlite3.h>
#include <system_error>

namespace pondus::history {

namespace {

std::filesystem::path withJournalSuffix(std::filesystem::path file) {
    return file += "-journal";
}

// Moves the file to the name, unless something has that name already: a
// second link to the file fails there, where a rename would replace it. A file
// system without links gets a rename to the name, found free just before.
std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to) {
    std::error_code error, ignored;
    std::filesystem::create_hard_link(from, to, error);
    if (!error) {
        if (std::filesystem::remove(from, error); error)
            std::filesystem::remove(to, ignored);
        return error;
    }
    if (error == std::errc::file_exists || std::filesystem::exists(to, ignored))
        return std::make_error_code(std::errc::file_exists);
    std::filesystem::rename(from, to, error);
    return error;
}

// Enough copies for every damaged history that a second can see; a bound, so
// that a folder that claims every name cannot keep the move going.
constexpr int MostCopiesPerSecond = 1000;

// Moves the damaged history, with its journal, to a copy of its own:
// History.damaged-<time>.db, else History.damaged-<time>-2.db and so on, never
// over an earlier copy. The copy's name, or the reason it could not be moved.
std::error_code moveAside(const std::filesystem::path& file, std::filesystem::path& copy) {
    std::string stamp = isoDateTime(currentDateTime());
    std::erase(stamp, ':');
    std::error_code error = std::make_error_code(std::errc::file_exists);
    for (int number = 1; number <= MostCopiesPerSecond && error == std::errc::file_exists;
         ++number) {
        std::string suffix = number == 1 ? "" : "-" + std::to_string(number);
        copy = file.parent_path() / ("History.damaged-" + stamp + suffix + ".db");
        std::error_code ignored;
        if (!std::filesystem::exists(withJournalSuffix(copy), ignored))
            error = moveWithoutReplacing(file, copy);
    }
    if (error)
        return error;
    std::error_code ignored;
    std::filesystem::path journal = withJournalSuffix(file);
    // A journal left beside the new history could be played back into it.
    if (std::filesystem::exists(journal, ignored) &&
        moveWithoutReplacing(journal, withJournalSuffix(copy)))
        std::filesystem::remove(journal, ignored);
    return {};
}

} // namespace

sqlite::Error damage(const std::string& problem) {
    return {SQLITE_CORRUPT, problem};
}

bool isDamage(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

MovedAside moveAsideDamaged(const std::filesystem::path& file, const std::string& problem) {
    std::string damaged = "The send history " + nameText(file) + " is damaged (" + problem + ")";
    std::filesystem::path copy;
    if (std::error_code error = moveAside(file, copy))
        return {std::nullopt, damaged + " and could not be moved aside: " + error.message()};
    return {copy, damaged + "; it was moved to " + nameText(copy) + " and a new one starts"};
}

} // namespace pondus::history
