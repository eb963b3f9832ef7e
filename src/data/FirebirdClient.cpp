#include "data/FirebirdClient.h"

#include "base/Error.h"
#include "platform/SharedLibrary.h"

#include <optional>

namespace pondus::data {

namespace {

// Every entry point, or nothing when the library or one of them is missing.
std::optional<FirebirdClient> loadClient() {
    static const SharedLibrary library(firebirdClientLibrary);
    if (!library.loaded())
        return std::nullopt;
    FirebirdClient client;
    bool complete = true;
#define PONDUS_FIREBIRD_RESOLVE(name)                                                              \
    client.name = reinterpret_cast<decltype(client.name)>(library.symbol(#name));                  \
    complete = complete && client.name;
    PONDUS_FIREBIRD_FUNCTIONS(PONDUS_FIREBIRD_RESOLVE)
#undef PONDUS_FIREBIRD_RESOLVE
    if (!complete)
        return std::nullopt;
    return client;
}

const std::optional<FirebirdClient>& loadedClient() {
    static const std::optional<FirebirdClient> client = loadClient();
    return client;
}

} // namespace

bool firebirdClientAvailable() {
    return loadedClient().has_value();
}

const FirebirdClient& firebirdClient() {
    if (!loadedClient())
        throw Error(std::string("Cannot load the Firebird client library ") +
                    firebirdClientLibrary);
    return *loadedClient();
}

} // namespace pondus::data
