// Preloaded into a program under test (LD_PRELOAD): the program kills itself
// with SIGKILL just before it renames a file to a name that ends with the text
// of PONDUS_KILL_AT_RENAME, so that a test can stop a real process at a chosen
// step of its file switching, as a power cut there would.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool endsWith(const char* text, const char* end) {
    size_t textLength = std::strlen(text);
    size_t endLength = std::strlen(end);
    return endLength > 0 && textLength >= endLength &&
           std::strcmp(text + textLength - endLength, end) == 0;
}

} // namespace

extern "C" int rename(const char* from, const char* to) {
    const char* end = std::getenv("PONDUS_KILL_AT_RENAME");
    if (end && endsWith(to, end))
        kill(getpid(), SIGKILL);
    using Rename = int (*)(const char*, const char*);
    auto realRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return realRename(from, to);
}
