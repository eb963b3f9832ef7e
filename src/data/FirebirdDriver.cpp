/*
 * Implements Connection and Statement over Firebird's DSQL API through the client library loaded
 * at run time. A connection attaches and starts one read-only transaction it keeps until it is
 * destroyed; each prepared statement is described into two XSQLDA descriptors, binds its output
 * columns once into a single row buffer, binds its parameters as text on each execute, and turns
 * each fetched row into Values. Statements keep pointers to their connection's database and
 * transaction handles, so every statement must be destroyed before the connection that prepared
 * it.
 */
#include "base/Error.h"
#include "data/Driver.h"
#include "data/FirebirdClient.h"

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace pondus::data {

std::string firebirdMessage(const ISC_STATUS* status) {
    std::string message;
    char line[1024];
    const ISC_STATUS* cursor = status;
    // fb_interpret writes one message into line and advances cursor through the status vector,
    // returning 0 when no message is left.
    while (firebirdClient().fb_interpret(line, sizeof line, &cursor)) {
        if (!message.empty())
            message += '\n';
        message += line;
    }
    // A status vector giving no message still yields some text for the Error.
    return message.empty() ? "Firebird error" : message;
}

void stopFirebirdAtExit() {
    struct Stopper {
        decltype(FirebirdClient::fb_shutdown) shutdown;
        ~Stopper() { shutdown(0, fb_shutrsn_app_stopped); }
    };
    // A function-local static, so it is built on the first call only and its destructor runs
    // fb_shutdown once as the process ends; it keeps the entry point itself so that nothing has to
    // be looked up at exit.
    static const Stopper stopper{firebirdClient().fb_shutdown};
}

std::string firebirdAttachParameters(const std::string& user, const std::string& password,
                                     const std::string& charset) {
    // The block is a version byte followed by entries, each one a tag, a one-byte length and that
    // many bytes.
    std::string block(1, char(isc_dpb_version1));
    auto add = [&block](char tag, const std::string& value) {
        block += tag;
        block += char(value.size());
        block += value;
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_password, password);
    add(isc_dpb_lc_ctype, charset);
    // The dialect goes in as a one-byte value, in the same tag and length form.
    add(isc_dpb_sql_dialect, std::string(1, char(SQL_DIALECT_V6)));
    return block;
}

namespace {

[[noreturn]] void fail(const ISC_STATUS* status) {
    throw Error(firebirdMessage(status));
}

// An XSQLDA with room for n variables.
class Descriptor {
public:
    explicit Descriptor(short n) { resize(n); }
    XSQLDA* get() { return reinterpret_cast<XSQLDA*>(m_storage.data()); }
    const XSQLDA* get() const { return reinterpret_cast<const XSQLDA*>(m_storage.data()); }
    void resize(short n) {
        // XSQLDA_LENGTH gives the header plus n variables; a count below 1 is raised to 1, so the
        // descriptor always has room for one variable, and the storage starts zero-filled.
        m_storage.assign(XSQLDA_LENGTH(n < 1 ? 1 : n), 0);
        get()->version = SQLDA_VERSION1;
        get()->sqln = n < 1 ? 1 : n;
    }

private:
    std::vector<char> m_storage;
};

// A little-endian-agnostic copy of a typed value out of a buffer.
template <typename T> T load(const char* data) {
    T value;
    // memcpy reads the value wherever data points, whatever its alignment.
    std::memcpy(&value, data, sizeof value);
    return value;
}

FieldType fieldTypeOf(const XSQLVAR& var) {
    // The low bit of sqltype only marks the column as nullable, so it is masked off before the
    // type is matched.
    switch (var.sqltype & ~1) {
    case SQL_TEXT:
        return FieldType::FixedText;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // An integer with a negative scale, such as NUMERIC(9,2), holds a fraction and is read as
        // Float.
        return var.sqlscale < 0 ? FieldType::Float : FieldType::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Float;
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
        return FieldType::DateTime;
    case SQL_BOOLEAN:
        return FieldType::Integer;
    default:
        // Covers VARYING, BLOB, NULL and the columns bindOutput rebinds as text.
        return FieldType::Text;
    }
}

// The alignment of a value of this SQL type within a row as the client lays it out.
size_t messageAlignment(int type) {
    switch (type) {
    case SQL_VARYING:
    case SQL_SHORT:
        return 2;
    case SQL_LONG:
    case SQL_FLOAT:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_BLOB:
        return 4;
    case SQL_INT64:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return 8;
    default:
        // SQL_TEXT and SQL_BOOLEAN are single bytes and need no alignment.
        return 1;
    }
}

size_t alignUp(size_t offset, size_t alignment) {
    // Rounds offset up to the next multiple of alignment, which must not be zero: alignUp(5, 4) is
    // 8 and alignUp(8, 4) stays 8.
    return (offset + alignment - 1) / alignment * alignment;
}

bool supportedType(int type) {
    // The types cell can decode; bindOutput has the engine turn any other type into text.
    switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_BLOB:
    case SQL_BOOLEAN:
    case SQL_NULL:
        return true;
    default:
        return false;
    }
}

// Clears the floating-point exception flags when any is raised. Every call
// into the client compares the floating-point environment with the default
// one and, when it differs, switches to the default and back again around the
// call; a single inexact result anywhere in the process leaves a flag raised
// for good, and the two switches then cost more than fetching a row the client
// already holds. Pondus never reads the flags.
void clearFloatingPointFlags() {
    if (std::fetestexcept(FE_ALL_EXCEPT))
        std::feclearexcept(FE_ALL_EXCEPT);
}

DateTime fromTm(const std::tm& time, bool withDate) {
    if (!withDate)
        return {1899, 12, 30, time.tm_hour, time.tm_min, time.tm_sec};
    return {time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
            time.tm_hour,        time.tm_min,     time.tm_sec};
}

class FirebirdStatement : public Statement {
public:
    FirebirdStatement(isc_db_handle* db, isc_tr_handle* transaction, const std::string& sql)
        : m_db(db), m_transaction(transaction), m_output(20), m_input(4) {
        ISC_STATUS_ARRAY status;
        if (firebirdClient().isc_dsql_allocate_statement(status, m_db, &m_statement))
            fail(status);
        try {
            describe(sql);
        } catch (...) {
            firebirdClient().isc_dsql_free_statement(status, &m_statement, DSQL_drop);
            throw;
        }
    }

    ~FirebirdStatement() override {
        ISC_STATUS_ARRAY status;
        firebirdClient().isc_dsql_free_statement(status, &m_statement, DSQL_drop);
    }

    const std::vector<Column>& columns() const override { return m_columns; }
    size_t parameterCount() const override { return size_t(m_input.get()->sqld); }

    void execute(const std::vector<Parameter>& parameters) override {
        // Binding comes first, so a wrong parameter count throws before any open cursor is closed.
        bindInput(parameters);
        ISC_STATUS_ARRAY status;
        // Closing the cursor still open is what lets a second execute abandon the rows not read
        // yet.
        closeCursor();
        if (firebirdClient().isc_dsql_execute(status, m_transaction, &m_statement, 1,
                                              m_input.get()))
            fail(status);
        m_cursorOpen = true;
    }

    bool fetch(std::vector<Value>& cells) override {
        // Before the first execute and after the last row, fetch returns false without calling the
        // client.
        if (!m_cursorOpen)
            return false;
        clearFloatingPointFlags();
        ISC_STATUS_ARRAY status;
        ISC_STATUS fetched =
            firebirdClient().isc_dsql_fetch(status, &m_statement, 1, m_output.get());
        // isc_dsql_fetch returns 0 for a row, 100 after the last one and anything else on an
        // error.
        if (fetched == 0) {
            for (short i = 0; i < m_output.get()->sqld; ++i)
                cells.push_back(cell(m_output.get()->sqlvar[i]));
            return true;
        }
        // The cursor is closed before an error is thrown too, so the statement can be executed
        // again.
        closeCursor();
        if (fetched != 100)
            fail(status);
        return false;
    }

private:
    void describe(const std::string& sql) {
        ISC_STATUS_ARRAY status;
        // Prepare describes at most sqln columns but sets sqld to their real number; with 25
        // columns the first pass reports 25 against room for 20, and the descriptor is enlarged
        // and described again.
        if (firebirdClient().isc_dsql_prepare(status, m_transaction, &m_statement, 0, sql.c_str(),
                                              SQL_DIALECT_V6, m_output.get()))
            fail(status);
        if (m_output.get()->sqld > m_output.get()->sqln) {
            m_output.resize(m_output.get()->sqld);
            if (firebirdClient().isc_dsql_describe(status, &m_statement, 1, m_output.get()))
                fail(status);
        }
        if (firebirdClient().isc_dsql_describe_bind(status, &m_statement, 1, m_input.get()))
            fail(status);
        // The same check for the parameters, which describe_bind counts.
        if (m_input.get()->sqld > m_input.get()->sqln) {
            m_input.resize(m_input.get()->sqld);
            if (firebirdClient().isc_dsql_describe_bind(status, &m_statement, 1, m_input.get()))
                fail(status);
        }
        bindOutput();
    }

    void closeCursor() {
        if (!m_cursorOpen)
            return;
        ISC_STATUS_ARRAY status;
        // DSQL_close closes only the cursor and keeps the statement prepared, unlike the DSQL_drop
        // of the destructor.
        firebirdClient().isc_dsql_free_statement(status, &m_statement, DSQL_close);
        m_cursorOpen = false;
    }

    // The output variables point into one buffer laid out the way the client
    // lays out a row itself: each value at its type's alignment, its NULL
    // indicator after it. The client then fetches every row straight into
    // that buffer; with any other layout it fetches into a buffer of its own
    // and copies each value out of it, row after row.
    void bindOutput() {
        XSQLDA* output = m_output.get();
        std::vector<size_t> dataOffsets, indicatorOffsets;
        size_t length = 0;
        for (short i = 0; i < output->sqld; ++i) {
            XSQLVAR& var = output->sqlvar[i];
            if (!supportedType(var.sqltype & ~1)) {
                // A column of a type cell cannot decode is fetched as text of at most 64 bytes,
                // converted by the engine.
                var.sqltype = SQL_VARYING | 1;
                var.sqllen = 64;
                var.sqlscale = 0;
            }
            // Every column is marked nullable, so the client always writes the indicator at sqlind
            // that cell reads first.
            var.sqltype |= 1;
            int type = var.sqltype & ~1;
            length = alignUp(length, messageAlignment(type));
            dataOffsets.push_back(length);
            // A VARYING value takes two more bytes for its length prefix. A SHORT then an INT64
            // lay out as data at 0, indicator at 2, data at 8 and indicator at 16, 18 bytes in
            // all.
            length += size_t(var.sqllen) + (type == SQL_VARYING ? 2 : 0);
            length = alignUp(length, alignof(short));
            indicatorOffsets.push_back(length);
            length += sizeof(short);
            m_columns.push_back(
                {std::string(var.aliasname, size_t(var.aliasname_length)), fieldTypeOf(var)});
        }
        // Words of 8 bytes put the buffer's start at 8-byte alignment; 18 bytes round up to 3
        // words.
        m_row.assign((length + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
        char* base = reinterpret_cast<char*>(m_row.data());
        for (short i = 0; i < output->sqld; ++i) {
            // The pointers are set only after the buffer has been allocated, and m_row is not
            // resized afterwards, so they stay valid for the statement's life.
            output->sqlvar[i].sqldata = base + dataOffsets[size_t(i)];
            output->sqlvar[i].sqlind = reinterpret_cast<short*>(base + indicatorOffsets[size_t(i)]);
        }
    }

    // Every parameter goes in as text; the engine converts it to the type it needs.
    void bindInput(const std::vector<Parameter>& parameters) {
        XSQLDA* input = m_input.get();
        if (parameters.size() != size_t(input->sqld))
            throw Error("The statement needs " + std::to_string(input->sqld) + " parameters, not " +
                        std::to_string(parameters.size()));
        // The indicator vector keeps this size until the next execute, so the addresses taken
        // below stay valid until then.
        m_inputIndicators.assign(parameters.size(), 0);
        for (size_t i = 0; i < parameters.size(); ++i) {
            XSQLVAR& var = input->sqlvar[i];
            int type = var.sqltype & ~1;
            // A text parameter keeps the subtype its description gave it; any other gets 0 before
            // it is rebound as text.
            if (type != SQL_TEXT && type != SQL_VARYING)
                var.sqlsubtype = 0;
            var.sqltype = SQL_TEXT | 1;
            var.sqlscale = 0;
            const Parameter& parameter = parameters[i];
            // A NULL parameter has no data and an indicator of -1; a text points at the caller's
            // bytes, which must stay alive through the execute call.
            var.sqllen = parameter ? short(parameter->size()) : 0;
            var.sqldata = parameter ? const_cast<char*>(parameter->data()) : nullptr;
            m_inputIndicators[i] = parameter ? 0 : -1;
            var.sqlind = &m_inputIndicators[i];
        }
    }

    Value cell(const XSQLVAR& var) {
        // A negative indicator marks NULL, which gives a default Value whatever the column's type.
        if (*var.sqlind < 0)
            return {};
        const char* data = var.sqldata;
        switch (var.sqltype & ~1) {
        case SQL_TEXT:
            // Fixed text keeps its trailing blanks; comparisonForm and the filters trim them where
            // that matters.
            return std::string(data, size_t(var.sqllen));
        case SQL_VARYING:
            return std::string(data + 2, size_t(load<short>(data)));
        case SQL_SHORT:
            return scaled(load<short>(data), var.sqlscale);
        case SQL_LONG:
            return scaled(load<ISC_LONG>(data), var.sqlscale);
        case SQL_INT64:
            return scaled(load<ISC_INT64>(data), var.sqlscale);
        case SQL_FLOAT:
            return double(load<float>(data));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return load<double>(data);
        case SQL_BOOLEAN:
            // A boolean is one byte, read as 0 or 1.
            return std::int64_t(*data ? 1 : 0);
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP stamp = load<ISC_TIMESTAMP>(data);
            std::tm time{};
            // The client decodes the stamp into a tm, which fromTm turns into a DateTime.
            firebirdClient().isc_decode_timestamp(&stamp, &time);
            return fromTm(time, true);
        }
        case SQL_TYPE_DATE: {
            ISC_DATE date = load<ISC_DATE>(data);
            std::tm time{};
            firebirdClient().isc_decode_sql_date(&date, &time);
            return fromTm(time, true);
        }
        case SQL_TYPE_TIME: {
            ISC_TIME clock = load<ISC_TIME>(data);
            std::tm time{};
            firebirdClient().isc_decode_sql_time(&clock, &time);
            return fromTm(time, false);
        }
        case SQL_BLOB:
            // The row holds only the blob's id; its bytes are read with separate calls.
            return readBlob(load<ISC_QUAD>(data));
        default:
            // Reached for SQL_NULL columns, whose value is always NULL.
            return {};
        }
    }

    // Each step of negative scale divides by ten: 12345 at scale -2 gives 123.45.
    static Value scaled(std::int64_t value, short scale) {
        if (scale >= 0)
            return value;
        double result = double(value);
        for (short i = scale; i < 0; ++i)
            result /= 10;
        return result;
    }

    std::string readBlob(ISC_QUAD id) {
        ISC_STATUS_ARRAY status;
        isc_blob_handle blob = 0;
        if (firebirdClient().isc_open_blob2(status, m_db, m_transaction, &blob, &id, 0, nullptr))
            fail(status);
        std::string bytes;
        char segment[8192];
        unsigned short length = 0;
        ISC_STATUS result;
        // isc_get_segment returns 0 for a whole segment and sets isc_segment for a partial one;
        // the bytes of both are appended, and reading stops at isc_segstr_eof or on an error.
        while ((result = firebirdClient().isc_get_segment(status, &blob, &length, sizeof segment,
                                                          segment)) == 0 ||
               status[1] == isc_segment)
            bytes.append(segment, length);
        bool failed = status[1] != isc_segstr_eof;
        // The message is read before isc_close_blob, which writes into the same status vector.
        std::string message = failed ? firebirdMessage(status) : std::string();
        firebirdClient().isc_close_blob(status, &blob);
        if (failed)
            throw Error(message);
        return bytes;
    }

    // Both handles belong to the connection that prepared the statement.
    isc_db_handle* m_db;
    isc_tr_handle* m_transaction;
    isc_stmt_handle m_statement = 0;
    bool m_cursorOpen = false;
    Descriptor m_output;
    Descriptor m_input;
    std::vector<std::uint64_t> m_row; // the current row, as bindOutput lays it out
    std::vector<short> m_inputIndicators;
    std::vector<Column> m_columns;
};

class FirebirdConnection : public Connection {
public:
    explicit FirebirdConnection(const ConnectionSettings& settings) {
        // Called before the attach; it also throws the client's loading error when the library
        // cannot be had.
        stopFirebirdAtExit();
        std::string parameters =
            firebirdAttachParameters(settings.user, settings.password, settings.charset);
        ISC_STATUS_ARRAY status;
        if (firebirdClient().isc_attach_database(status, 0, settings.database.c_str(), &m_db,
                                                 short(parameters.size()), parameters.data()))
            throw Error("Cannot open the database " + settings.database + ": " +
                        firebirdMessage(status));
        // One read-only, read-committed transaction: every run sees what the
        // POS has committed by then, and nothing can be written.
        static const char transactionParameters[] = {isc_tpb_version3, isc_tpb_read,
                                                     isc_tpb_read_committed, isc_tpb_rec_version,
                                                     isc_tpb_nowait};
        // When the transaction cannot start, the database is detached here, since a constructor
        // that throws runs no destructor.
        if (firebirdClient().isc_start_transaction(status, &m_transaction, 1, &m_db,
                                                   short(sizeof transactionParameters),
                                                   transactionParameters)) {
            std::string message = firebirdMessage(status);
            firebirdClient().isc_detach_database(status, &m_db);
            throw Error(message);
        }
    }

    ~FirebirdConnection() override {
        ISC_STATUS_ARRAY status;
        // The transaction only read, so it is rolled back rather than committed.
        firebirdClient().isc_rollback_transaction(status, &m_transaction);
        firebirdClient().isc_detach_database(status, &m_db);
    }

    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        // The statement keeps the addresses of this connection's two handles.
        return std::make_unique<FirebirdStatement>(&m_db, &m_transaction, sql);
    }

    // Firebird's "=" ignores trailing blanks of every text.
    std::string textEquality(const std::string& column, bool) const override {
        return column + " = ?";
    }

    std::string comparisonForm(std::string_view text) const override {
        // Trims spaces only, as Filter's withoutTrailingBlanks does: "AB  " gives "AB", and "   "
        // gives an empty text.
        size_t end = text.find_last_not_of(' ');
        return std::string(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
    }

private:
    isc_db_handle m_db = 0;
    isc_tr_handle m_transaction = 0;
};

} // namespace

std::unique_ptr<Connection> openFirebird(const ConnectionSettings& settings) {
    return std::make_unique<FirebirdConnection>(settings);
}

} // namespace pondus::data
