#include "shell/FilePacker.h"

#include "base/Error.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <zlib.h>

namespace pondus {

namespace {

constexpr size_t MostNumberBytes = (sizeof(size_t) * 8 + 6) / 7;

void putNumber(std::string& out, size_t number) {
    char bytes[MostNumberBytes];
    size_t count = 0;
    for (; number >= 0x80; number >>= 7)
        bytes[count++] = char((number & 0x7f) | 0x80);
    bytes[count++] = char(number);
    out.append(bytes, count);
}

// A line as it differs from the line before, byte for byte in place: its
// length, then runs of bytes the same as the line before's at that place
// and bytes that differ, each run as its length (7-bit groups, low group
// first), the differing bytes following theirs. Scale files are lines of
// fixed-width or separated fields in which a few bytes change from one item
// to the next, so the coded lines are a fifth of the file, and zlib packs
// those several times quicker and smaller than the file itself.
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

// Reads what putLineDifference wrote; every bound is checked, so that a
// damaged copy fails rather than reading beyond it.
class DifferenceReader {
public:
    explicit DifferenceReader(std::string_view coded) : m_coded(coded) {}
    bool atEnd() const { return m_at == m_coded.size(); }
    size_t number() {
        size_t value = 0;
        for (int shift = 0; shift < int(sizeof(size_t) * 8); shift += 7) {
            if (m_at >= m_coded.size())
                damaged();
            auto group = static_cast<unsigned char>(m_coded[m_at++]);
            value |= size_t(group & 0x7f) << shift;
            if (!(group & 0x80))
                return value;
        }
        damaged();
    }
    std::string_view bytes(size_t count) {
        if (count > m_coded.size() - m_at)
            damaged();
        std::string_view taken = m_coded.substr(m_at, count);
        m_at += count;
        return taken;
    }
    [[noreturn]] static void damaged() { throw Error("the kept copy is damaged"); }

private:
    std::string_view m_coded;
    size_t m_at = 0;
};

std::string linesOfDifferences(std::string_view coded, uint64_t size) {
    DifferenceReader reader(coded);
    std::string bytes, line, previous;
    bytes.reserve(size_t(size));
    for (bool first = true; !reader.atEnd(); first = false) {
        if (!first)
            bytes += '\n';
        size_t length = reader.number();
        if (length > size - bytes.size())
            DifferenceReader::damaged();
        line.clear();
        while (line.size() < length) {
            size_t same = reader.number();
            if (same > previous.size() - std::min(previous.size(), line.size()) ||
                same > length - line.size())
                DifferenceReader::damaged();
            line.append(previous, line.size(), same);
            size_t differing = reader.number();
            if (differing > length - line.size())
                DifferenceReader::damaged();
            line += reader.bytes(differing);
        }
        bytes += line;
        previous.swap(line);
    }
    if (bytes.size() != size)
        DifferenceReader::damaged();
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
    const size_t most = size_t(size) + (size_t(size) + 1) * 4 * MostNumberBytes;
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
        DifferenceReader::damaged();
    return linesOfDifferences(coded, size);
}

} // namespace pondus
