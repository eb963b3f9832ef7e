/*
 * Rewrites each :name parameter outside quotes as ? and lists the names in order, repeats
 * included.
 */
#include "data/Driver.h"

#include "base/Text.h"

namespace pondus::data {

PositionalSql toPositionalParameters(std::string_view sql) {
    PositionalSql result;
    char quote = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (size_t length = c == ':' ? identifierLengthAt(sql, i + 1) : 0) {
            result.names.emplace_back(sql.substr(i + 1, length));
            result.sql += '?';
            i += length;
            continue;
        }
        result.sql += c;
    }
    return result;
}

} // namespace pondus::data
