/*
 * Maps source-system selector texts to SourceSystem values and back through one table, compared
 * exactly, letter case included.
 */
#include "data/SourceSystems.h"

namespace pondus {

namespace {

struct SourceSystemRow {
    SourceSystem system;
    std::string_view text;
};

constexpr SourceSystemRow sourceSystems[] = {
    {SourceSystem::Tillv10, "TILLV10"},        {SourceSystem::Kelp, "KELP"},
    {SourceSystem::MartenV8, "MARTEN POS V8"}, {SourceSystem::Bravus, "BRAVUS"},
    {SourceSystem::KelpErr, "KELP_ERR"},       {SourceSystem::Tillv8Err, "TILLV8_ERR"},
};

} // namespace

SourceSystem sourceSystemOf(std::string_view text) {
    for (const SourceSystemRow& row : sourceSystems)
        if (row.text == text)
            return row.system;
    // Any text not in the table, including an empty one, is Other.
    return SourceSystem::Other;
}

std::string_view sourceSystemText(SourceSystem system) {
    for (const SourceSystemRow& row : sourceSystems)
        if (row.system == system)
            return row.text;
    // Other has no row in the table, so it gives an empty view.
    return {};
}

} // namespace pondus
