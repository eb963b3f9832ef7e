#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pondus {

// One run at a time in a folder, among all processes and users whatever their
// temporary folder: an advisory lock (flock; LockFileEx on Windows) on the lock
// file FileName in it. Sends, restores and settings stores hold the lock of the
// app folder for their duration. A thread that holds it takes it again at once
// (a send stores settings); another thread of the same process waits like any
// other process. The kernel releases it however its holder ends. Its holder
// writes who it is into the lock file, for the message of a run that gave up.
class FolderLock {
public:
    static constexpr const char* FileName = "Pondus.lock";
    // How long a run waits for the run in progress unless told otherwise.
    static constexpr double DefaultWaitSeconds = 120;

    // Waits while another holds the lock, at most waitSeconds when given;
    // nothing when it is still held then. Throws an Error that names the lock
    // file when it cannot be opened: a symbolic link at its name, for one.
    static std::unique_ptr<FolderLock> acquire(const std::filesystem::path& folder,
                                               std::optional<double> waitSeconds = std::nullopt);
    // Who holds or last held the lock of folder, as the holder wrote it:
    // "process 4711 (pondus-cli) since 2026-12-14T06:30:00"; empty when unknown.
    static std::string holderOf(const std::filesystem::path& folder);
    // A folder's name text is in the system's code page, which only
    // pathOfName turns into a path on Windows: no conversion of the standard
    // library's.
    static std::unique_ptr<FolderLock> acquire(const std::string&,
                                               std::optional<double> = std::nullopt) = delete;
    static std::string holderOf(const std::string&) = delete;

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    explicit FolderLock(std::filesystem::path file) : m_file(std::move(file)) {}
    std::filesystem::path m_file;
};

#ifndef _WIN32
// Opens the lock file at path for an advisory lock, creating it when missing.
// Never through a symbolic link: one placed at that name, in a folder that
// others can write to above all, would have us create or lock the file it
// points to; it throws an Error that names the lock file. -1, with errno set,
// when the file cannot be opened otherwise.
int openLockFile(const std::filesystem::path& path);
#endif

} // namespace pondus
