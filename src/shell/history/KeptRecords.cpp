#include "shell/history/KeptRecords.h"

#include "shell/history/Schema.h"

#include <algorithm>

namespace pondus::history {

// Where and how the records are kept: in KeptDeflatedRecords; in histories
// made by earlier versions, in KeptRecords (packed as now, not deflated),
// LastSentRecords (the same, one row per model) or LastSent (each field as its
// length and bytes). The newest form comes first; the next completed send of a
// target model removes its rows from the earlier tables.
struct KeptForm {
    const char* table;
    bool byRun; // a row per run, kept as long as the run's files are
    std::string query;
    void (*unpackEach)(std::string_view, const RecordVisitor&);
};

// The newest row of the target model, unless a recovered run without records
// came after it: the files of a killed run are in place, and what they hold is
// not known.
std::string newestRowOf(const std::string& table) {
    return "SELECT Runs.Started, " + table + ".Records FROM " + table +
           " JOIN Runs USING (RunId) WHERE " + table +
           ".Target = ?1 AND NOT EXISTS (SELECT 1 FROM Runs Later WHERE Later.Target = ?1"
           " AND Later.Outcome = 'recovered' AND Later.RunId > " +
           table + ".RunId) ORDER BY " + table + ".RunId DESC LIMIT 1";
}

const KeptForm keptForms[] = {
    {"KeptDeflatedRecords", true, newestRowOf("KeptDeflatedRecords"), history::unpackEachDeflated},
    {"KeptRecords", true, newestRowOf("KeptRecords"), history::unpackEach},
    {"LastSentRecords", false,
     "SELECT Runs.Started, LastSentRecords.Records FROM LastSentRecords JOIN Runs USING (RunId)"
     " WHERE LastSentRecords.Target = ?",
     history::unpackEach},
    {"LastSent", false,
     "SELECT Runs.Started, LastSent.Records FROM LastSent JOIN Runs USING (RunId)"
     " WHERE LastSent.Target = ?",
     history::unpackEachEarlier},
};

namespace {

// The records of the run become those kept for its target model.
void keepRecords(sqlite::Database& db, const std::string& target, int64_t runId,
                 const SentRecords& records) {
    sqlite::Statement kept(db, "INSERT INTO KeptDeflatedRecords VALUES (?, ?, ?)");
    kept.bind(1, runId).bind(2, target).bindBlob(3, records.deflated());
    kept.run();
}

// The kept records after a send of the items changed since a date: a sent
// record takes the place of the kept one of its PLU code, the others stay (the
// scale still holds them), and the codes new to the scale follow in the order
// sent. A code sent twice counts as first sent, as the preview compares it.
// The kept records are packed again as they are read, never all unpacked at
// once: with 100,000 of them, filling that much fresh memory made the entry
// several times slower.
SentRecords updatedRecords(const KeptRow& kept, const std::vector<SentRecord>& sent) {
    struct Change {
        std::string_view code;
        const SentRecord* record;
        bool placed = false;
    };
    std::vector<Change> changes;
    changes.reserve(sent.size());
    for (const SentRecord& record : sent)
        changes.push_back({record.pluCode, &record});
    auto byCode = [](const Change& a, const Change& b) { return a.code < b.code; };
    std::stable_sort(changes.begin(), changes.end(), byCode);
    auto sameCode = [](const Change& a, const Change& b) { return a.code == b.code; };
    changes.erase(std::unique(changes.begin(), changes.end(), sameCode), changes.end());
    auto changeOf = [&](std::string_view code) -> Change* {
        auto change =
            std::lower_bound(changes.begin(), changes.end(), Change{code, nullptr}, byCode);
        return change != changes.end() && change->code == code ? &*change : nullptr;
    };

    SentRecords updated;
    kept.unpackEach([&](const SentRecord& record) {
        Change* change = changeOf(record.pluCode);
        updated.add(change ? *change->record : record);
        if (change)
            change->placed = true;
    });
    for (const SentRecord& record : sent) {
        const Change* change = changeOf(record.pluCode);
        if (change->record == &record && !change->placed)
            updated.add(record);
    }
    return updated;
}

// What a run does to the records kept for its target model, which are what
// its scale files hold.
enum class KeptChange { None, Replace, Update, Forget };

KeptChange keptChangeOf(const HistoryEntry& entry, const SentRecords* records) {
    // Files that reached the disk hold the run's records, also when the run
    // failed after switching them in.
    if (records && !entry.files.empty())
        return entry.changedSince ? KeptChange::Update : KeptChange::Replace;
    // The files a recovered run switched in came from a killed run whose
    // records are not known.
    if (!records && entry.outcome == "recovered")
        return KeptChange::Forget;
    return KeptChange::None;
}

} // namespace

void KeptRow::unpackEach(const RecordVisitor& visit) const {
    form->unpackEach(packed, visit);
}

std::optional<KeptRow> keptRow(sqlite::Database& db, const std::string& target) {
    for (const KeptForm& form : keptForms) {
        if (!hasTable(db, form.table))
            continue;
        sqlite::Statement kept(db, form.query);
        kept.bind(1, target);
        if (kept.step())
            return KeptRow{&form, kept.text(0), kept.text(1)};
    }
    return std::nullopt;
}

bool changeKeptRecords(sqlite::Database& db, const HistoryEntry& entry, int64_t runId,
                       const SentRecords* records) {
    switch (keptChangeOf(entry, records)) {
    case KeptChange::Replace:
        keepRecords(db, entry.target, runId, *records);
        return true;
    case KeptChange::Update:
        if (std::optional<KeptRow> kept = keptRow(db, entry.target))
            keepRecords(db, entry.target, runId, updatedRecords(*kept, records->unpacked()));
        else
            keepRecords(db, entry.target, runId, *records);
        return true;
    case KeptChange::Forget:
        return true;
    case KeptChange::None:
        break;
    }
    return false;
}

void removeRecordsKeptBefore(sqlite::Database& db, const std::string& target, int64_t runId) {
    for (const KeptForm& form : keptForms) {
        if (!hasTable(db, form.table))
            continue;
        std::string sql = std::string("DELETE FROM ") + form.table + " WHERE Target = ?";
        if (form.byRun)
            sql += " AND RunId <> ? AND RunId NOT IN (SELECT RunId FROM KeptSends)";
        sqlite::Statement remove(db, sql);
        remove.bind(1, target);
        if (form.byRun)
            remove.bind(2, runId);
        remove.run();
    }
}

void dropRecordsOfSendsNoLongerKept(sqlite::Database& db, const std::string& target) {
    for (const KeptForm& form : keptForms) {
        if (!form.byRun || !hasTable(db, form.table))
            continue;
        std::string table = form.table;
        sqlite::Statement records(db, "DELETE FROM " + table +
                                          " WHERE Target = ?1 AND RunId NOT IN"
                                          " (SELECT RunId FROM KeptSends) AND RunId <>"
                                          " (SELECT MAX(RunId) FROM " +
                                          table + " WHERE Target = ?1)");
        records.bind(1, target);
        records.run();
    }
}

bool forEachRecordOfKeptSend(sqlite::Database& db, int64_t runId, const RecordVisitor& visit) {
    for (const KeptForm& form : keptForms) {
        if (!form.byRun || !hasTable(db, form.table))
            continue;
        sqlite::Statement records(db, std::string("SELECT Records FROM ") + form.table +
                                          " WHERE RunId = ? AND RunId IN"
                                          " (SELECT RunId FROM KeptSends)");
        records.bind(1, runId);
        if (records.step()) {
            form.unpackEach(records.text(0), visit);
            return true;
        }
    }
    return false;
}

} // namespace pondus::history
