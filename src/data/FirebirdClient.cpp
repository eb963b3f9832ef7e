#include "data/FirebirdClient.h"

#include "base/Error.h"
#include "platform/Platform.h"
#include "platform/SharedLibrary.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pondus::data {

namespace {

// The width of this program, and so of the client it can load.
constexpr int programBits = int(sizeof(void*) * 8);

// A place the client library is looked for before the system's search path:
// how the error names it, and the folder tried there (none when the place
// offers nothing to try).
struct Place {
    std::string description;
    std::optional<std::string> folder;
};

#ifdef _WIN32

// Where Firebird's installer records the root folder of the default server
// instance, with a trailing backslash. The client sits in that folder from
// Firebird 3 on, in its bin folder before.
constexpr const char* firebirdInstancesKey =
    "SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
constexpr const char* firebirdDefaultInstance = "DefaultInstance";

std::string withoutTrailingSeparators(std::string folder) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    return folder;
}

std::vector<Place> registryPlaces() {
    std::string folder = withoutTrailingSeparators(
        machineRegistryText(firebirdInstancesKey, firebirdDefaultInstance).value_or(""));
    if (folder.empty())
        return {{std::string("The registry names no ") + std::to_string(programBits) +
                     "-bit Firebird installation (HKEY_LOCAL_MACHINE\\" + firebirdInstancesKey +
                     ", " + firebirdDefaultInstance + ")",
                 std::nullopt}};
    return {{"Looked in the Firebird installation that the registry names, " + folder, folder},
            {"Looked in its bin folder " + folder + "\\bin", folder + "\\bin"}};
}

// The program's folder comes first, so that a shop can put the client it
// wants beside the program; the installation the registry names next.
std::vector<Place> clientPlaces() {
    std::vector<Place> places{
        {"Looked in the program's folder " + programFolder(), programFolder()}};
    for (Place& place : registryPlaces())
        places.push_back(std::move(place));
    return places;
}

#else

// dlopen's own search (LD_LIBRARY_PATH, the system's library folders) finds
// the client of the distribution's package.
std::vector<Place> clientPlaces() {
    return {};
}

#endif

std::vector<std::string> foldersOf(const std::vector<Place>& places) {
    std::vector<std::string> folders;
    for (const Place& place : places)
        if (place.folder)
            folders.push_back(*place.folder);
    return folders;
}

std::string cannotLoad() {
    return std::string("Cannot load the Firebird client library ") + firebirdClientLibrary;
}

// Why the client was not loaded from one place. Many shops run a 32-bit
// Firebird, whose client a 64-bit program cannot load: that is said in so
// many words, rather than as the system's "bad format".
std::string failureText(const LoadFailure& failure) {
    if (failure.libraryBits == 0 || failure.libraryBits == programBits)
        return failure.reason;
    const std::string bits = std::to_string(programBits) + "-bit";
    return failure.file + " is a " + std::to_string(failure.libraryBits) +
           "-bit library; Pondus needs the " + bits + " Firebird client: install the " + bits +
           " client, or put its " + firebirdClientLibrary + " beside pondus.exe";
}

// Every place looked in, each with why the client was not loaded from there.
std::string notFoundMessage(const std::vector<Place>& places, const SharedLibrary& library) {
    std::string message = cannotLoad();
    auto failure = library.failures().begin();
    for (const Place& place : places) {
        message += "\n" + place.description;
        if (place.folder)
            message += ": " + failureText(*failure++);
    }
    return message + "\nLooked on the system's search path: " + failureText(*failure);
}

// The client, or why it cannot be had.
struct LoadedClient {
    std::optional<FirebirdClient> client;
    std::string failure;
};

LoadedClient loadClient() {
    const std::vector<Place> places = clientPlaces();
    static const SharedLibrary library(firebirdClientLibrary, foldersOf(places));
    if (!library.loaded())
        return {std::nullopt, notFoundMessage(places, library)};
    FirebirdClient client;
    const char* missing = nullptr;
#define PONDUS_FIREBIRD_RESOLVE(name)                                                              \
    client.name = reinterpret_cast<decltype(client.name)>(library.symbol(#name));                  \
    if (!client.name && !missing)                                                                  \
        missing = #name;
    PONDUS_FIREBIRD_FUNCTIONS(PONDUS_FIREBIRD_RESOLVE)
#undef PONDUS_FIREBIRD_RESOLVE
    if (missing)
        return {std::nullopt,
                cannotLoad() + "\n" + library.file() + " lacks the entry point " + missing};
    return {client, {}};
}

const LoadedClient& loadedClient() {
    static const LoadedClient client = loadClient();
    return client;
}

} // namespace

bool firebirdClientAvailable() {
    return loadedClient().client.has_value();
}

const FirebirdClient& firebirdClient() {
    const LoadedClient& loaded = loadedClient();
    if (!loaded.client)
        throw Error(loaded.failure);
    return *loaded.client;
}

} // namespace pondus::data
