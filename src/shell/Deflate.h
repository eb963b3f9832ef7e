#pragma once

#include <string>
#include <string_view>
#include <zlib.h>

namespace pondus {

// Runs the bytes through the zlib stream, appending what it makes to out; with
// last, ends the stream. False when zlib fails.
bool deflateInto(z_stream& zlib, std::string_view bytes, bool last, std::string& out);

} // namespace pondus
