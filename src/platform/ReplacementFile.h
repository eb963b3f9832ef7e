#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace pondus {

// The new content of a file, written under a temporary name beside it and put
// in place of the file in one step when complete, so that a reader never sees
// half a file and a run that fails or is killed leaves the file as it was.
//
// The temporary file is created exclusively under a name of its own, so that
// no other writer and no symbolic link can own it. When the target is a
// symbolic link, the file it points to is replaced and the link stays a link.
// A target that exists keeps its permissions; one without write permission is
// refused, as opening it for writing would be.
//
//   ReplacementFile file(target);
//   bool done = file.isOpen() && file.write(bytes) && file.commit();
//   // on failure file.error() tells why; destroying it removes the temporary
class ReplacementFile {
public:
    explicit ReplacementFile(const std::filesystem::path& target);
    // Without a commit, removes the temporary file; the target stays untouched.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool isOpen() const { return m_handle != NoHandle; }

    // Buffered: bytes reach the temporary file in large blocks.
    bool write(std::string_view bytes);

    // Writes what is buffered, syncs the temporary file to disk and closes it.
    bool finishWriting();
    // Puts the written file in place of the target and makes the switch
    // durable. After finishWriting only.
    bool switchIn();
    // finishWriting, then switchIn.
    bool commit() { return finishWriting() && switchIn(); }

    // Why the last call failed.
    std::error_code error() const { return m_error; }

    // The file that is replaced (a symbolic link's end), and the temporary
    // file while there is one.
    const std::filesystem::path& target() const { return m_target; }
    const std::filesystem::path& temporary() const { return m_temporary; }

    // Removes the temporary files that replacements of target left behind
    // when their process was killed: target's name, a dot, 16 hexadecimal
    // digits and ".tmp", in target's folder. Nothing else is touched. Only
    // for files no other process is replacing at the same time.
    static void removeLeftovers(const std::filesystem::path& target);

private:
    static constexpr long long NoHandle = -1;

    bool flushBuffer();
    bool fail(std::error_code error);
    bool failNotOpen();
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    long long m_handle = NoHandle;
    bool m_written = false;
    std::string m_buffer;
    std::error_code m_error;
};

// Puts a complete file in place of target in one step and makes the switch
// durable, as switchIn does.
std::error_code putInPlace(const std::filesystem::path& file, const std::filesystem::path& target);

} // namespace pondus
