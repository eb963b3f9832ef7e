/*
 * Starts the vendor link program through startProgram and turns any error code it returns into a
 * thrown Error.
 */
#include "platform/DetachedStarter.h"

#include "base/Error.h"
#include "platform/Paths.h"
#include "platform/Platform.h"

namespace pondus {

void DetachedStarter::start(const std::string& program, const std::vector<std::string>& words) {
    // The message names the program as given, not the resolved name that startProgram receives.
    if (std::error_code error = startProgram(nameText(resolveName(program)), words))
        throw Error("Cannot start program " + program + ": " + error.message());
}

} // namespace pondus
