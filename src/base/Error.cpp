/*
 * Builds the core's error texts. The Error constructor makes NUL bytes visible, and within puts
 * outer places in front of the known place. The free functions quote values, escape control bytes
 * and format numbers for messages.
 */
#include "base/Error.h"

#include "base/Text.h"

#include <cstdio>

namespace pondus {

namespace {

std::string withVisibleNul(const std::string& message) {
    std::string result;
    for (char c : message)
        result += c == '\0' ? hexEscape(c) : std::string(1, c);
    return result;
}

} // namespace

Error::Error(const std::string& message) : std::runtime_error(withVisibleNul(message)) {}

Error& Error::within(std::string_view outer) {
    // Outer places go in front: a place "field M_Price" given within("item 1001") becomes "item
    // 1001, field M_Price". An empty place takes the outer text alone.
    m_place = std::string(outer) + (m_place.empty() ? "" : ", ") + m_place;
    return *this;
}

std::string escapeControlBytes(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        result += isControlByte(c) ? hexEscape(c) : std::string(1, c);
    return result;
}

std::string quotedValue(std::string_view value) {
    return "'" + escapeControlBytes(value) + "'";
}

Error notValidError(std::string_view value, std::string_view what) {
    return Error(quotedValue(value) + " is not a valid " + std::string(what));
}

std::string shortNumber(double value) {
    char text[32];
    // %g keeps six significant digits, and 32 bytes hold any double written that way.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace pondus
