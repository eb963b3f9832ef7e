#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace pondus {
class Frontend;
struct Session;
struct SendRequest;
struct LastSend;
struct SendPreview;
} // namespace pondus

namespace pondus::cli {

struct CommandOptions;
struct Context;
class TerminalFrontend;

// The send's request, made against the scratch copy of the settings.
using ScratchRequest = std::function<SendRequest(Session& scratch)>;

// send --dry-run: the same send in a scratch copy of the app folder's settings
// in the system's temporary folder, starting no program, then what the scale
// would get that differs from the last completed send of the target model, as
// text or JSON on standard output. Nothing in the app folder changes. True
// when the send would complete.
bool runDryRun(Context& context, const CommandOptions& options, TerminalFrontend& frontend,
               const ScratchRequest& makeRequest);

// What the history keeps of what the target model's scale holds, for a
// preview to compare with; nothing when there is none, or the history was
// damaged and moved aside (a warning). Fails with an Error that begins
// "history unreadable" when the history cannot be read: compared with
// nothing, every item would look new.
std::optional<LastSend> baselineOf(const std::string& appFolder, const std::string& target,
                                   Frontend& frontend);

// What the scale would get that differs from what it holds (last), as the dry
// run shows it: text, or JSON when json.
void printPreview(std::ostream& out, bool json, const std::string& target,
                  const std::optional<LastSend>& last, size_t records, const SendPreview& preview);

} // namespace pondus::cli
