#pragma once

#include "platform/LinkOutcome.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pondus {

// Starts a vendor link program. The window and pondus-cli start it detached;
// pondus-cli --no-launch prints the command line instead.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // program: the app folder, "\" and TARGET_RUN_EXE, joined as text;
    // words: the parameter text split at blanks. A program that cannot be
    // started fails with an Error naming it and the reason.
    virtual void start(const std::string& program, const std::vector<std::string>& words) = 0;
    // Whether start runs the program rather than only showing its command line.
    virtual bool launches() const { return true; }
    // How the program last started came out, when the starter waited for it.
    virtual std::optional<LinkOutcome> outcome() const { return std::nullopt; }
    // The send that started the program is in the send history as run number
    // run, with records items sent.
    virtual void runRecorded(int64_t run, int64_t records) {
        (void)run;
        (void)records;
    }
};

// Starts the vendor link program detached in the current folder, without a
// shell and without waiting; what it does once started is not watched.
class DetachedStarter : public ProgramStarter {
public:
    void start(const std::string& program, const std::vector<std::string>& words) override;
};

} // namespace pondus
