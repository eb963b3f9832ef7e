#pragma once

#include <ibase.h>
#include <string>

// The Firebird client library and small pieces of its API shared by the
// driver, the test databases and the benchmark.
namespace pondus::data {

// The client library, loaded when a Firebird database is first opened rather
// than linked, so that a shop without Firebird needs no client installed. On
// Windows it is looked for in the program's folder, then in the Firebird
// installation that the registry names, then on the search path.
#ifdef _WIN32
inline constexpr const char* firebirdClientLibrary = "fbclient.dll";
#else
inline constexpr const char* firebirdClientLibrary = "libfbclient.so.2";
#endif

#define PONDUS_FIREBIRD_FUNCTIONS(F)                                                               \
    F(fb_interpret)                                                                                \
    F(fb_shutdown)                                                                                 \
    F(isc_attach_database)                                                                         \
    F(isc_close_blob)                                                                              \
    F(isc_commit_transaction)                                                                      \
    F(isc_create_database)                                                                         \
    F(isc_decode_sql_date)                                                                         \
    F(isc_decode_sql_time)                                                                         \
    F(isc_decode_timestamp)                                                                        \
    F(isc_detach_database)                                                                         \
    F(isc_dsql_allocate_statement)                                                                 \
    F(isc_dsql_describe)                                                                           \
    F(isc_dsql_describe_bind)                                                                      \
    F(isc_dsql_execute)                                                                            \
    F(isc_dsql_execute_immediate)                                                                  \
    F(isc_dsql_fetch)                                                                              \
    F(isc_dsql_free_statement)                                                                     \
    F(isc_dsql_prepare)                                                                            \
    F(isc_get_segment)                                                                             \
    F(isc_open_blob2)                                                                              \
    F(isc_rollback_transaction)                                                                    \
    F(isc_start_transaction)

// The entry points of the loaded client, named as the library exports them.
struct FirebirdClient {
#define PONDUS_FIREBIRD_POINTER(name) decltype(&::name) name = nullptr;
    PONDUS_FIREBIRD_FUNCTIONS(PONDUS_FIREBIRD_POINTER)
#undef PONDUS_FIREBIRD_POINTER
};

// Whether the client library can be loaded with every entry point above.
bool firebirdClientAvailable();

// The loaded client; fails with an Error when it cannot be loaded. Its first
// line names the library; the lines after it name every place looked in and
// why the library was not loaded from there, or the entry point it lacks.
const FirebirdClient& firebirdClient();

// The status vector's messages, one line each.
std::string firebirdMessage(const ISC_STATUS* status);

// The attach (and create) parameter block: user, password and the connection
// character set, dialect 3.
std::string firebirdAttachParameters(const std::string& user, const std::string& password,
                                     const std::string& charset);

// Stops the client's and the embedded engine's threads when the process ends,
// so that it ends cleanly; called before the first attach.
void stopFirebirdAtExit();

} // namespace pondus::data
