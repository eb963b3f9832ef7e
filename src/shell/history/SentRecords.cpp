/*
 * Packs sent records field by field against the record before, gathers the packed bytes in a
 * block, and feeds each full block through one zlib stream whose output collects in the deflated
 * string. The first call to deflated() ends that stream, and any later add throws. The unpack
 * functions reverse the path: they inflate, then rebuild each field from the same field of the
 * record before.
 */
#include "shell/history/SentRecords.h"

#include "base/PackedNumbers.h"
#include "shell/Deflate.h"
#include "shell/history/Damage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace pondus {

namespace {

// Kept records whose bytes end too soon are a damaged history.
struct KeptRecordsCutShort {
    [[noreturn]] static void cutShort() { throw history::damage("the kept records are cut short"); }
};

// Numbers of up to 35 bits, as the records have always been read.
using KeptRecordsReader = PackedReader<KeptRecordsCutShort, 35>;

// The order here must match the fields array in add, since both index the same seven positions of
// m_previous.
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
            // Zero means the field is the same as before. Otherwise the number is the count of new
            // bytes plus one, and the next number is the shared start.
            size_t restAndOne = reader.number();
            if (restAndOne == 0)
                continue;
            size_t shared = reader.number();
            // A shared start longer than the field held before cannot come from add's packing, so
            // it is treated as damage.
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

void unpackEachDeflated(std::string_view deflated, const RecordVisitor& visit) {
    z_stream zlib{};
    if (inflateInit(&zlib) != Z_OK)
        throw std::bad_alloc();
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    zlib.avail_in = uInt(deflated.size());
    std::string packed;
    int code = Z_OK;
    // Each pass adds at least 64 KiB, or four times the input size, of room and trims what inflate
    // left unused; the loop stops on any code other than Z_OK.
    while (code == Z_OK) {
        size_t used = packed.size();
        packed.resize(used + std::max<size_t>(4 * deflated.size(), 64 * 1024));
        zlib.next_out = reinterpret_cast<Bytef*>(packed.data() + used);
        zlib.avail_out = uInt(packed.size() - used);
        code = inflate(&zlib, Z_NO_FLUSH);
        packed.resize(packed.size() - zlib.avail_out);
    }
    // Output that ends early, and input left over after the stream's end, both count as damage.
    bool whole = code == Z_STREAM_END && zlib.avail_in == 0;
    inflateEnd(&zlib);
    if (!whole)
        throw damage("the kept records are damaged");
    unpackEach(packed, visit);
}

} // namespace history

void SentRecords::EndDeflate::operator()(z_stream_s* zlib) const {
    deflateEnd(zlib);
    delete zlib;
}

SentRecords::SentRecords() : m_block(BlockSize, '\0') {
    auto zlib = std::make_unique<z_stream>();
    // The fastest level: the packed records repeat so much that higher
    // levels gain little.
    if (deflateInit(zlib.get(), 1) != Z_OK)
        throw std::bad_alloc();
    m_zlib.reset(zlib.release());
}

SentRecords::~SentRecords() = default;
SentRecords::SentRecords(SentRecords&&) noexcept = default;
SentRecords& SentRecords::operator=(SentRecords&&) noexcept = default;

// Appends the deflated form of the bytes in use to m_deflated and empties the block. With last
// set, the stream is finished and released.
void SentRecords::deflateBlock(bool last) const {
    if (!deflateInto(*m_zlib, std::string_view(m_block.data(), m_blockSize), last, m_deflated))
        throw std::runtime_error("the sent records could not be deflated");
    m_blockSize = 0;
    if (last)
        m_zlib.reset();
}

const std::string& SentRecords::deflated() const {
    if (m_zlib)
        deflateBlock(true);
    return m_deflated;
}

char* SentRecords::packField(std::string& previous, std::string_view field, char* out) {
    size_t size = field.size();
    // Trailing blanks and tabs are dropped before the comparison, so "AB  " against "AB" is
    // written as unchanged.
    while (size > 0 && (field[size - 1] == ' ' || field[size - 1] == '\t'))
        --size;
    size_t shared = 0;
    size_t most = std::min(size, previous.size());
    while (shared < most && field[shared] == previous[shared])
        ++shared;
    // A field equal to the one before costs a single zero byte, and previous stays as it is.
    if (shared == size && previous.size() == size) {
        *out++ = 0;
        return out;
    }
    // For example, with "APPLE" before and "APRICOT" now, shared is 2; this writes 6, then 2, then
    // "RICOT", and previous becomes "APRICOT".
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
    // This is the worst case for the record: every byte of each field plus two packed numbers of
    // the greatest size.
    size_t most = 0;
    for (std::string_view field : fields)
        most += field.size() + 2 * MostPackedNumberBytes;

    if (!m_zlib)
        throw std::logic_error("a record was added to sent records already deflated");
    // When the rest of the block might not hold the record, the block is deflated first. The block
    // also grows when a single record could exceed its whole size.
    if (m_block.size() - m_blockSize < most) {
        deflateBlock(false);
        if (m_block.size() < most)
            m_block.resize(most);
    }
    char* start = m_block.data() + m_blockSize;
    char* out = start;
    for (size_t i = 0; i < m_previous.size(); ++i)
        out = packField(m_previous[i], fields[i], out);
    m_blockSize += size_t(out - start);
    ++m_count;
}

void SentRecords::add(const SentRecord& record) {
    add(record.pluCode, record.itemCode, record.description, record.priceText, record.salesMode,
        record.shelfLife, record.dateFlag);
}

std::vector<SentRecord> SentRecords::unpacked() const {
    std::vector<SentRecord> records;
    records.reserve(m_count);
    // deflated() ends the stream here, so nothing can be added after unpacked is called.
    history::unpackEachDeflated(deflated(),
                                [&](const SentRecord& record) { records.push_back(record); });
    return records;
}

} // namespace pondus
