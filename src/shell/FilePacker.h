#pragma once

#include "exports/FileCopies.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace pondus {

// Packs the files of a send while they are written, each line coded against
// the line before and the coded lines through zlib, so that the send history
// can keep them. The packing runs on a thread of its own: the send goes on
// writing meanwhile, and only blocks of BlockSize wait in memory, never a
// whole file.
class FilePacker : public FileCopies {
public:
    FilePacker();
    ~FilePacker() override;
    FilePacker(const FilePacker&) = delete;
    FilePacker& operator=(const FilePacker&) = delete;

    FileCopy* copyOf(const std::string& name) override;

    // Waits for the packing to end; the packed bytes of the file of this
    // name, handed over once, or nothing when it was not written or could not
    // be packed.
    std::optional<std::string> packedOf(const std::string& name);

    static constexpr size_t BlockSize = 64 * 1024;

private:
    class Stream;
    struct Block {
        Stream* stream;
        std::string bytes;
        bool last;
    };

    void post(Block block);
    void packBlocks();
    void finishAll();

    // In the order asked for; a name asked for again (two files of a run
    // under one name) gets a stream of its own, and the last one counts.
    std::vector<std::pair<std::string, std::unique_ptr<Stream>>> m_streams;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Block> m_queue;
    size_t m_pending = 0; // blocks posted and not yet packed
    bool m_stopping = false;
    bool m_finished = false;
    std::thread m_worker;
};

// The bytes of a file packed by FilePacker; fails with an Error when the
// packed bytes are damaged or do not unpack to size bytes.
std::string unpackFile(std::string_view packed, uint64_t size);

} // namespace pondus
