/*
 * Compares a send's records with a baseline by PLU code. A code only in the send is added, and a
 * code only in the baseline is removed. For a code in both, there is one change per differing
 * field. For example, baseline A at 1.00 plus B, against a send of A at 1.20 plus C, gives added
 * C, removed B, and a price change of A from 1.00 to 1.20.
 */
#include "shell/history/Baseline.h"

#include "base/Text.h"

#include <map>
#include <string_view>

namespace pondus {

SendPreview compareWithBaseline(const std::vector<SentRecord>& baseline,
                                const std::vector<SentRecord>& records) {
    // Keys view the records' own pluCode, untrimmed, so "12 " and "12" are different codes.
    // emplace keeps the first record of a code.
    std::map<std::string_view, const SentRecord*> before, now;
    for (const SentRecord& record : baseline)
        before.emplace(record.pluCode, &record);
    for (const SentRecord& record : records)
        now.emplace(record.pluCode, &record);

    SendPreview preview;
    for (const SentRecord& record : records) {
        if (now.at(record.pluCode) != &record)
            continue; // a PLU code the send carries twice is compared once
        auto old = before.find(record.pluCode);
        if (old == before.end()) {
            preview.added.push_back(record);
            continue;
        }
        // A record can yield up to six changes, in this field order.
        const std::pair<const char*, std::string SentRecord::*> fields[] = {
            {"price", &SentRecord::priceText},      {"description", &SentRecord::description},
            {"item_code", &SentRecord::itemCode},   {"sales_mode", &SentRecord::salesMode},
            {"shelf_life", &SentRecord::shelfLife}, {"date_flag", &SentRecord::dateFlag},
        };
        for (const auto& [field, member] : fields) {
            std::string oldValue = withoutTrailingBlanks(old->second->*member);
            std::string newValue = withoutTrailingBlanks(record.*member);
            if (oldValue != newValue)
                preview.changed.push_back({withoutTrailingBlanks(record.pluCode), field,
                                           std::move(oldValue), std::move(newValue)});
        }
    }
    for (const SentRecord& record : baseline)
        if (before.at(record.pluCode) == &record && !now.count(record.pluCode))
            preview.removed.push_back(record);
    return preview;
}

} // namespace pondus
