#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pondus {

// A PLU record as it went out, the texts as the record held them.
struct SentRecord {
    std::string pluCode;
    std::string itemCode;
    std::string description;
    std::string priceText;
    std::string salesMode;
    std::string shelfLife;
    std::string dateFlag;

    bool operator==(const SentRecord&) const = default;
};

// The records of a send, packed as they arrive so that a record costs one
// append of a few bytes. Each field, without its trailing blanks (the preview
// compares without them), is written against the same field of the record
// before: 0 when it is the same; else the number of bytes that follow its
// shared start plus one, the length of that shared start, and the bytes that
// follow it. Numbers are in 7-bit groups, low group first. Sends go out in
// code order, so neighbours share most of their codes and texts, and most
// flags and prices repeat. The send history stores these bytes as they are.
class SentRecords {
public:
    void add(std::string_view pluCode, std::string_view itemCode, std::string_view description,
             std::string_view priceText, std::string_view salesMode, std::string_view shelfLife,
             std::string_view dateFlag);
    void add(const SentRecord& record);

    size_t size() const { return m_count; }
    // The packed bytes in pieces of at most ChunkSize, in order.
    std::vector<std::string_view> chunks() const;
    uint64_t byteCount() const { return m_byteCount; }
    std::vector<SentRecord> unpacked() const;

    // The bytes are kept in pieces that never move once written: a growing
    // block of megabytes would be copied and touched afresh at each growth.
    static constexpr size_t ChunkSize = 64 * 1024;

private:
    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };

    static char* packField(std::string& previous, std::string_view field, char* out);
    void append(const char* bytes, size_t count);

    std::vector<Chunk> m_chunks;
    std::string m_record; // a record packed apart, when its piece may lack the room
    uint64_t m_byteCount = 0;
    size_t m_count = 0;
    std::array<std::string, 7> m_previous; // the fields of the record before
};

namespace history {

using RecordVisitor = std::function<void(const SentRecord&)>;

// Calls visit with each record of the packed bytes in turn; fails as a
// damaged history on bytes that end too soon.
void unpackEach(std::string_view packed, const RecordVisitor& visit);
// The same for the form of histories made before: each field as its length
// and its bytes.
void unpackEachEarlier(std::string_view packed, const RecordVisitor& visit);

} // namespace history

} // namespace pondus
