// The Ishida BC4000 PLU send file: the header line (TARGET_COLUMN_HEADER_1
// and _2 joined), then one comma-separated line per stock item whose columns
// are the names of the two header keys, in their order:
//
//   <first list's values>,<second list's values>
//
// A first-list name gives Plu_No, SalesMode, DateFlag, ShelfLife and, for a
// weighed item (stock type PW), BarCodeNum, LabelFormatNo1 and PackQuant of
// the record; a second-list name gives UnitPrice, ItemCode, PosCode and Desc
// (its default "2," and the quoted description). Every other name is its key
// in the section. Beside it the PLU list file gets one line per item.
#include "base/Text.h"
#include "data/DataModule.h"
#include "data/RecordPaths.h"
#include "data/RecordSet.h"
#include "exports/DirectSend.h"
#include "exports/ExportRun.h"
#include "exports/Exports.h"
#include "exports/IshidaCommon.h"
#include "exports/LineFields.h"
#include "exports/TargetModels.h"
#include "settings/IniFile.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pondus {

namespace {

constexpr std::string_view bc4000Header1 =
    "Plu_No,SalesMode,MarkFlag,DateFlag,TimeFlag,PosSelect,OpenPrice,ExpTimeFlag,ForcedTare,"
    "WrappingMode,WrappingSpeed,Volume,LabellingPos,Rotate,LabelFormat,BarCodeNum,BestBeforeFlag,"
    "PackQuant,Tare,ShelfLife,LabelFormatNo1,";

// Each header key gives at most 100 column names; empty names give no column.
constexpr int maxColumnsPerKey = 100;

std::vector<std::string> columnList(std::string_view header) {
    std::vector<std::string> names;
    for (int i = 0; i < maxColumnsPerKey; ++i)
        if (std::string name = TakeSegment(header, ",", i); !name.empty())
            names.push_back(std::move(name));
    return names;
}

// One record as the header-driven columns see it. The stock type is empty on
// the KELP path, which never computes BarCodeNum, LabelFormatNo1 or PackQuant.
struct Bc4000Record {
    PluRecord plu;
    ScaleFields fields;
    std::string stockType;
};

// What a column of the header gives; Setting is the value stored under its name.
enum class Source {
    PluNo,
    SalesMode,
    DateFlag,
    ShelfLife,
    BarCodeNum,
    LabelFormatNo1,
    PackQuant,
    UnitPrice,
    ItemCode,
    PosCode,
    Desc,
    Setting,
};

struct Column {
    std::string name; // as spelled in the header key
    Source source;
    std::string stored; // the value stored under the name
};

using Names = std::span<const std::pair<std::string_view, Source>>;
constexpr std::pair<std::string_view, Source> firstListNames[] = {
    {"Plu_No", Source::PluNo},          {"SalesMode", Source::SalesMode},
    {"DateFlag", Source::DateFlag},     {"ShelfLife", Source::ShelfLife},
    {"BarCodeNum", Source::BarCodeNum}, {"LabelFormatNo1", Source::LabelFormatNo1},
    {"PackQuant", Source::PackQuant},
};
constexpr std::pair<std::string_view, Source> secondListNames[] = {
    {"UnitPrice", Source::UnitPrice},
    {"ItemCode", Source::ItemCode},
    {"PosCode", Source::PosCode},
    {"Desc", Source::Desc},
};

std::vector<Column> columnsOf(std::string_view header, Names names) {
    std::vector<Column> columns;
    for (std::string& name : columnList(header)) {
        Source source = Source::Setting;
        for (const auto& [known, itsSource] : names)
            if (equalsNoCase(name, known))
                source = itsSource;
        columns.push_back({std::move(name), source, ""});
    }
    return columns;
}

class Bc4000Line {
public:
    Bc4000Line(const IniFile& settings, std::string section, const IshidaSettings& keys,
               std::string descValue)
        : m_settings(settings), m_section(std::move(section)),
          m_first(columnsOf(keys.header1, firstListNames)),
          m_second(columnsOf(keys.header2, secondListNames)), m_descValue(std::move(descValue)) {}

    std::string of(const Bc4000Record& record) {
        readStoredValues();
        std::vector<std::string> values;
        for (const Column& column : m_first)
            values.push_back(firstListValue(column, record));
        for (const Column& column : m_second)
            values.push_back(secondListValue(column, record));
        return joined(values, comma);
    }

private:
    // The stored values are those of the settings as they are for this
    // record: read again whenever the file changed, so that a value saved
    // during the send reaches the records that follow.
    void readStoredValues() {
        uint64_t version = m_settings.version();
        if (m_version == version)
            return;
        m_version = version;
        for (std::vector<Column>* list : {&m_first, &m_second})
            for (Column& column : *list)
                column.stored = m_settings.readString(m_section, column.name, "");
    }

