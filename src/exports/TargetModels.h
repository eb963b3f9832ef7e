#pragma once

#include "data/RecordPaths.h"

#include <span>
#include <string>
#include <string_view>

// The nine target models, one row each: everything that is a model's own
// outside its line format. Adding a model is one row here and one export file.
namespace pondus {

class IniFile;
struct SendContext;

enum class TargetModelId {
    IshidaBc3000,
    BizerbaBc815,
    ScaleLinkProV3,
    ScaleLinkProV31I,
    IshidaAstraXt,
    IshidaBc4000,
    CasCl5000J,
    CasCl5500J,
    CasCl5200J,
};

using ExportRoutine = void (*)(SendContext&);

// The source systems SEND takes for a model; it refuses the others with
// "Model No Supported !".
enum class TakenSources {
    Tillv10Only, // the source system "TILLV10" alone
    Every,       // every source text
};

// The records a send of the model walks, by source system. TILLV10, BRAVUS and
// every other source text walk the TILLV10 record sets.
struct RecordsBySource {
    SourcePath kelp;     // source "KELP"
    SourcePath martenV8; // source "MARTEN POS V8"
};

// The window's target file field edtTarget for the model.
enum class TargetFileField {
    Editable,
    Locked, // the routine fixes its file name
};

// The window's "Barcode = Sku Code" box at start-up for the model.
enum class BarcodeBox {
    AsStored,
    TickedAndLocked,
};

// The defaults of the keys that name the vendor link program and its files,
// relative to the app folder; all empty for a model that writes a plain file.
struct LinkProgram {
    std::string_view runExe = {};    // TARGET_RUN_EXE
    std::string_view listFile = {};  // TARGET_FILE_2, the PLU list file
    std::string_view setupFile = {}; // TARGET_SETUP_FILE, Ishida drivers only
    std::string_view logFile = {};   // TARGET_LOG_FILE, Ishida drivers only
};

struct TargetModel {
    TargetModelId id;
    std::string_view name; // the target selector's text and the settings section
    ExportRoutine routine;
    TakenSources sources;
    RecordsBySource records;
    std::string_view targetFile; // TARGET_FILE stored at start-up, relative to the app folder
    TargetFileField targetFileField;
    BarcodeBox barcodeBox;
    LinkProgram link;

    bool takes(std::string_view source) const;
    // The record path a send from the source system walks, and so the records
    // that check examines for it.
    SourcePath recordPathFor(std::string_view source) const;
    bool hasLinkProgram() const { return !link.runExe.empty(); }
    // The files a send of the model switches in: its scale file, and its PLU
    // list file when it has one.
    size_t runFiles() const { return link.listFile.empty() ? 1 : 2; }
};

// Every model, in the order SEND tests them and the target selector lists them.
std::span<const TargetModel> targetModels();

// The model a target selector text names, compared exactly, letter case
// included; nullptr for any other text.
const TargetModel* findTargetModel(std::string_view name);
// What a send, check or history says of a target text that names no model:
// "No scale model "CAS CL5000"", its control bytes escaped.
std::string unknownModelText(std::string_view name);

const TargetModel& targetModel(TargetModelId id);

// The log file of a model's link program: the key of its section that sets
// it and the name that key gives, else the model's own default, relative to
// the app folder; an empty name when neither sets one.
struct LinkLogFile {
    std::string name;
    std::string_view key;
};
inline constexpr std::string_view LinkLogKey = "TARGET_LOG_FILE";
LinkLogFile linkLogFile(const IniFile& settings, const TargetModel& model);

// TARGET_FILE stored at start-up for a target text whose model has no row.
inline constexpr std::string_view otherTargetFile = "Data\\Scale\\Scale.txt";

} // namespace pondus
