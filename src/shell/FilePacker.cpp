#include "shell/FilePacker.h"

#include "base/Error.h"

#include <zlib.h>

namespace pondus {

// One file's deflate stream, fed on the packing thread only; its bytes wait
// in a block until there is a block's worth of them.
class FilePacker::Stream : public FileCopy {
public:
    explicit Stream(FilePacker& packer) : m_packer(packer) {
        // The fastest level: the files are text of a few kinds of lines, and
        // level 1 packs them to an eighth; higher levels gain little more.
        m_ok = deflateInit(&m_zlib, 1) == Z_OK;
        m_block.reserve(BlockSize);
    }
    ~Stream() override {
        if (m_ok)
            deflateEnd(&m_zlib);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void append(std::string_view bytes) override {
        m_block += bytes;
        if (m_block.size() >= BlockSize)
            handOver(false);
    }
    void close() { handOver(true); }

    void pack(std::string_view bytes, bool last) {
        if (!m_ok)
            return;
        m_zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_zlib.avail_in = uInt(bytes.size());
        int code = Z_OK;
        do {
            size_t used = m_packed.size();
            m_packed.resize(used + std::max<size_t>(bytes.size() / 4, 64 * 1024));
            m_zlib.next_out = reinterpret_cast<Bytef*>(m_packed.data() + used);
            m_zlib.avail_out = uInt(m_packed.size() - used);
            code = deflate(&m_zlib, last ? Z_FINISH : Z_NO_FLUSH);
            m_packed.resize(m_packed.size() - m_zlib.avail_out);
        } while (code == Z_OK && (m_zlib.avail_in > 0 || (last && code != Z_STREAM_END)));
        if (code == Z_STREAM_ERROR || (last && code != Z_STREAM_END))
            m_ok = false;
        m_done = last;
    }
    std::optional<std::string> takePacked() {
        if (!m_ok || !m_done)
            return std::nullopt;
        return std::move(m_packed);
    }

private:
    void handOver(bool last) {
        m_packer.post({this, std::move(m_block), last});
        m_block = std::string();
        if (!last)
            m_block.reserve(BlockSize);
    }

    FilePacker& m_packer;
    z_stream m_zlib{};
    bool m_ok = false;
    bool m_done = false;
    std::string m_block;
    std::string m_packed;
};

FilePacker::FilePacker() : m_worker([this] { packBlocks(); }) {}

FilePacker::~FilePacker() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

FileCopy* FilePacker::copyOf(const std::string& name) {
    m_streams.emplace_back(name, std::make_unique<Stream>(*this));
    return m_streams.back().second.get();
}

void FilePacker::post(Block block) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(block));
        ++m_pending;
    }
    m_changed.notify_all();
}

void FilePacker::packBlocks() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        std::vector<Block> blocks = std::move(m_queue);
        m_queue.clear();
        lock.unlock();
        for (Block& block : blocks)
            block.stream->pack(block.bytes, block.last);
        lock.lock();
        m_pending -= blocks.size();
        m_changed.notify_all();
    }
}

void FilePacker::finishAll() {
    if (m_finished)
        return;
    m_finished = true;
    for (auto& [name, stream] : m_streams)
        stream->close();
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending == 0; });
}

std::optional<std::string> FilePacker::packedOf(const std::string& name) {
    finishAll();
    for (auto stream = m_streams.rbegin(); stream != m_streams.rend(); ++stream)
        if (stream->first == name)
            return stream->second->takePacked();
    return std::nullopt;
}

std::string unpackFile(std::string_view packed, uint64_t size) {
    std::string bytes(size_t(size), '\0');
    uLongf length = uLongf(size);
    int code = uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
                          reinterpret_cast<const Bytef*>(packed.data()), uLong(packed.size()));
    if (code != Z_OK || length != size)
        throw Error("the kept copy is damaged");
    return bytes;
}

} // namespace pondus
