#pragma once

#include "base/Frontend.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What the fuzz targets share: a scratch folder of their own, whole files
// written at once, and a front end that shows nothing.
namespace pondus::fuzz {

// A folder in the system's temporary folder, made once per process.
const std::filesystem::path& scratchFolder();

void writeWholeFile(const std::filesystem::path& path, std::string_view bytes);

// Takes the input apart: a part up to the next byte 0 (or the rest).
std::string_view takePart(std::string_view& input);

class SilentFrontend : public Frontend {
public:
    void showProgress() override {}
    void setProgress(int) override {}
    void closeProgress() override {}
    void repaint() override {}
    void clearLogs() override {}
    void appendLog1(std::string_view) override {}
    void appendLog2(std::string_view) override {}
    void setSendEnabled(bool) override {}
    void setCancelEnabled(bool) override {}
    void showErrorMessage(std::string_view) override {}
    void showErrorReport(std::string_view) override {}
    void showMessage(std::string_view) override {}
};

} // namespace pondus::fuzz
