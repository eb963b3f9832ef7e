// The record-set filter parser and the comparison of every field type with
// whatever value a filter carries: an error or an answer, never a crash.
#include "data/Filter.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

using namespace pondus::data;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto filter = parseFilterText(text);
    if (!filter)
        return 0;
    const Value stored[] = {Value{}, Value{std::string("P1    ")}, Value{std::int64_t(42)},
                            Value{3.25}, Value{*pondus::parseDayMonthYear("01/03/2026")}};
    for (FieldType type : {FieldType::Text, FieldType::FixedText, FieldType::Integer,
                           FieldType::Float, FieldType::DateTime}) {
        try {
            Operand operand = makeOperand(type, filter->value);
            for (const Value& value : stored)
                (void)satisfies(value, filter->comparison, operand);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
