#pragma once

#include "base/Frontend.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What the fuzz targets share: a scratch folder of their own and whole files
// written at once.
namespace pondus::fuzz {

// A folder in the system's temporary folder, made once per process.
const std::filesystem::path& scratchFolder();

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Takes the input apart: a part up to the next byte 0 (or the rest).
std::string_view takePart(std::string_view& input);

} // namespace pondus::fuzz
