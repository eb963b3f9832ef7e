#pragma once

#include "shell/history/SentRecords.h"

#include <string>
#include <vector>

namespace pondus {

// What a send would change on the scale against the last completed send of its
// target model, records matched by PLU code. Values have their trailing blanks
// removed and are compared so.
struct FieldChange {
    std::string plu;
    // "price", "description", "item_code", "sales_mode", "shelf_life", "date_flag"
    std::string field;
    std::string oldValue;
    std::string newValue;
};
struct SendPreview {
    std::vector<SentRecord> added;   // in the order the send has them
    std::vector<SentRecord> removed; // in the order the baseline has them
    std::vector<FieldChange> changed;
};
SendPreview compareWithBaseline(const std::vector<SentRecord>& baseline,
                                const std::vector<SentRecord>& records);

} // namespace pondus
