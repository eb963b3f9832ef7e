/*
 * Builds scale-file lines. inQuotes wraps a field without escaping anything. Both joined overloads
 * share one template.
 */
#include "exports/LineFields.h"

namespace pondus {

namespace {

// The first flag keeps the separator off the front: {"a","b"} with "," gives "a,b", and one field
// gives itself.
template <typename Fields>
std::string joinedFields(const Fields& fields, std::string_view separator) {
    std::string line;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first)
            line += separator;
        line += field;
        first = false;
    }
    return line;
}

} // namespace

std::string inQuotes(std::string_view text) {
    std::string field = "\"";
    field += text;
    field += '"';
    return field;
}

std::string joined(std::initializer_list<std::string_view> fields, std::string_view separator) {
    return joinedFields(fields, separator);
}

std::string joined(std::span<const std::string> fields, std::string_view separator) {
    return joinedFields(fields, separator);
}

} // namespace pondus
