#pragma once

#include "exports/OutputFile.h"

#include <optional>
#include <string>

namespace pondus {

class Frontend;
class IniFile;

// The text conversion of the BRAVUS source: the source file field's text export
// into a scale file at the target file field, in the target model's format.
struct ConvertRequest {
    std::string source;     // cbSource, names the source section
    std::string target;     // cbTarget, names the target section
    std::string sourceFile; // edtSource
    std::string targetFile; // edtTarget
};

// The file written when the conversion ran to its end; errors go to the
// general error report.
std::optional<SwitchedFile> runTextConversion(const ConvertRequest& request, IniFile& settings,
                                              Frontend& frontend);

} // namespace pondus
