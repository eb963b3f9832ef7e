#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// Small helpers that build a scale file's line from its fields, so that an
// export reads like its line layout.
namespace pondus {

// The text between double quotes, as the scale files quote a text field; a
// quote inside the text stays as it is.
std::string inQuotes(std::string_view text);

// The fields with the separator between each two; no fields give "".
std::string joined(std::initializer_list<std::string_view> fields, std::string_view separator);
std::string joined(std::span<const std::string> fields, std::string_view separator);

inline constexpr std::string_view comma = ",";
inline constexpr std::string_view tab = "\t";

} // namespace pondus
