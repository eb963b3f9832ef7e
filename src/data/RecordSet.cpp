/*
 * Implements the record set: RecordSet checks the set is open and forwards to its Impl, which
 * holds a table, the rows in scope, the rows the filter keeps (visible) and a position into them.
 * A set fed by a stream holds one window of kept rows at a time; moveNext, seek and locate read
 * further windows or restart the stream, and windowOffset counts the kept rows before the window.
 * Every move makes the open detail sets follow their link. Field reads go through fieldIndex,
 * which caches indices by the address of the name, and value; the compiled filter is cached until
 * its text or the fields change.
 */
#include "data/RecordSet.h"

#include "base/Error.h"
#include "base/Text.h"
#include "data/Query.h"
#include "data/RecordSetImpl.h"

#include <algorithm>
#include <limits>

namespace pondus {

using data::Value;

namespace {

// A default Value returned by reference for every read of an empty set.
const Value nullValue;

std::string nullFieldMessage(const std::string& field, const char* kind) {
    return "Field '" + field + "' is NULL and cannot be read as " + kind;
}

// The index of each row of a freshly read table, in order: a table of 3 rows gives {0, 1, 2}.
std::vector<uint32_t> allRows(const data::Table& table) {
    std::vector<uint32_t> rows(table.rowCount());
    for (uint32_t i = 0; i < rows.size(); ++i)
        rows[i] = i;
    return rows;
}

// If the first refresh fails (an unparsable text, an unknown field, a value not valid for its
// type), the filter is switched off and the set refreshed unfiltered before the first error is
// rethrown; an error from that second refresh propagates instead.
void applyFilterOrSwitchOff(RecordSet::Impl& set) {
    try {
        set.refresh();
    } catch (const Error&) {
        set.filtered = false;
        set.refresh();
        throw;
    }
}

} // namespace

RecordSet::Impl::Impl(std::string setName) : name(std::move(setName)) {}
RecordSet::Impl::~Impl() = default;

void RecordSet::Impl::requireOpen() const {
    if (!open)
        throw Error("Cannot perform this operation on a closed dataset");
}

size_t RecordSet::Impl::fieldIndex(std::string_view field) const {
    // The exports name fields with the same literals record after record: the
    // index last found for a name at that address is taken when the name there
    // is still spelled the same, byte for byte (a name spelled in another case
    // than the field's would cost a comparison without regard to case on every
    // read). setFields forgets them all.
    FoundField& found =
        m_foundFields[std::hash<const void*>{}(field.data()) % m_foundFields.size()];
    // A hit needs the same address and the same bytes, so a buffer later reused at that address
    // for another name falls through to the scan.
    if (found.name == field.data() && found.spelling == field)
        return found.index;
    // The first field whose name matches, letter case aside, wins.
    for (size_t i = 0; i < fields.size(); ++i)
        if (equalsNoCase(fields[i].name, field)) {
            found = {field.data(), std::string(field), i};
            return i;
        }
    throw Error(name + ": Field '" + std::string(field) + "' not found");
}

// A looked-up value is held in m_lookedUp, so the returned reference holds only until the next
// lookup on this set.
const Value& RecordSet::Impl::value(size_t field) const {
    if (visible.empty())
        return nullValue;
    // position indexes visible, whose entries are row numbers of the table; for a stream they are
    // rows of the current window.
    uint32_t row = visible[position];
    const FieldBinding& binding = fields[field];
    if (binding.lookup) {
        m_lookedUp = binding.lookup(*this, row);
        return m_lookedUp;
    }
    return table->at(row, binding.column);
}

// applyFilter also moves to the first record, which makes the detail sets follow.
void RecordSet::Impl::show(std::shared_ptr<const data::Table> rows,
                           std::vector<uint32_t> rowsInScope) {
    table = std::move(rows);
    scope = std::move(rowsInScope);
    open = true;
    applyFilter();
}

void RecordSet::Impl::moveTo(size_t newPosition) {
    position = newPosition;
    // Only emptiness sets atEnd here, so moving to any record of a set with rows clears eof.
    atEnd = visible.empty();
    for (Impl* detail : details)
        if (detail->open && detail->link)
            detail->link->follow();
}

// Past the last row of the window, a stream reads the next window with kept rows; when there is
// none, atEnd is set and the position stays on the last record.
void RecordSet::Impl::moveNext() {
    if (position + 1 < visible.size())
        moveTo(position + 1);
    else if (stream && loadNextWindow())
        moveTo(0);
    else
        atEnd = true;
}

// A set without a stream holds every row; a stream set only when its first window is held and the
// stream ended after it.
bool RecordSet::Impl::holdsAll() const {
    return !stream || (firstWindow && stream->ended());
}

int RecordSet::Impl::countVisible() {
    if (holdsAll())
        return int(visible.size());
    // Unfiltered, the stream counts its own rows; filtered, each streamed row is tested alone
    // against the compiled filter.
    if (!filtered)
        return int(stream->count());
    const CompiledFilter& filter = compileFilter();
    size_t count = 0;
    stream->eachRow([&](const data::Table& rows, uint32_t row) {
        if (rowsPassing(rows, {row}, &filter).size() == 1)
            ++count;
    });
    return int(count);
}

bool RecordSet::Impl::locate(size_t field, const data::Operand& operand) {
    const FieldBinding& binding = fields[field];
    auto matchInWindow = [&]() -> std::optional<size_t> {
        for (size_t i = 0; i < visible.size(); ++i) {
            uint32_t row = visible[i];
            // Taken by value, as a lookup returns a new Value.
            Value stored =
                binding.lookup ? binding.lookup(*this, row) : table->at(row, binding.column);
            if (data::satisfies(stored, data::Comparison::Equal, operand))
                return i;
        }
        return std::nullopt;
    };
    if (holdsAll()) {
        std::optional<size_t> found = matchInWindow();
        if (found)
            moveTo(*found);
        return found.has_value();
    }
    // The absolute index of the current record, to seek back to: record 2 of a window starting
    // after 100 kept rows gives 102.
    size_t original = windowOffset + position;
    bool originalAtEnd = atEnd;
    loadFirstWindow();
    do {
        if (std::optional<size_t> found = matchInWindow()) {
            moveTo(*found);
            return true;
        }
    } while (loadNextWindow());
    // seek and moveTo clear atEnd, so it is restored afterwards.
    seek(original);
    atEnd = originalAtEnd;
    return false;
}

// Reads windows from the start until one holds the index; with windows of 100 kept rows, index 250
// stops at offset 200 and moves to 50, and an index past the end lands on the last row of the
// final window.
void RecordSet::Impl::seek(size_t visibleIndex) {
    loadFirstWindow();
    while (visibleIndex >= windowOffset + visible.size() && loadNextWindow()) {
    }
    moveTo(visible.empty() ? 0 : std::min(visibleIndex - windowOffset, visible.size() - 1));
}

// Chunks whose rows all fail the filter are skipped; the loop stops at a chunk with kept rows or
// at the empty chunk that ends the stream, leaving visible empty. The position is set directly, so
// details do not follow here.
void RecordSet::Impl::loadFirstWindow() {
    stream->restart();
    const CompiledFilter* filter = filtered ? &compileFilter() : nullptr;
    firstWindow = true;
    windowOffset = 0;
    position = 0;
    do {
        table = stream->nextRows();
        scope = allRows(*table);
        visible = rowsPassing(*table, scope, filter);
    } while (visible.empty() && table->rowCount() > 0);
}

// Chunks without kept rows are read past and lost; the window is replaced only once a chunk keeps
// a row.
bool RecordSet::Impl::loadNextWindow() {
    const CompiledFilter* filter = filtered ? &compileFilter() : nullptr;
    while (true) {
        std::shared_ptr<const data::Table> rows = stream->nextRows();
        if (rows->rowCount() == 0)
            return false;
        std::vector<uint32_t> candidates = allRows(*rows);
        std::vector<uint32_t> passing = rowsPassing(*rows, candidates, filter);
        if (passing.empty())
            continue;
        // The offset grows by the kept rows of the window being left.
        windowOffset += visible.size();
        table = std::move(rows);
        scope = std::move(candidates);
        visible = std::move(passing);
        firstWindow = false;
        position = 0;
        return true;
    }
}

void RecordSet::Impl::setFields(std::vector<FieldBinding> newFields) {
    fields = std::move(newFields);
    // The compiled filter and the cached field indices both hold indices into the old fields.
    m_compiledFilter.reset();
    m_foundFields = {};
}

const RecordSet::Impl::CompiledFilter& RecordSet::Impl::compileFilter() const {
    if (m_compiledFilter && m_compiledFilterText == filterText)
        return *m_compiledFilter;
    auto parts = data::parseFilterText(filterText);
    std::string context = "Cannot apply the filter \"" + filterText + "\" to " + name + ": ";
    if (!parts)
        throw Error(context + "write it as a field name, one of = <> < <= > >= and a value in "
                              "single quotes");
    size_t field = fields.size();
    // No break: with two fields of one name, letter case aside, the last one is filtered on.
    for (size_t i = 0; i < fields.size(); ++i)
        if (equalsNoCase(fields[i].name, parts->field))
            field = i;
    if (field == fields.size())
        throw Error(context + "there is no field " + parts->field);
    try {
        m_compiledFilter = CompiledFilter{field, parts->comparison,
                                          data::makeOperand(fields[field].type, parts->value)};
    } catch (const Error& error) {
        // Errors of makeOperand, such as a value not valid for the field's type, gain the filter's
        // context in front.
        throw Error(context + error.what());
    }
    m_compiledFilterText = filterText;
    return *m_compiledFilter;
}

std::vector<uint32_t> RecordSet::Impl::rowsPassing(const data::Table& rows,
                                                   const std::vector<uint32_t>& candidates,
                                                   const CompiledFilter* filter) const {
    if (!filter)
        return candidates;
    std::vector<uint32_t> passing;
    const FieldBinding& binding = fields[filter->field];
    for (uint32_t row : candidates) {
        // Assigning into m_lookedUp gives both branches an lvalue to bind the reference to; it
        // overwrites any value returned by value() before.
        const Value& stored = binding.lookup ? (m_lookedUp = binding.lookup(*this, row))
                                             : rows.at(row, binding.column);
        if (data::satisfies(stored, filter->comparison, filter->operand))
            passing.push_back(row);
    }
    return passing;
}

void RecordSet::Impl::applyFilter() {
    if (stream) {
        // A stream set restarts its stream, since rows filtered out of earlier windows are no
        // longer held.
        loadFirstWindow();
    } else if (!filtered) {
        visible = scope;
    } else {
        visible = rowsPassing(*table, scope, &compileFilter());
    }
    moveTo(0);
}

void RecordSet::Impl::refresh() {
    if (link)
        link->follow();
    else
        applyFilter();
}

// Detail sets close first; filterText, filtered and fields stay for the next opening.
void RecordSet::Impl::close() {
    for (Impl* detail : details)
        detail->close();
    open = false;
    link.reset();
    stream.reset();
    table.reset();
    scope.clear();
    visible.clear();
    position = 0;
    atEnd = true;
}

RecordSet::RecordSet(std::string name) : m_impl(std::make_unique<Impl>(std::move(name))) {}
RecordSet::~RecordSet() = default;

const std::string& RecordSet::name() const {
    return m_impl->name;
}
bool RecordSet::isOpen() const {
    return m_impl->open;
}

void RecordSet::first() {
    m_impl->requireOpen();
    // A set without a stream keeps firstWindow true, so its stream is never touched here.
    if (!m_impl->firstWindow)
        m_impl->loadFirstWindow();
    m_impl->moveTo(0);
}

void RecordSet::next() {
    m_impl->requireOpen();
    m_impl->moveNext();
}

bool RecordSet::eof() const {
    m_impl->requireOpen();
    return m_impl->atEnd;
}

bool RecordSet::isEmpty() const {
    m_impl->requireOpen();
    // Windows after the first are taken only when they keep a row, so an empty window means no row
    // passes.
    return m_impl->visible.empty();
}

int RecordSet::recordCount() const {
    m_impl->requireOpen();
    return m_impl->countVisible();
}

bool RecordSet::isNull(std::string_view field) const {
    m_impl->requireOpen();
    return data::isNullValue(m_impl->value(m_impl->fieldIndex(field)));
}

namespace {

// The field's value converted; an error that the value gives names the field
// as its place.
template <typename Convert>
auto convertedField(const RecordSet::Impl& impl, std::string_view field, Convert convert) {
    impl.requireOpen();
    size_t index = impl.fieldIndex(field);
    try {
        return convert(impl.value(index), impl.fields[index].name);
    } catch (Error& error) {
        // The error names the field as declared, not the spelling the caller used.
        error.within("field " + impl.fields[index].name);
        throw;
    }
}

} // namespace

bool RecordSet::hasField(std::string_view field) const {
    return std::any_of(
        m_impl->fields.begin(), m_impl->fields.end(),
        [&](const FieldBinding& binding) { return equalsNoCase(binding.name, field); });
}

std::string RecordSet::asText(std::string_view field) const {
    return convertedField(*m_impl, field, [](const Value& value, const std::string& name) {
        if (data::isNullValue(value))
            throw Error(nullFieldMessage(name, "text"));
        return data::valueAsText(value);
    });
}

int RecordSet::asInteger(std::string_view field) const {
    return convertedField(*m_impl, field, [](const Value& value, const std::string& name) {
        if (data::isNullValue(value))
            throw Error(nullFieldMessage(name, "a whole number"));
        std::int64_t whole = data::valueAsInteger(value);
        // A value outside int, such as 3000000000, fails as not a valid integer value instead of
        // wrapping.
        if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
            throw notValidError(data::valueAsText(value), "integer value");
        return int(whole);
    });
}

double RecordSet::asFloat(std::string_view field) const {
    return convertedField(*m_impl, field, [](const Value& value, const std::string& name) {
        if (data::isNullValue(value))
            throw Error(nullFieldMessage(name, "a number"));
        return data::valueAsFloat(value);
    });
}

DateTime RecordSet::asDateTime(std::string_view field) const {
    return convertedField(*m_impl, field, [](const Value& value, const std::string&) {
        return data::isNullValue(value) ? DateTime{} : data::valueAsDateTime(value);
    });
}

// A filter that cannot be applied is switched off again, so that the set does
// not stay narrowed by a filter nobody can see.
void RecordSet::setFilterText(std::string text) {
    // The text is stored even on a closed set or with the filter off; show applies it on opening.
    m_impl->filterText = std::move(text);
    if (m_impl->open && m_impl->filtered)
        applyFilterOrSwitchOff(*m_impl);
}

const std::string& RecordSet::filterText() const {
    return m_impl->filterText;
}

void RecordSet::setFiltered(bool on) {
    // An unchanged switch does nothing, so a stream is not read again for it.
    if (m_impl->filtered == on)
        return;
    m_impl->filtered = on;
    if (m_impl->open)
        applyFilterOrSwitchOff(*m_impl);
}

bool RecordSet::filtered() const {
    return m_impl->filtered;
}

bool RecordSet::locate(std::string_view field, std::string_view value) {
    m_impl->requireOpen();
    size_t index = m_impl->fieldIndex(field);
    // A value not valid for the field's type throws from makeOperand before the position moves.
    return m_impl->locate(index, data::makeOperand(m_impl->fields[index].type, value));
}

} // namespace pondus
