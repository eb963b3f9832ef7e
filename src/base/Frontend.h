#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace pondus {

// What the window offers to the send workflow, the export routines and the
// text conversion. The window implements it with widgets, pondus-cli with a
// terminal; an export routine never knows which one it talks to.
class Frontend {
public:
    virtual ~Frontend() = default;

    // The progress dialog "Progressing" with its gauge Gauge1 (0 to 100).
    virtual void showProgress() = 0;
    virtual void setProgress(int percent) = 0;
    virtual void closeProgress() = 0;
    // Repaints the main window at once; no input is handled meanwhile.
    virtual void repaint() = 0;

    // The export log panes Memo1 and Memo2.
    virtual void clearLogs() = 0;
    virtual void appendLog1(std::string_view line) = 0;
    virtual void appendLog2(std::string_view line) = 0;
    // Whether the panes keep what is added to them; when not, a routine need
    // not make its log lines at all.
    virtual bool keepsLogs() const { return true; }

    // The SEND button BitBtn1 and the Cancel button BitBtn2.
    virtual void setSendEnabled(bool enabled) = 0;
    virtual void setCancelEnabled(bool enabled) = 0;

    // The error message box: caption "Error", error icon, OK.
    virtual void showErrorMessage(std::string_view text) = 0;
    // The general error report: caption "Pondus", error icon, OK. The text is
    // already worded by generalErrorText.
    virtual void showErrorReport(std::string_view text) = 0;
    // A modal box with one OK button, such as "Data Export Completed".
    virtual void showMessage(std::string_view text) = 0;
    // A warning that must not stop the operator, such as a send history that
    // could not be written: a line in Memo1 unless the frontend has a better place.
    virtual void showWarning(std::string_view text) { appendLog1(text); }
    // The line that tells where the error just reported happened ("In item
    // 1001, field M_Price"); the window's boxes keep their texts without it.
    virtual void showErrorPlace(std::string_view line) { (void)line; }
};

// A front end that shows nothing, for work that only reads (check), for
// benchmarks and for fuzzing; a subclass keeps what it needs.
class QuietFrontend : public Frontend {
public:
    void showProgress() override {}
    void setProgress(int) override {}
    void closeProgress() override {}
    void repaint() override {}
    void clearLogs() override {}
    void appendLog1(std::string_view) override {}
    void appendLog2(std::string_view) override {}
    bool keepsLogs() const override { return false; }
    void setSendEnabled(bool) override {}
    void setCancelEnabled(bool) override {}
    void showErrorMessage(std::string_view) override {}
    void showErrorReport(std::string_view) override {}
    void showMessage(std::string_view) override {}
};

// The text the general error report shows for an error's message: a "." is
// added when the last byte is above "." (a letter, a digit, "]").
std::string generalErrorText(std::string_view message);

// Reports an error's message through the general error report.
void reportError(Frontend& frontend, std::string_view message);
// Reports an error through the general error report, then where it happened
// when that is known.
void reportError(Frontend& frontend, const std::exception& error);

} // namespace pondus
