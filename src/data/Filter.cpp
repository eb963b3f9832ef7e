/*
 * Parses a filter written as a field name, a comparison and a single-quoted value, turns the value
 * into an Operand typed after the field, and tests stored values against that operand.
 * parseFilterText reads the text, makeOperand converts its value once for the field's type, and
 * satisfies is then called for each stored value, going through compare. A NULL stored value, or
 * one that cannot be read as the operand's type, satisfies no comparison, not even "<>".
 */
#include "data/Filter.h"

#include "base/Error.h"
#include "base/Text.h"

namespace pondus::data {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void skipBlanks(std::string_view text, size_t& pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
}

std::optional<Comparison> readComparison(std::string_view text, size_t& pos) {
    // Two-character operators come before their one-character prefixes, so "<=" is not read as "<"
    // followed by a stray "=".
    static const std::pair<std::string_view, Comparison> operators[] = {
        {"<>", Comparison::NotEqual},
        {"<=", Comparison::LessOrEqual},
        {">=", Comparison::GreaterOrEqual},
        {"=", Comparison::Equal},
        {"<", Comparison::Less},
        {">", Comparison::Greater}};
    for (const auto& [symbol, comparison] : operators)
        if (text.substr(pos, symbol.size()) == symbol) {
            pos += symbol.size();
            return comparison;
        }
    return std::nullopt;
}

// The quoted value at text[pos]: 'it''s' gives it's.
std::optional<std::string> readQuoted(std::string_view text, size_t& pos) {
    if (pos >= text.size() || text[pos] != '\'')
        return std::nullopt;
    std::string value;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] != '\'') {
            value += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == '\'') {
            value += '\'';
            ++pos;
        } else {
            ++pos;
            return value;
        }
    }
    // The text ended before a closing quote.
    return std::nullopt;
}

std::string withoutTrailingBlanks(std::string_view text) {
    // Only spaces are trimmed, not tabs; an all-space text gives an empty one, so "AB  " gives
    // "AB" and "   " gives "".
    size_t end = text.find_last_not_of(' ');
    return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
}

// Uses only "<", so any type with that operator can be ordered; the result is -1, 0 or 1.
template <typename T> int order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The order of the stored value against the operand; nullopt when they cannot be compared.
std::optional<int> compare(const Value& stored, const Operand& operand) {
    if (isNullValue(stored))
        return std::nullopt;
    switch (operand.type) {
    case FieldType::Text:
        return order(valueAsText(stored), operand.text);
    case FieldType::FixedText:
        // The stored text loses its trailing spaces, as the operand did in makeOperand, so a
        // stored "AB  " equals 'AB'.
        return order(withoutTrailingBlanks(valueAsText(stored)), operand.text);
    case FieldType::Integer:
    case FieldType::Float: {
        std::optional<double> number;
        // A stored text is parsed as a number, a DateTime is never treated as one, and any other
        // value goes through valueAsFloat.
        if (auto text = std::get_if<std::string>(&stored))
            number = parseNumber(*text);
        else if (!std::holds_alternative<DateTime>(stored))
            number = valueAsFloat(stored);
        if (!number)
            return std::nullopt;
        return order(*number, operand.number);
    }
    case FieldType::DateTime: {
        DateTime date;
        try {
            // A value valueAsDateTime cannot convert makes the row incomparable rather than
            // failing the whole filter.
            date = valueAsDateTime(stored);
        } catch (const Error&) {
            return std::nullopt;
        }
        if (operand.dateOnly)
            date.hour = date.minute = date.second = 0;
        return order(date, operand.date);
    }
    }
    // Reached only for a type outside the cases above.
    return std::nullopt;
}

} // namespace

// Any deviation from field, comparison and quoted value gives nullopt; "  NAME = 'it''s' " gives
// NAME, Equal and it's.
std::optional<FilterText> parseFilterText(std::string_view text) {
    FilterText result;
    size_t pos = 0;
    skipBlanks(text, pos);
    size_t length = identifierLengthAt(text, pos);
    // No identifier starts at this position.
    if (length == 0)
        return std::nullopt;
    result.field = std::string(text.substr(pos, length));
    pos += length;
    skipBlanks(text, pos);
    auto comparison = readComparison(text, pos);
    if (!comparison)
        return std::nullopt;
    result.comparison = *comparison;
    skipBlanks(text, pos);
    auto value = readQuoted(text, pos);
    if (!value)
        return std::nullopt;
    result.value = std::move(*value);
    skipBlanks(text, pos);
    // Text after the closing quote, as in "A = 'x' AND", rejects the whole filter.
    if (pos != text.size())
        return std::nullopt;
    return result;
}

// Throws the error from notValidError when the value is not a number or date the field's type
// needs.
Operand makeOperand(FieldType type, std::string_view value) {
    Operand operand;
    operand.type = type;
    switch (type) {
    case FieldType::Text:
        operand.text = std::string(value);
        break;
    case FieldType::FixedText:
        operand.text = withoutTrailingBlanks(value);
        break;
    case FieldType::Integer:
    case FieldType::Float: {
        auto number = parseNumber(value);
        if (!number)
            throw notValidError(value, "number");
        operand.number = *number;
        break;
    }
    case FieldType::DateTime: {
        bool hasTime = false;
        // Tries dd/mm/yyyy first, then the stored form; hasTime tells whether a time of day was
        // given.
        auto date = parseDayMonthYear(value, &hasTime);
        if (!date)
            date = parseStoredDateTime(value, &hasTime);
        if (!date)
            throw notValidError(value, "date (dd/mm/yyyy)");
        operand.date = *date;
        operand.dateOnly = !hasTime;
        break;
    }
    }
    return operand;
}

bool satisfies(const Value& stored, Comparison comparison, const Operand& operand) {
    auto result = compare(stored, operand);
    // An incomparable value fails every comparison, NotEqual included.
    if (!result)
        return false;
    switch (comparison) {
    case Comparison::Equal:
        return *result == 0;
    case Comparison::NotEqual:
        return *result != 0;
    case Comparison::Less:
        return *result < 0;
    case Comparison::LessOrEqual:
        return *result <= 0;
    case Comparison::Greater:
        return *result > 0;
    case Comparison::GreaterOrEqual:
        return *result >= 0;
    }
    return false;
}

} // namespace pondus::data
