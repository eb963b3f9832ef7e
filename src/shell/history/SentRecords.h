#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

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
// flags and prices repeat.
//
// The packed bytes go through zlib as they fill a block, and the send history
// stores what zlib made of them (deflated()): 100,000 records pack to about
// 1.3 MB and deflate to about 15 KB, which the history writes and syncs in a
// fraction of the time, and the send never holds the 1.3 MB.
class SentRecords {
public:
    SentRecords();
    ~SentRecords();
    SentRecords(SentRecords&&) noexcept;
    SentRecords& operator=(SentRecords&&) noexcept;

    void add(std::string_view pluCode, std::string_view itemCode, std::string_view description,
             std::string_view priceText, std::string_view salesMode, std::string_view shelfLife,
             std::string_view dateFlag);
    void add(const SentRecord& record);

    size_t size() const { return m_count; }
    // The records packed and deflated, as the history keeps them. The zlib
    // stream is ended the first time they are asked for; no record is added
    // after that.
    const std::string& deflated() const;
    std::vector<SentRecord> unpacked() const;

private:
    // Packed bytes go through zlib this many at a time.
    static constexpr size_t BlockSize = 64 * 1024;

    static char* packField(std::string& previous, std::string_view field, char* out);
    void deflateBlock(bool last) const;

    struct EndDeflate {
        void operator()(z_stream_s* zlib) const;
    };
    mutable std::unique_ptr<z_stream_s, EndDeflate> m_zlib; // none once the stream is ended
    mutable std::string m_block; // room for packed records, m_blockSize in use
    mutable size_t m_blockSize = 0;
    mutable std::string m_deflated;
    size_t m_count = 0;
    std::array<std::string, 7> m_previous; // the fields of the record before
};

namespace history {

using RecordVisitor = std::function<void(const SentRecord&)>;

// Calls visit with each record of the packed bytes in turn; fails as a
// damaged history on bytes that end too soon.
void unpackEach(std::string_view packed, const RecordVisitor& visit);
// The same for records as SentRecords::deflated() gives them; fails as a
// damaged history on bytes that do not inflate.
void unpackEachDeflated(std::string_view deflated, const RecordVisitor& visit);
// The same for the form of histories made before: each field as its length
// and its bytes.
void unpackEachEarlier(std::string_view packed, const RecordVisitor& visit);

} // namespace history

} // namespace pondus
