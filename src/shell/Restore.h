#pragma once

#include "shell/History.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pondus {

class Frontend;
class ProgramStarter;
struct Session;

struct RestoreRequest {
    std::string target;         // the target model
    std::optional<int64_t> run; // none: the completed send before the model's last one
};

// The kept send a restore would put back, each file unpacked and checked
// against the size and SHA-256 its run recorded. Fails with an Error that
// says why the restore is refused.
struct CheckedRestore {
    KeptSend kept;
    std::vector<std::string> files; // the bytes of each file, in the entry's order
};
CheckedRestore checkedRestore(const std::string& appFolder, const RestoreRequest& request);

// Puts the files of an earlier completed send back in place, switched in as a
// send switches its files, starts its link program as the send did, and
// records the run as "restored" from that send. True when the files are in
// place and the program started; a refusal or failure is shown and recorded.
bool runRestore(const RestoreRequest& request, Session& session, Frontend& frontend,
                ProgramStarter& starter);

} // namespace pondus
