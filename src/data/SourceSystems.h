#pragma once

#include <string_view>

namespace pondus {

// The source systems the program treats in their own way. The source selector
// may hold any other text: that is Other, and reads the TILLV10 record sets.
enum class SourceSystem {
    Tillv10,
    Kelp,
    MartenV8,
    Bravus,    // a text export instead of a database: the text conversion
    KelpErr,   // the KELP connection alone
    Tillv8Err, // the defaults table alone
    Other,
};

// The source system a selector text names, compared exactly, letter case
// included (as the settings sections are named): "tillv10" is Other.
SourceSystem sourceSystemOf(std::string_view text);

// The selector text of a named source system; "" for Other.
std::string_view sourceSystemText(SourceSystem system);

} // namespace pondus
