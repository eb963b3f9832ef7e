#include "shell/FilePacker.h"

#include "base/Error.h"
#include "base/PackedNumbers.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace pondus {

namespace {

void putNumber(std::string& out, size_t number) {
    char bytes[MostPackedNumberBytes];
    out.append(bytes, size_t(putPackedNumber(bytes, number) - bytes));
}

// How many bytes at the start of a and b are the same, of at most count;
// eight at a time where the machine's byte order allows.
size_t sameBytes(const char* a, const char* b, size_t count) {
    size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; at + 8 <= count; at += 8) {
            uint64_t x, y;
            std::memcpy(&x, a + at, 8);
            std::memcpy(&y, b + at, 8);
            if (x != y)
                return at + size_t(std::countr_zero(x ^ y) / 8);
        }
    }
    while (at < count && a[at] == b[at])
        ++at;
    return at;
}

void putLineDifference(std::string_view line, std::string_view previous, std::string& out) {
    putNumber(out, line.size());
    const size_t common = std::min(line.size(), previous.size());
    size_t at = 0;
    while (at < line.size()) {
        size_t same =
            sameBytes(line.data() + at, previous.data() + at, common - std::min(common, at));
        putNumber(out, same);
        at += same;
        size_t start = at;
        while (at < line.size() && !(at < common && line[at] == previous[at]))
            ++at;
        putNumber(out, at - start);
        out.append(line.substr(start, at - start));
    }
}

// A kept copy that ends too soon is damaged.
struct CopyCutShort {
    [[noreturn]] static void cutShort() { throw Error("the kept copy is damaged"); }
};

std::string linesOfDifferences(std::string_view coded, uint64_t size) {
    PackedReader<CopyCutShort> reader(coded);
    std::string bytes, line, previous;
    bytes.reserve(size_t(size));
    for (bool first = true; !reader.atEnd(); first = false) {
        if (!first)
            bytes += '\n';
        size_t length = reader.number();
        if (length > size - bytes.size())
            CopyCutShort::cutShort();
        line.clear();
        while (line.size() < length) {
            size_t same = reader.number();
            if (same > previous.size() - std::min(previous.size(), line.size()) ||
                same > length - line.size())
                CopyCutShort::cutShort();
            line.append(previous, line.size(), same);
            size_t differing = reader.number();
            if (differing > length - line.size())
                CopyCutShort::cutShort();
            line += reader.bytes(differing);
        }
        bytes += line;
        previous.swap(line);
    }
    if (bytes.size() != size)
        CopyCutShort::cutShort();
    return bytes;
}

} // namespace

// One file's copy: its bytes wait in a block until there is a block's worth
// of them; on the packing thread each block's lines are coded against the
// line before (putLineDifference) and the coded lines go through zlib.
class FilePacker::Stream : public FileCopy {
public:
    explicit Stream(FilePacker& packer) : m_packer(packer) {
        // The fastest level: the coded lines pack well enough, and higher
        // levels gain little more.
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

    // On the packing thread.
    void pack(std::string_view bytes, bool last) {
        if (!m_ok)
            return;
        codeLines(bytes, last);
        deflateCoded(last);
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

    // The lines that end in the bytes, and the last one when the file ends;
    // a line that goes on into the next block waits in m_line.
    // The line before is looked at where it lies, in the block or in
    // m_line, and copied only when its block is done with.
    void codeLines(std::string_view bytes, bool last) {
        for (size_t end; (end = bytes.find('\n')) != std::string_view::npos;
             bytes.remove_prefix(end + 1)) {
            if (m_line.empty()) {
                codeLine(bytes.substr(0, end));
            } else {
                m_line.append(bytes.substr(0, end));
                codeLine(m_line);
                m_lineBefore.swap(m_line);
                m_previous = m_lineBefore;
                m_line.clear();
            }
        }
        if (last) {
            m_line.append(bytes);
            codeLine(m_line);
            return;
        }
        keepPrevious();
        m_line.append(bytes);
    }
    void codeLine(std::string_view line) {
        putLineDifference(line, m_previous, m_coded);
        m_previous = line;
    }
    void keepPrevious() {
        if (m_previous.data() != m_lineBefore.data()) {
            m_lineBefore.assign(m_previous);
            m_previous = m_lineBefore;
        }
    }

    void deflateCoded(bool last) {
        m_zlib.next_in = reinterpret_cast<Bytef*>(m_coded.data());
        m_zlib.avail_in = uInt(m_coded.size());
        int code = Z_OK;
        do {
            size_t used = m_packed.size();
            m_packed.resize(used + std::max<size_t>(m_coded.size() / 8, 16 * 1024));
            m_zlib.next_out = reinterpret_cast<Bytef*>(m_packed.data() + used);
            m_zlib.avail_out = uInt(m_packed.size() - used);
            code = deflate(&m_zlib, last ? Z_FINISH : Z_NO_FLUSH);
            m_packed.resize(m_packed.size() - m_zlib.avail_out);
        } while (code == Z_OK && (m_zlib.avail_in > 0 || (last && code != Z_STREAM_END)));
        if (code == Z_STREAM_ERROR || (last && code != Z_STREAM_END))
            m_ok = false;
        m_coded.clear();
    }

    FilePacker& m_packer;
    z_stream m_zlib{};
    bool m_ok = false;
    bool m_done = false;
    std::string m_block;
    std::string m_line;          // the start of a line that goes on in the next block
    std::string_view m_previous; // the line before
    std::string m_lineBefore;    // the line before, once its block is gone
    std::string m_coded;         // the block's lines, coded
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
    // Coded, a line takes at most its bytes and the numbers of one run;
    // inflating stops beyond that, as a damaged copy could ask for any size.
    const size_t most = size_t(size) + (size_t(size) + 1) * 4 * MostPackedNumberBytes;
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK)
        throw Error("the kept copy cannot be unpacked");
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    zlib.avail_in = uInt(packed.size());
    std::string coded;
    int code = Z_OK;
    while (code == Z_OK && coded.size() < most) {
        size_t used = coded.size();
        coded.resize(std::min(most, used + std::max<size_t>(used, 64 * 1024)));
        zlib.next_out = reinterpret_cast<Bytef*>(coded.data() + used);
        zlib.avail_out = uInt(coded.size() - used);
        code = inflate(&zlib, Z_NO_FLUSH);
        coded.resize(coded.size() - zlib.avail_out);
    }
    bool whole = code == Z_STREAM_END && zlib.avail_in == 0;
    inflateEnd(&zlib);
    if (!whole)
        CopyCutShort::cutShort();
    return linesOfDifferences(coded, size);
}

} // namespace pondus
