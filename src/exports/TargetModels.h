#pragma once

#include <span>
#include <string_view>

// The nine target models and everything that differs between them outside
// their line format: which routine writes the file, which sources it accepts
// and which records it reads, its default files, how the window treats it and
// what its link program is called. Adding a model is one row here and one
// export file.
namespace pondus {

struct SendContext;
enum class SourcePath; // exports/DirectSend.h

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

// The defaults of the keys that name the vendor link program and its files,
// relative to the app folder; all empty for a plain file model.
struct LinkProgram {
    std::string_view runExe;    // TARGET_RUN_EXE
    std::string_view listFile;  // TARGET_FILE_2, the PLU list file
    std::string_view setupFile; // TARGET_SETUP_FILE, Ishida drivers only
    std::string_view logFile;   // TARGET_LOG_FILE, Ishida drivers only
};

using ExportRoutine = void (*)(SendContext&);

// Which store records a model's routine walks.
enum class ModelRecords {
    Tillv10,     // the TILLV10 record sets, whatever the source system
    OfTheSource, // the source system's own (sourcePathOf)
};

struct TargetModel {
    TargetModelId id;
    std::string_view name; // the target selector's text and the settings section
    ExportRoutine routine;
    bool tillv10Only;            // SEND refuses every other source system
    ModelRecords records;        // the records its routine walks
    std::string_view targetFile; // TARGET_FILE stored at start-up, relative to the app folder
    bool fixedFile;              // the routine fixes its file name: the window locks edtTarget
    bool forcesBarcodePlu;       // at start-up "Barcode = Sku Code" is ticked and locked
    LinkProgram link;
};

// Every model, in the order SEND tests them and the target selector lists them.
std::span<const TargetModel> targetModels();

// The model a target selector text names, compared exactly, letter case
// included; nullptr for any other text.
const TargetModel* findTargetModel(std::string_view name);

const TargetModel& targetModel(TargetModelId id);

// The record path that a send of the model from the source system walks, and
// so the records that check examines for it.
SourcePath recordPathOf(const TargetModel& model, std::string_view source);

// TARGET_FILE stored at start-up for a target text whose model has no row.
inline constexpr std::string_view otherTargetFile = "Data\\Scale\\Scale.txt";

} // namespace pondus
