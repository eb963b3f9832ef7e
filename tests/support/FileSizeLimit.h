#pragma once

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace pondus::test {

#ifdef _WIN32

// Windows has no limit on the size of a process's files: the full-disk cases
// run on POSIX only. Tests ask Available and skip those cases here.
class FileSizeLimit {
public:
    static constexpr bool Available = false;
    static constexpr const char* Missing = "Windows has no per-process file size limit to make a "
                                           "full disk with";
    explicit FileSizeLimit(unsigned long long) {}
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

#else

// A full disk in miniature: while it lives, a write that would make a file of
// this process larger than the limit fails with EFBIG ("File too large")
// instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    static constexpr bool Available = true;
    static constexpr const char* Missing = "";
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};

#endif

} // namespace pondus::test
