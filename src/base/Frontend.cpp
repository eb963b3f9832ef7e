/*
 * Words an error message for the general error report, then adds the error's place when the error
 * is an Error that knows one.
 */
#include "base/Frontend.h"

#include "base/Error.h"

namespace pondus {

std::string generalErrorText(std::string_view message) {
    std::string text(message);
    // The byte is compared unsigned, so bytes above 127 count too. "failed" gains a '.', but "(x)"
    // does not, since ')' sorts below '.'.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

void reportError(Frontend& frontend, std::string_view message) {
    frontend.showErrorReport(generalErrorText(message));
}

void reportError(Frontend& frontend, const std::exception& error) {
    reportError(frontend, std::string_view(error.what()));
    // Only Error carries a place, so any other exception shows its message alone.
    const Error* ours = dynamic_cast<const Error*>(&error);
    if (ours && !ours->place().empty())
        frontend.showErrorPlace("In " + ours->place());
}

} // namespace pondus