    static std::string firstListValue(const Column& column, const Bc4000Record& record) {
        const ScaleFields& fields = record.fields;
        bool weighed = record.stockType == "PW";
        switch (column.source) {
        case Source::PluNo:
            return record.plu.codeField;
        case Source::SalesMode:
            return fields.salesMode;
        case Source::DateFlag:
            return fields.dateFlag;
        case Source::ShelfLife:
            return fields.shelfLife;
        case Source::BarCodeNum:
            if (weighed)
                return fields.salesMode == "1" ? "31" : "16";
            break;
        case Source::LabelFormatNo1:
            if (weighed)
                return "32";
            break;
        case Source::PackQuant:
            if (weighed && fields.salesMode == "0")
                return "0";
            break;
        default:
            break;
        }
        return column.stored;
    }

    std::string secondListValue(const Column& column, const Bc4000Record& record) const {
        switch (column.source) {
        case Source::UnitPrice:
            return record.plu.priceField;
        case Source::ItemCode:
            return record.plu.codeField;
        case Source::PosCode:
            return record.plu.barcodeField;
        case Source::Desc:
            return m_descValue + inQuotes(record.plu.descriptionField);
        default:
            return column.stored;
        }
    }

    const IniFile& m_settings;
    std::string m_section;
    std::vector<Column> m_first;
    std::vector<Column> m_second;
    std::string m_descValue;
    std::optional<uint64_t> m_version; // of the settings the stored values are from
};

Bc4000Record tillv10Record(ExportRun& run, const PathSets& sets, const ScaleFields& defaults) {
    PluRecord plu = run.records().tillv10Record(sets.stock, *sets.price);
    return {std::move(plu), ishidaScaleFields(*sets.weight, defaults), sets.stock.asText("M_Type")};
}

Bc4000Record v8Record(ExportRun& run, const PathSets& sets, ScaleFields fields) {
    PluRecord plu = run.records().v8Record(sets.stock, *sets.price);
    const RecordSet& weight = *sets.weight;
    if (!weight.isEmpty()) {
        if (v8FixedPrice(weight))
            fields.salesMode = "1";
        fields.shelfLife = v8ShelfLife(weight);
        fields.dateFlag =
            std::to_string(toWholeNumber(weight.asText("M_DATE_FLAG"), NumberForms::Decimal));
    }
    return {std::move(plu), std::move(fields), sets.stock.asText("M_Stock_Type")};
}

Bc4000Record kelpRecord(ExportRun& run, const PathSets& sets) {
    const RecordSet& stock = sets.stock;
    PluRecord plu = run.records().kelpRecord(stock);
    ScaleFields fields{blankControlBytes(stock.asText("M_Scale_Sales_Mode")),
                       std::to_string(stock.asInteger("M_Scale_Shelf_Life")),
                       blankControlBytes(stock.asText("M_Scale_Date_Flag"))};
    return {std::move(plu), std::move(fields), ""};
}

} // namespace

void exportIshidaBc4000(SendContext& context) {
    ExportRun run(context);
    run.readWidths();
    const TargetModel& model = targetModel(TargetModelId::IshidaBc4000);
    IshidaSettings settings = readIshidaSettings(run, model, bc4000Header1);
    const IniFile& ini = context.settings;
    ScaleFields defaults{ini.readString(run.section(), "SalesMode", ""),
                         ini.readString(run.section(), "ShelfLife", ""),
                         ini.readString(run.section(), "DateFlag", "")};
    Bc4000Line line(ini, run.section(), settings, ini.readString(run.section(), "Desc", "2,"));
    ensureLogTempFolder(context);

    SourcePath path = model.recordPathFor(context.source);
    PathSets sets = pathSetsOf(context.data, path);
    applyChangedSince(context, path);
    run.walk(sets.stock, sets.price, {context.targetFile, settings.headerLine(), settings.listFile},
             [&] {
                 Bc4000Record record = path == SourcePath::Kelp ? kelpRecord(run, sets)
                                       : path == SourcePath::MartenV8
                                           ? v8Record(run, sets, defaults)
                                           : tillv10Record(run, sets, defaults);
                 std::string text = line.of(record);
                 std::string listLine = pluListLine(
                     record.plu.codeField, record.plu.descriptionField, record.plu.formattedPrice);
                 ScaleParts parts{record.fields.salesMode, record.fields.shelfLife,
                                  record.fields.dateFlag};
                 return ExportRun::RecordLines{std::move(record.plu), std::move(text),
                                               std::move(listLine), std::move(parts)};
             });
    removeChangedSince(context.data);
    startIshidaDriver(run, settings);
    run.finish();
}

} // namespace pondus
