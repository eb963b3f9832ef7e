#pragma once

namespace pondus {

// The start of the names of the scratch folders that dry runs make in the
// system's temporary folder.
inline constexpr const char* DryRunFolderPrefix = "pondus-dry-run-";

// Removes the scratch folders that killed dry runs left in the temporary
// folder: only folders of Pondus's own names whose FolderLock is free; every
// dry run holds the lock of its folder while the folder exists.
void removeDryRunLeftovers();

} // namespace pondus
