#pragma once

#include "base/DateTime.h"
#include "platform/DetachedStarter.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pondus {

class FileCopies;
class FileSwitch;
class Frontend;
class IniFile;
class TdmScale;
struct PluRecord;

// Sales mode, shelf life and date flag of a record, where its model has them.
struct ScaleParts {
    std::string salesMode;
    std::string shelfLife;
    std::string dateFlag;
};

// Sees every PLU record that goes out, as it is logged; the send history keeps them.
using RecordSink = std::function<void(const PluRecord&, const ScaleParts&)>;

// What SEND prepares for the export routine of the same send, and what the
// window offers it: the texts of its fields, the Changed Since box, the clock.
struct SendContext {
    std::string appFolder;
    IniFile& settings;
    Frontend& frontend;
    TdmScale& data;
    ProgramStarter& starter;
    std::string source;           // cbSource
    std::string target;           // cbTarget
    std::string sourceFile;       // edtSource
    std::string targetFile;       // edtTarget
    bool changedSince = false;    // CheckBox1
    std::string changedSinceText; // the date picker's text in single quotes: '01/03/2026'
    std::string defaultPriceLevel;
    std::string v8PriceLevel;
    std::string flagCode;       // Register.ini [SCALE] FLAG_CODE
    DateTime clock;             // the export's today and now, taken once
    RecordSink recordSink = {}; // none unless the run is recorded
    // Puts the run's files in place and keeps what it put there; without one,
    // a walk switches its files in on its own.
    FileSwitch* fileSwitch = nullptr;
    // Takes a copy of each file the run writes; none when nothing keeps them.
    FileCopies* fileCopies = nullptr;
};

} // namespace pondus
