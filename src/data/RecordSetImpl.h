#pragma once

#include "data/Filter.h"
#include "data/RecordSet.h"
#include "data/Value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pondus {

namespace data {
class DetailLink;
class RowStream;
} // namespace data

// A value looked up elsewhere for a row of the set.
using FieldLookup = std::function<data::Value(const RecordSet::Impl& set, uint32_t row)>;

// One field of a record set: a column of its rows, or a looked-up value.
struct FieldBinding {
    std::string name;
    data::FieldType type = data::FieldType::Text;
    size_t column = 0;
    FieldLookup lookup;
};

// The state behind a RecordSet: its rows, the filtered view of them, the
// position, and the detail sets that follow it.
//
// A set opened on a statement of its own (not a detail set) holds a window of
// its rows, not all of them: the rows are read from the statement a window at
// a time as the position moves on, and first() starts the statement again
// when the first rows are no longer held. Positions are within the window.
class RecordSet::Impl {
public:
    explicit Impl(std::string name);
    ~Impl();

    std::string name;
    bool open = false;
    std::vector<FieldBinding> fields;
    std::shared_ptr<const data::Table> table;
    std::vector<uint32_t> scope;   // the rows of the set before the filter
    std::vector<uint32_t> visible; // the rows the filter keeps
    size_t position = 0;
    bool atEnd = true;
    std::string filterText;
    bool filtered = false;
    std::string orderedBy; // the column the statement ends ordering by, if any
    std::vector<Impl*> details;
    std::unique_ptr<data::DetailLink> link;  // set on a detail set
    std::unique_ptr<data::RowStream> stream; // set on a set read a window at a time
    bool firstWindow = true;                 // the window holds the first visible rows
    size_t windowOffset = 0;                 // visible rows before the window

    // The fields of the rows a statement delivers; a filter compiled for the
    // earlier fields no longer holds.
    void setFields(std::vector<FieldBinding> newFields);
    void requireOpen() const;
    size_t fieldIndex(std::string_view field) const;
    // The field's value in the current record; NULL when the set is empty.
    const data::Value& value(size_t field) const;

    // Opens the set on these rows: filter applied, first record, details following.
    void show(std::shared_ptr<const data::Table> rows, std::vector<uint32_t> rowsInScope);
    void moveTo(size_t newPosition);
    // Moves to the next record, reading the next window when this one is done.
    void moveNext();
    // Whether every visible row is held in the window.
    bool holdsAll() const;
    int countVisible();
    // Moves to the first record whose field satisfies the operand; false
    // (the position unchanged) when none does.
    bool locate(size_t field, const data::Operand& operand);
    void applyFilter();
    // Starts the stream again and holds its first rows that the filter keeps.
    void loadFirstWindow();
    // Holds the stream's next rows that the filter keeps; false, with the
    // window unchanged, when no further row passes.
    bool loadNextWindow();
    void seek(size_t visibleIndex);
    // Applies a changed filter: a detail set fetches its rows again, since
    // what it holds may have been narrowed by the old filter already.
    void refresh();
    // Closes the set and every detail set that follows it.
    void close();

private:
    struct CompiledFilter {
        size_t field;
        data::Comparison comparison;
        data::Operand operand;
    };
    // The filter text compiled; kept while the text and the fields stay, as a
    // detail set applies its filter again for every record of its master.
    const CompiledFilter& compileFilter() const;
    std::vector<uint32_t> rowsPassing(const data::Table& rows,
                                      const std::vector<uint32_t>& candidates,
                                      const CompiledFilter* filter) const;

    mutable data::Value m_lookedUp;
    struct FoundField {
        const char* name = nullptr;
        std::string spelling;
        size_t index = 0;
    };
    mutable std::array<FoundField, 32> m_foundFields{};
    mutable std::optional<CompiledFilter> m_compiledFilter;
    mutable std::string m_compiledFilterText;
};

} // namespace pondus
