// A Firebird client that stands in for fbclient.dll in the tests of where the
// client is looked for. It exports the entry points the loader resolves and
// answers every call with an error whose text names this file, so that a
// test sees which copy was loaded.
#include <cstdio>
#include <cstring>
#include <ibase.h>
#include <windows.h>

// Gives each entry point C linkage and exports it from the DLL, so a loader that looks symbols up
// by their plain names finds them.
#define STANDIN extern "C" __declspec(dllexport)

namespace {

// Every failing call reports this one code, isc_unavailable.
constexpr ISC_STATUS standInError = isc_unavailable;

// Fills the status vector in the client library's form, isc_arg_gds then the code then
// isc_arg_end, and returns the code as a nonzero failure result.
ISC_STATUS fail(ISC_STATUS* status) {
    status[0] = isc_arg_gds;
    status[1] = standInError;
    status[2] = isc_arg_end;
    return standInError;
}

// The path this library was loaded from.
void ownPath(char* buffer, DWORD size) {
    // FROM_ADDRESS finds the module that contains fail, which is this DLL rather than the program;
    // UNCHANGED_REFCOUNT means the handle needs no release afterwards.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&fail), &self);
    // Passing size - 1 keeps the returned length a valid index for the terminator, even when a
    // long path is cut.
    buffer[GetModuleFileNameA(self, buffer, size - 1)] = '\0';
}

} // namespace

// Turns the error at the head of the vector into text naming this DLL's path and the code, then
// moves the caller's pointer past that pair so the next call meets isc_arg_end; it returns the
// length written.
STANDIN ISC_LONG ISC_EXPORT fb_interpret(ISC_SCHAR* buffer, unsigned int size,
                                         const ISC_STATUS** vector) {
    const ISC_STATUS* status = *vector;
    // A vector that does not start with isc_arg_gds, or that holds code 0, has nothing to report:
    // the function returns 0 and leaves buffer untouched.
    if (status[0] != isc_arg_gds || status[1] == 0)
        return 0;
    char path[MAX_PATH];
    ownPath(path, sizeof path);
    // snprintf is bounded by size, so a long path is cut, and strlen below then gives the length
    // actually written.
    std::snprintf(buffer, size, "Firebird stand-in %s: error %ld", path, long(status[1]));
    *vector += 2;
    return ISC_LONG(std::strlen(buffer));
}

#ifndef PONDUS_STANDIN_WITHOUT_SHUTDOWN
// Always reports success; defining PONDUS_STANDIN_WITHOUT_SHUTDOWN builds the DLL without this
// export.
STANDIN int ISC_EXPORT fb_shutdown(unsigned int, const int) {
    return 1;
}
#endif

// Every database call fails through fail, so no handle is ever filled in.
STANDIN ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short, const ISC_SCHAR*,
                                                  isc_db_handle*, short, const ISC_SCHAR*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_close_blob(ISC_STATUS* status, isc_blob_handle*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_create_database(ISC_STATUS* status, short, const ISC_SCHAR*,
                                                  isc_db_handle*, short, const ISC_SCHAR*, short) {
    return fail(status);
}

// Nothing to decode: no call ever hands out a value.
STANDIN void ISC_EXPORT isc_decode_sql_date(const ISC_DATE*, void*) {}
STANDIN void ISC_EXPORT isc_decode_sql_time(const ISC_TIME*, void*) {}
STANDIN void ISC_EXPORT isc_decode_timestamp(const ISC_TIMESTAMP*, void*) {}

STANDIN ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle*,
                                                          isc_stmt_handle*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_describe(ISC_STATUS* status, isc_stmt_handle*,
                                                unsigned short, XSQLDA*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_describe_bind(ISC_STATUS* status, isc_stmt_handle*,
                                                     unsigned short, XSQLDA*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle*, isc_stmt_handle*,
                                               unsigned short, const XSQLDA*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* status, isc_db_handle*,
                                                         isc_tr_handle*, unsigned short,
                                                         const ISC_SCHAR*, unsigned short,
                                                         const XSQLDA*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle*, unsigned short,
                                             const XSQLDA*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_free_statement(ISC_STATUS* status, isc_stmt_handle*,
                                                      unsigned short) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle*, isc_stmt_handle*,
                                               unsigned short, const ISC_SCHAR*, unsigned short,
                                               XSQLDA*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_get_segment(ISC_STATUS* status, isc_blob_handle*, unsigned short*,
                                              unsigned short, ISC_SCHAR*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_open_blob2(ISC_STATUS* status, isc_db_handle*, isc_tr_handle*,
                                             isc_blob_handle*, ISC_QUAD*, ISC_USHORT,
                                             const ISC_UCHAR*) {
    return fail(status);
}

STANDIN ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle*) {
    return fail(status);
}

// The variadic export macro matches the variable argument list this entry point takes.
STANDIN ISC_STATUS ISC_EXPORT_VARARG isc_start_transaction(ISC_STATUS* status, isc_tr_handle*,
                                                           short, ...) {
    return fail(status);
}
