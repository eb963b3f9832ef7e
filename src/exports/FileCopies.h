#pragma once

#include <string>
#include <string_view>

namespace pondus {

// Takes the bytes of one file as a run writes them, in order.
class FileCopy {
public:
    virtual ~FileCopy() = default;
    virtual void append(std::string_view bytes) = 0;
};

// Where a run's files are copied while they are written: the send history
// keeps the files of completed sends so that they can be put back.
class FileCopies {
public:
    virtual ~FileCopies() = default;
    // The copy of the file of this name (as the file field or the settings
    // give it); nullptr when the file is not copied.
    virtual FileCopy* copyOf(const std::string& name) = 0;
};

} // namespace pondus
