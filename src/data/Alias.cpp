/*
 * Reads a database alias from its section of Alias.ini in the app folder. It refuses an unknown or
 * missing driver and a missing database. A local database name is resolved against the app folder,
 * and a blank charset, user or password gets a fixed value. The connection is then opened for the
 * alias's driver.
 */
#include "data/Alias.h"

#include "base/Error.h"
#include "base/Text.h"
#include "data/DataModule.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

namespace pondus {

namespace {

// The user and password every connection uses unless its alias gives others.
constexpr const char* FixedUser = "SYSDBA";
constexpr const char* FixedPassword = "quillbint";

IniFile aliasFile(const std::string& appFolder) {
    return IniFile(resolveName(joinName(appFolder, "Alias.ini")));
}

bool isAbsoluteName(std::string_view name) {
    // A name is absolute when it has a leading slash or backslash, or a drive colon as its second
    // character, as in C:\Data\x.db; anything else is joined to the app folder.
    return startsWith(name, "/") || startsWith(name, "\\") || (name.size() >= 2 && name[1] == ':');
}

std::string localFile(const std::string& appFolder, const std::string& name) {
    return nameText(resolveName(isAbsoluteName(name) ? name : joinName(appFolder, name)));
}

// "host:path", "host/port:path" and "inet://..." reach a server; anything
// else is a file for the embedded engine.
bool isServerName(const std::string& name) {
    size_t colon = name.find(':');
    // The colon must come after the second character, so srv:/db/x.fdb (colon at 3) is a server
    // while C:\x.fdb (colon at 1) stays a local file.
    return colon != std::string::npos && colon > 1;
}

} // namespace

bool aliasKnown(const std::string& appFolder, const std::string& alias) {
    return !aliasFile(appFolder).readString(alias, "DRIVER", "").empty();
}

namespace data {

ConnectionSettings readAlias(const std::string& appFolder, const std::string& alias) {
    IniFile file = aliasFile(appFolder);
    ConnectionSettings settings;
    // Upper-cased, so sqlite and Sqlite pass the check below.
    settings.driver = toUpperAscii(file.readString(alias, "DRIVER", ""));
    if (settings.driver.empty())
        throw Error("The database alias " + alias + " is not defined (no [" + alias +
                    "] section with a DRIVER in " + nameText(file.path()) + ")");
    if (settings.driver != "SQLITE" && settings.driver != "FIREBIRD")
        throw Error("The database alias " + alias + " names the unknown DRIVER " + settings.driver +
                    " (SQLITE or FIREBIRD)");
    std::string database = file.readString(alias, "DATABASE", "");
    if (database.empty())
        throw Error("The database alias " + alias + " names no DATABASE in " +
                    nameText(file.path()));
    bool server = settings.driver == "FIREBIRD" && isServerName(database);
    // Only a Firebird database can name a server; a SQLite database is always resolved as a local
    // file.
    settings.database = server ? database : localFile(appFolder, database);
    settings.charset = file.readString(alias, "CHARSET", "");
    // Because the key is read with an empty default, a blank key counts the same as a missing one.
    if (settings.charset.empty())
        settings.charset = "NONE";
    settings.user = file.readString(alias, "USER", "");
    if (settings.user.empty())
        settings.user = FixedUser;
    settings.password = file.readString(alias, "PASSWORD", "");
    if (settings.password.empty())
        settings.password = FixedPassword;
    return settings;
}

std::string aliasFileName(const std::string& appFolder) {
    return nameText(aliasFile(appFolder).path());
}

std::unique_ptr<Connection> connectAlias(const std::string& appFolder, const std::string& alias) {
    ConnectionSettings settings = readAlias(appFolder, alias);
    // readAlias lets only SQLITE and FIREBIRD through, so anything else here is Firebird.
    if (settings.driver == "SQLITE")
        return openSqlite(settings.database);
    return openFirebird(settings);
}

} // namespace data

} // namespace pondus
