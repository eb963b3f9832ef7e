#include "shell/FilePacker.h"

#include "base/Error.h"
#include "base/PackedNumbers.h"
#include "shell/Deflate.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pondus {

namespace {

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

// The most bytes a line of this size takes coded: its length, and for each of
// at most as many runs as it has bytes two numbers (a number n takes at most
// 1 + n / 128 bytes) and its differing bytes.
size_t mostCodedBytes(size_t lineSize) {
    return MostPackedNumberBytes + 3 * lineSize + lineSize / 64;
}

// Writes the line at out as runs of bytes that are the same as in the line
// before and runs that differ; where the writing ended.
char* putLineDifference(std::string_view line, std::string_view previous, char* out) {
    out = putPackedNumber(out, line.size());
    const size_t common = std::min(line.size(), previous.size());
    size_t at = 0;
    while (at < line.size()) {
        size_t same =
            sameBytes(line.data() + at, previous.data() + at, common - std::min(common, at));
        out = putPackedNumber(out, same);
        at += same;
        size_t start = at;
        while (at < line.size() && !(at < common && line[at] == previous[at]))
            ++at;
        out = putPackedNumber(out, at - start);
        std::memcpy(out, line.data() + start, at - start);
        out += at - start;
    }
    return out;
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

// One file's copy: the lines are coded against the line before
// (putLineDifference) as their bytes arrive, and the coded lines go through
// zlib.
class FilePacker::Stream : public FileCopy {
public:
    Stream() {
        // The fastest level: the coded lines pack well enough, and higher
        // levels gain little more.
        m_open = deflateInit(&m_zlib, 1) == Z_OK;
        m_ok = m_open;
        // Set aside before the send's walk begins: grown during it, these
        // left the walk's own memory in pieces, and the walk took fresh pages
        // (about 300 more page faults in a send of 100,000 items).
        m_coded.reserve(2 * DeflateSize);
        m_packed.reserve(DeflateSize);
    }
    ~Stream() override {
        if (m_open)
            deflateEnd(&m_zlib);
    }
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    void append(std::string_view bytes) override {
        if (m_ok) {
            codeLines(bytes, false);
            if (m_coded.size() >= DeflateSize)
                deflateCoded(false);
        }
    }
    std::optional<std::string> takePacked() {
        if (!m_done && m_ok) {
            codeLines({}, true);
            deflateCoded(true);
        }
        m_done = true;
        if (!m_ok)
            return std::nullopt;
        return std::move(m_packed);
    }

private:
    // Coded lines go through zlib this many bytes or more at a time.
    static constexpr size_t DeflateSize = 64 * 1024;

    // The lines that end in the bytes, and the last one when the file ends;
    // a line that goes on in the next bytes waits in m_line. The line before
    // is looked at where it lies, in the bytes or in m_line, and copied only
    // when the bytes are done with.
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
    // Coded in a scratch buffer first, so that m_coded grows once per line.
    void codeLine(std::string_view line) {
        size_t most = mostCodedBytes(line.size());
        if (m_lineCoded.size() < most)
            m_lineCoded.resize(most);
        char* end = putLineDifference(line, m_previous, m_lineCoded.data());
        m_coded.append(m_lineCoded.data(), size_t(end - m_lineCoded.data()));
        m_previous = line;
    }
    void keepPrevious() {
        if (m_previous.data() != m_lineBefore.data()) {
            m_lineBefore.assign(m_previous);
            m_previous = m_lineBefore;
        }
    }

    void deflateCoded(bool last) {
        if (!deflateInto(m_zlib, std::string_view(m_coded), last, m_packed))
            m_ok = false;
        m_coded.clear();
    }

    z_stream m_zlib{};
    bool m_open = false; // the zlib stream is set up, and is to be ended
    bool m_ok = false;   // nothing has failed
    bool m_done = false;
    std::string m_line;          // the start of a line that goes on in the next bytes
    std::string_view m_previous; // the line before
    std::string m_lineBefore;    // the line before, once its bytes are gone
    std::string m_coded;         // the lines of the bytes, coded
    std::string m_lineCoded;     // one line, coded
    std::string m_packed;
};

FilePacker::FilePacker() = default;
FilePacker::~FilePacker() = default;

FileCopy* FilePacker::copyOf(const std::string& name) {
    m_streams.emplace_back(name, std::make_unique<Stream>());
    return m_streams.back().second.get();
}

std::optional<std::string> FilePacker::packedOf(const std::string& name) {
    for (auto stream = m_streams.rbegin(); stream != m_streams.rend(); ++stream)
        if (stream->first == name)
            return stream->second->takePacked();
    return std::nullopt;
}

std::string unpackFile(std::string_view packed, uint64_t size) {
    // Coded, a line takes its length and, for each of at most as many runs as
    // it has bytes, two numbers and its differing bytes; inflating stops
    // beyond that, as a damaged copy could ask for any size.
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
