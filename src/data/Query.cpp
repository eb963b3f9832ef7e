/*
 * Opens record sets over database statements. A plain set reads its statement through a RowStream
 * a window at a time, and can count rows through a COUNT(*) wrapper or, failing that, by walking
 * the rows. A detail set is tied to a master set through a DetailLink, which refetches the detail
 * rows on each follow of the master. The link fetches either one record at a time or, when the
 * master is ordered by the detail's single key parameter, a whole key range of master records in
 * one statement whose rows are grouped by key. An equality filter on the detail can be pushed into
 * that range statement, with prepared statements cached per condition text.
 */
#include "data/Query.h"

#include "base/Error.h"
#include "base/Text.h"

#include <regex>

namespace pondus::data {

namespace {

// With no declarations, every column is bound in its own order. Otherwise each declared field is
// matched by name, case-insensitively, to the first column of that name. A lookup field gets
// column 0 and its lookup instead of a real column. A declared name that no column has throws,
// naming the set.
std::vector<FieldBinding> bindFields(const std::vector<Column>& columns,
                                     const std::vector<FieldDeclaration>& fields,
                                     const std::string& setName) {
    std::vector<FieldBinding> bindings;
    if (fields.empty()) {
        for (size_t i = 0; i < columns.size(); ++i)
            bindings.push_back({columns[i].name, columns[i].type, i, {}});
        return bindings;
    }
    for (const FieldDeclaration& field : fields) {
        if (field.lookup) {
            bindings.push_back({field.name, field.type, 0, field.lookup});
            continue;
        }
        size_t column = 0;
        while (column < columns.size() && !equalsNoCase(columns[column].name, field.name))
            ++column;
        if (column == columns.size())
            throw Error(setName + ": Field '" + field.name + "' not found");
        bindings.push_back({field.name, field.type, column, {}});
    }
    return bindings;
}

std::vector<uint32_t> allRows(const Table& table) {
    std::vector<uint32_t> rows(table.rowCount());
    for (uint32_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

// The column a statement ends by ordering on ("Order By M_PluLinkID"), if any.
std::string orderingColumn(const std::string& sql) {
    // The regex is anchored at the end, so only a final single-column ordering counts: "ORDER BY
    // a, b" and "ORDER BY x DESC" both give "".
    static const std::regex ordering("order\\s+by\\s+([A-Za-z_][A-Za-z0-9_$]*)\\s*$",
                                     std::regex::icase);
    std::smatch match;
    return std::regex_search(sql, match, ordering) ? match[1].str() : std::string();
}

// The statement without an ORDER BY that ends it: a count needs no order,
// and an engine that keeps it walks the ordering index and looks up every row.
std::string withoutFinalOrdering(const std::string& sql) {
    static const std::regex ordering("\\s+order\\s+by\\s+[A-Za-z_][A-Za-z0-9_$]*\\s*$",
                                     std::regex::icase);
    return std::regex_replace(sql, ordering, "");
}

// The batch statement with " AND condition" at the marked place, or without.
std::string withCondition(const std::string& ranged, const std::string& condition) {
    std::string sql = ranged;
    size_t mark = sql.find('\x01');
    // The '\x01' mark is the one prepareBatched places after the BETWEEN range; an empty condition
    // just removes it.
    sql.replace(mark, 1, condition.empty() ? std::string() : " AND " + condition);
    return sql;
}

std::shared_ptr<Table> emptyTable(const Statement& statement) {
    auto table = std::make_shared<Table>();
    table->columns = statement.columns();
    return table;
}

} // namespace

// orderedBy is taken from the original text, not the positional one, and prepareBatched of a
// detail set compares it with that detail's parameter name. On any failure in the filter step the
// set is closed again before the exception goes on, so it is not left half open.
void openQuery(RecordSet& set, Connection& connection, const std::string& sql,
               const std::vector<FieldDeclaration>& fields, size_t rowsPerWindow) {
    RecordSet::Impl& impl = set.impl();
    PositionalSql positional = toPositionalParameters(sql);
    std::unique_ptr<Statement> statement = connection.prepare(positional.sql);
    impl.setFields(bindFields(statement->columns(), fields, impl.name));
    impl.orderedBy = orderingColumn(sql);
    impl.stream = std::make_unique<RowStream>(connection, positional.sql, std::move(statement),
                                              rowsPerWindow);
    impl.open = true;
    try {
        impl.applyFilter();
    } catch (...) {
        impl.close();
        throw;
    }
}

// A window size of 0 is raised to 1 so that nextRows always makes progress.
RowStream::RowStream(Connection& connection, std::string sql, std::unique_ptr<Statement> statement,
                     size_t rowsPerWindow)
    : m_connection(connection), m_sql(std::move(sql)), m_statement(std::move(statement)),
      m_rowsPerWindow(rowsPerWindow < 1 ? 1 : rowsPerWindow) {}

RowStream::~RowStream() = default;

void RowStream::restart() {
    m_ended = false;
    // Each parameter gets a default Parameter, the same value masterParameters uses for a null
    // field.
    m_statement->execute(std::vector<Parameter>(m_statement->parameterCount()));
}

// Each call builds a new table, so windows handed out earlier stay intact while later ones are
// read. Until restart has run, m_ended is still true and the table comes back empty.
std::shared_ptr<const Table> RowStream::nextRows() {
    auto table = emptyTable(*m_statement);
    table->cells.reserve(m_rowsPerWindow * table->columns.size());
    while (!m_ended && table->rowCount() < m_rowsPerWindow)
        m_ended = !m_statement->fetch(table->cells);
    return table;
}

size_t RowStream::count() {
    // The count statement is prepared once and reused. When prepare fails m_count stays empty, so
    // each later call tries again and then falls back to walking every row.
    if (!m_count) {
        try {
            m_count = m_connection.prepare("SELECT COUNT(*) FROM (" + withoutFinalOrdering(m_sql) +
                                           ") counted");
        } catch (const Error&) {
            // A statement the engine does not take as a derived table: count its rows.
            size_t rows = 0;
            eachRow([&rows](const Table&, uint32_t) { ++rows; });
            return rows;
        }
    }
    std::vector<Value> cells;
    m_count->run(std::vector<Parameter>(m_count->parameterCount()), cells);
    // An empty result counts as 0 rows.
    return cells.empty() ? 0 : size_t(valueAsInteger(cells.front()));
}

void RowStream::eachRow(const std::function<void(const Table&, uint32_t)>& visit) {
    // A separate statement is used so that m_statement's position in its window reading is left
    // untouched.
    std::unique_ptr<Statement> statement = m_connection.prepare(m_sql);
    auto table = emptyTable(*statement);
    statement->execute(std::vector<Parameter>(statement->parameterCount()));
    while (statement->fetch(table->cells)) {
        visit(*table, 0);
        // The cells are cleared after every visit, so each row the callback sees is row 0 of the
        // table.
        table->cells.clear();
    }
}

void openDetailQuery(RecordSet& set, Connection& connection, const std::string& sql,
                     const std::vector<FieldDeclaration>& fields, RecordSet& master,
                     size_t keysPerFetch) {
    RecordSet::Impl& detail = set.impl();
    RecordSet::Impl& masterImpl = master.impl();
    // The master must already be open. The detail is added to the master's details before the
    // first follow, and if that follow throws it is removed again so that the master keeps no
    // pointer to a closed set.
    masterImpl.requireOpen();
    auto link =
        std::make_unique<DetailLink>(detail, masterImpl, connection, sql, fields, keysPerFetch);
    detail.link = std::move(link);
    detail.open = true;
    masterImpl.details.push_back(&detail);
    try {
        detail.link->follow();
    } catch (...) {
        detail.close();
        std::erase(masterImpl.details, &detail);
        throw;
    }
}

// The rows fetched for a run of master records, by the key's comparison form.
struct DetailLink::Batch {
    std::optional<Condition> condition;
    std::shared_ptr<const Table> table;
    std::unordered_map<std::string, std::vector<uint32_t>> rowsByKey;
};

// Batched fetching is tried only when more than one key per fetch is allowed. Otherwise, or when
// prepareBatched turns the statement away, the plain statement runs once per master record, with
// one master field for each positional parameter, in order. m_keysPerFetch then stays 1, so follow
// takes the one-by-one path.
DetailLink::DetailLink(RecordSet::Impl& detail, RecordSet::Impl& master, Connection& connection,
                       const std::string& sql, const std::vector<FieldDeclaration>& fields,
                       size_t keysPerFetch)
    : m_detail(detail), m_master(master), m_connection(connection) {
    if (keysPerFetch > 1 && prepareBatched(sql, fields, keysPerFetch))
        return;
    PositionalSql positional = toPositionalParameters(sql);
    m_statement = connection.prepare(positional.sql);
    m_detail.setFields(bindFields(m_statement->columns(), fields, m_detail.name));
    for (const std::string& name : positional.names)
        m_masterFields.push_back(m_master.fieldIndex(name));
}

DetailLink::~DetailLink() = default;

bool DetailLink::prepareBatched(const std::string& sql, const std::vector<FieldDeclaration>& fields,
                                size_t keysPerFetch) {
    // Rows of one record must be found by the key alone: no OR around it.
    static const std::regex anyOr("\\bor\\b", std::regex::icase);
    PositionalSql positional = toPositionalParameters(sql);
    // The statement is batched only when it has a single parameter, that parameter names the
    // master's ordering column and the text holds no "or" word.
    if (positional.names.size() != 1 || !equalsNoCase(m_master.orderedBy, positional.names[0]) ||
        std::regex_search(sql, anyOr))
        return false;
    std::string pattern;
    for (char c : positional.names[0])
        pattern += c == '$' ? std::string("\\$") : std::string(1, c);
    std::regex comparison("([A-Za-z_][A-Za-z0-9_$]*)\\s*=\\s*:" + pattern + "\\b");
    std::smatch match;
    if (!std::regex_search(sql, match, comparison))
        return false;
    std::string keyColumn = match[1];
    // Example: "… WHERE M_PluLinkID=:M_PluLinkID ORDER BY X" becomes "… WHERE M_PluLinkID BETWEEN
    // ? AND ?\x01 ORDER BY X". The text before and after the comparison is converted on its own,
    // around the new range.
    m_rangedSql = toPositionalParameters(match.prefix().str()).sql + keyColumn +
                  " BETWEEN ? AND ?\x01" + toPositionalParameters(match.suffix().str()).sql;
    auto statement = m_connection.prepare(withCondition(m_rangedSql, ""));
    const std::vector<Column>& columns = statement->columns();
    size_t column = 0;
    while (column < columns.size() && !equalsNoCase(columns[column].name, keyColumn))
        ++column;
    // A key column missing from the result, or one of Float or DateTime type, rules out batching,
    // and the set falls back to one statement per record.
    if (column == columns.size() || columns[column].type == FieldType::Float ||
        columns[column].type == FieldType::DateTime)
        return false;
    size_t masterField = m_master.fieldIndex(positional.names[0]);
    // bindFields gives a lookup field column 0, while fetchBatchFrom reads the master's key
    // straight from the table at keyField.column. A lookup key would therefore read the wrong
    // column, so it is turned away.
    if (m_master.fields[masterField].lookup)
        return false;
    m_statement = std::move(statement);
    m_detail.setFields(bindFields(columns, fields, m_detail.name));
    m_masterFields.push_back(masterField);
    m_keyColumn = column;
    m_keysPerFetch = keysPerFetch;
    return true;
}

std::vector<Parameter> DetailLink::masterParameters() const {
    std::vector<Parameter> parameters;
    for (size_t field : m_masterFields) {
        const Value& value = m_master.value(field);
        parameters.push_back(isNullValue(value) ? Parameter() : Parameter(valueAsText(value)));
    }
    return parameters;
}

void DetailLink::follow() {
    if (m_keysPerFetch > 1)
        followBatched();
    else
        followOneByOne();
}

void DetailLink::followOneByOne() {
    auto table = emptyTable(*m_statement);
    m_statement->run(masterParameters(), table->cells);
    std::vector<uint32_t> rows = allRows(*table);
    m_detail.show(std::move(table), std::move(rows));
}

void DetailLink::followBatched() {
    const Value& key = m_master.value(m_masterFields.front());
    // A null key can match no row through an equality comparison, so an empty table is shown
    // without fetching anything.
    if (isNullValue(key)) {
        m_detail.show(emptyTable(*m_statement), {});
        return;
    }
    // Keys are grouped by the connection's comparison form, so keys that the database counts as
    // equal share one entry.
    std::string form = m_connection.comparisonForm(valueAsText(key));
    std::optional<Condition> condition = filterCondition();
    const std::vector<uint32_t>* rows = heldRows(form, condition);
    if (!rows) {
        // The fetch starts at the master's current position, so the current key's form is among
        // those it adds and at() finds it.
        fetchBatchFrom(m_master.position, condition);
        rows = &m_batch->rowsByKey.at(form);
    }
    m_detail.show(m_batch->table, *rows);
}

const std::vector<uint32_t>* DetailLink::heldRows(const std::string& form,
                                                  const std::optional<Condition>& condition) const {
    if (!m_batch || m_batch->condition != condition)
        return nullptr;
    auto entry = m_batch->rowsByKey.find(form);
    return entry == m_batch->rowsByKey.end() ? nullptr : &entry->second;
}

std::optional<DetailLink::Condition> DetailLink::filterCondition() const {
    if (!m_detail.filtered)
        return std::nullopt;
    // m_condition caches the result per filter text, including a result of "no condition", so the
    // filter text is parsed again only when it changes.
    if (!m_condition || m_conditionText != m_detail.filterText) {
        m_condition = conditionOf(m_detail.filterText);
        m_conditionText = m_detail.filterText;
    }
    return *m_condition;
}

std::optional<DetailLink::Condition> DetailLink::conditionOf(const std::string& filterText) const {
    auto filter = parseFilterText(filterText);
    if (!filter || filter->comparison != Comparison::Equal)
        return std::nullopt;
    for (const FieldBinding& field : m_detail.fields)
        if (equalsNoCase(field.name, filter->field) && !field.lookup && isIdentifier(field.name) &&
            (field.type == FieldType::Text || field.type == FieldType::FixedText))
            return Condition{field.name, field.type == FieldType::FixedText, filter->value};
    return std::nullopt;
}

// The batch statement for the condition; null when the database does not take it.
Statement* DetailLink::batchStatement(const std::optional<Condition>& condition) {
    if (!condition)
        return m_statement.get();
    std::string sql = withCondition(
        m_rangedSql, m_connection.textEquality(condition->column, condition->fixedText));
    // Statements are cached by their full text. A prepare that fails is stored as null, so it is
    // not tried again and the caller falls back to the base statement.
    auto [entry, added] = m_conditionStatements.try_emplace(sql);
    if (added) {
        try {
            entry->second = m_connection.prepare(sql);
        } catch (const Error&) {
            entry->second.reset();
        }
    }
    return entry->second.get();
}

// Fetches the rows for the keys of the master's visible records from
// masterPosition on, up to keysPerFetch different keys. The master is ordered
// by its key, so those keys run from the first to the last of them in the
// database's own order; rows of keys in that range that the master does not
// show are dropped.
void DetailLink::fetchBatchFrom(size_t masterPosition, std::optional<Condition> condition) {
    Statement* statement = batchStatement(condition);
    if (!statement) {
        condition.reset();
        statement = m_statement.get();
    }
    auto batch = std::make_unique<Batch>();
    batch->condition = condition;
    std::vector<Parameter> range;
    const std::vector<uint32_t>& masterRows = m_master.visible;
    const FieldBinding& keyField = m_master.fields[m_masterFields.front()];
    size_t keys = 0;
    // Keys are taken in visible order, and null keys are skipped. Repeated keys count once. For
    // example, keys 7, 7, 9, 12 with keysPerFetch 2 stop after 9 and fetch BETWEEN 7 AND 9. Rows
    // with key 8 come back from the database but have no entry here, so they are dropped.
    for (size_t i = masterPosition; i < masterRows.size() && keys < m_keysPerFetch; ++i) {
        const Value& value = m_master.table->at(masterRows[i], keyField.column);
        if (isNullValue(value))
            continue;
        std::string key = valueAsText(value);
        if (batch->rowsByKey.try_emplace(m_connection.comparisonForm(key)).second)
            ++keys;
        // The first key fills both bounds, so a batch of one key becomes BETWEEN k AND k. Each
        // later key moves the upper bound, which is correct because the master is ordered by this
        // key.
        if (range.empty())
            range.emplace_back(key);
        if (range.size() < 2)
            range.emplace_back(key);
        else
            range[1] = std::move(key);
    }
    auto table = emptyTable(*statement);
    if (condition) {
        // The condition's value is bound as a third parameter, after the two range bounds.
        range.emplace_back(condition->value);
        try {
            statement->run(range, table->cells);
        } catch (const Error&) {
            // A value the column cannot hold: fetch without the condition.
            range.pop_back();
            // With the condition reset, the batch records that it was fetched without a filter, so
            // it is reused only for requests that have no condition.
            batch->condition.reset();
            table = emptyTable(*m_statement);
            m_statement->run(range, table->cells);
        }
    } else {
        statement->run(range, table->cells);
    }
    for (uint32_t row = 0; row < table->rowCount(); ++row) {
        const Value& value = table->at(row, m_keyColumn);
        if (isNullValue(value))
            continue;
        auto entry = batch->rowsByKey.find(m_connection.comparisonForm(valueAsText(value)));
        if (entry != batch->rowsByKey.end())
            entry->second.push_back(row);
    }
    batch->table = std::move(table);
    m_batch = std::move(batch);
}

} // namespace pondus::data
