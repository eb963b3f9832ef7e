#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pondus {

// The one error type of the core. Its message is the text the operator sees,
// worded as the window or the terminal shows it. A NUL in the message is
// written as \x00, since the window and the terminal would end the text there.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);

    // Where the error happened, outermost first: "item 1001, field M_Price",
    // or a settings file, section and key; empty when not known. pondus-cli
    // and the send history show it on a line of its own; the window does not.
    const std::string& place() const { return m_place; }
    // Puts outer in front of the place known so far, as the error leaves a
    // field for its record, say.
    Error& within(std::string_view outer);

private:
    std::string m_place;
};

// A text as a message or the terminal shows it: every byte below 32 and the
// byte 127 written as \x and two upper-case hex digits ("1\x1B[2J"), so that
// it can neither end nor shift a line on a terminal or in a record.
std::string escapeControlBytes(std::string_view text);

// A value as a message quotes it: in single quotes, every byte below 32 and
// the byte 127 written as \x and two upper-case hex digits ("'1\x0D'").
std::string quotedValue(std::string_view value);

// "'<value>' is not a valid <what>", the conversion error of settings and
// database values.
Error notValidError(std::string_view value, std::string_view what);

// A number as a message shows it: six significant digits, and a magnitude
// beyond them as an exponent ("12.5", "1.23457e+300").
std::string shortNumber(double value);

} // namespace pondus
