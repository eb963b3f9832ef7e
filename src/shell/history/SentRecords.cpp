#include "shell/history/SentRecords.h"

#include "base/PackedNumbers.h"
#include "shell/history/Damage.h"

#include <algorithm>
#include <cstring>

namespace pondus {

namespace {

// Kept records whose bytes end too soon are a damaged history.
struct KeptRecordsCutShort {
    [[noreturn]] static void cutShort() { throw history::damage("the kept records are cut short"); }
};

// Numbers of up to 35 bits, as the records have always been read.
using KeptRecordsReader = PackedReader<KeptRecordsCutShort, 35>;

std::array<std::string*, 7> fieldsOf(SentRecord& record) {
    return {&record.pluCode,   &record.itemCode,  &record.description, &record.priceText,
            &record.salesMode, &record.shelfLife, &record.dateFlag};
}

} // namespace

namespace history {

// The one record is filled again for each: a field packed as the same as the
// record before's is left as it is, and one that shares a start with it is cut
// to that start.
void unpackEach(std::string_view packed, const RecordVisitor& visit) {
    KeptRecordsReader reader(packed);
    SentRecord record;
    while (!reader.atEnd()) {
        for (std::string* field : fieldsOf(record)) {
            size_t restAndOne = reader.number();
            if (restAndOne == 0)
                continue;
            size_t shared = reader.number();
            if (shared > field->size())
                KeptRecordsCutShort::cutShort();
            field->resize(shared);
            *field += reader.bytes(restAndOne - 1);
        }
        visit(record);
    }
}

void unpackEachEarlier(std::string_view packed, const RecordVisitor& visit) {
    KeptRecordsReader reader(packed);
    SentRecord record;
    while (!reader.atEnd()) {
        for (std::string* field : fieldsOf(record))
            *field = reader.bytes(reader.number());
        visit(record);
    }
}

} // namespace history

void SentRecords::append(const char* bytes, size_t count) {
    m_byteCount += count;
    while (count > 0) {
        if (m_chunks.empty() || m_chunks.back().size == ChunkSize)
            m_chunks.push_back({std::make_unique_for_overwrite<char[]>(ChunkSize), 0});
        Chunk& chunk = m_chunks.back();
        size_t part = std::min(count, ChunkSize - chunk.size);
        std::memcpy(chunk.bytes.get() + chunk.size, bytes, part);
        chunk.size += part;
        bytes += part;
        count -= part;
    }
}

char* SentRecords::packField(std::string& previous, std::string_view field, char* out) {
    size_t size = field.size();
    while (size > 0 && (field[size - 1] == ' ' || field[size - 1] == '\t'))
        --size;
    size_t shared = 0;
    size_t most = std::min(size, previous.size());
    while (shared < most && field[shared] == previous[shared])
        ++shared;
    if (shared == size && previous.size() == size) {
        *out++ = 0;
        return out;
    }
    out = putPackedNumber(out, size - shared + 1);
    out = putPackedNumber(out, shared);
    std::memcpy(out, field.data() + shared, size - shared);
    previous.replace(shared, std::string::npos, field.data() + shared, size - shared);
    return out + (size - shared);
}

void SentRecords::add(std::string_view pluCode, std::string_view itemCode,
                      std::string_view description, std::string_view priceText,
                      std::string_view salesMode, std::string_view shelfLife,
                      std::string_view dateFlag) {
    const std::string_view fields[] = {pluCode,   itemCode,  description, priceText,
                                       salesMode, shelfLife, dateFlag};
    size_t most = 0;
    for (std::string_view field : fields)
        most += field.size() + 2 * MostPackedNumberBytes;

    // A record is packed straight into its piece when the room left is sure
    // to hold it; else it is packed apart and may be split over two pieces.
    bool inPlace = !m_chunks.empty() && ChunkSize - m_chunks.back().size >= most;
    if (!inPlace)
        m_record.resize(most);
    char* start = inPlace ? m_chunks.back().bytes.get() + m_chunks.back().size : m_record.data();
    char* out = start;
    for (size_t i = 0; i < m_previous.size(); ++i)
        out = packField(m_previous[i], fields[i], out);
    size_t count = size_t(out - start);
    if (inPlace) {
        m_chunks.back().size += count;
        m_byteCount += count;
    } else {
        append(start, count);
    }
    ++m_count;
}

void SentRecords::add(const SentRecord& record) {
    add(record.pluCode, record.itemCode, record.description, record.priceText, record.salesMode,
        record.shelfLife, record.dateFlag);
}

std::vector<std::string_view> SentRecords::chunks() const {
    std::vector<std::string_view> pieces;
    for (const Chunk& chunk : m_chunks)
        pieces.emplace_back(chunk.bytes.get(), chunk.size);
    return pieces;
}

std::vector<SentRecord> SentRecords::unpacked() const {
    std::string bytes;
    bytes.reserve(m_byteCount);
    for (std::string_view chunk : chunks())
        bytes += chunk;
    std::vector<SentRecord> records;
    records.reserve(m_count);
    history::unpackEach(bytes, [&](const SentRecord& record) { records.push_back(record); });
    return records;
}

} // namespace pondus
