/*
 * Pushes bytes through a caller-owned zlib deflate stream, growing out in slices until all input
 * is taken, or, with last, until the stream ends.
 */
#include "shell/Deflate.h"

#include <algorithm>

namespace pondus {

bool deflateInto(z_stream& zlib, std::string_view bytes, bool last, std::string& out) {
    zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zlib.avail_in = uInt(bytes.size());
    int code = Z_OK;
    do {
        size_t used = out.size();
        // Each slice is an eighth of the input or 16 KiB, whichever is larger; 64 KiB of input
        // gets 16 KiB slices.
        out.resize(used + std::max<size_t>(bytes.size() / 8, 16 * 1024));
        zlib.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        zlib.avail_out = uInt(out.size() - used);
        code = deflate(&zlib, last ? Z_FINISH : Z_NO_FLUSH);
        out.resize(out.size() - zlib.avail_out);
    } while (code == Z_OK && (zlib.avail_in > 0 || last));
    // Only with last must the stream have ended.
    return code != Z_STREAM_ERROR && (!last || code == Z_STREAM_END);
}

} // namespace pondus
