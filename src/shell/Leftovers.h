#pragma once

namespace pondus {

// The start of the names of the scratch folders that dry runs make in the
// system's temporary folder.
inline constexpr const char* DryRunFolderPrefix = "pondus-dry-run-";

// Removes the scratch folders that killed dry runs left in the temporary
// folder: only folders of Pondus's own names, and only under the
// single-instance lock, which every dry run holds while its folder exists.
void removeDryRunLeftovers();

} // namespace pondus
