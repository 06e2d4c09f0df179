#pragma once

// The kernel's mount table as the platform layer asks it: which file system type, and which source,
// a mounted device has.

#include <optional>
#include <string>

#include <sys/types.h>

namespace platform::posix {

struct MountEntry
{
    std::string type;   // "ext4", "fuse.fusefat"
    std::string source; // "/dev/sda2", "server:/export", "tmpfs"
};

// The entry of /proc/self/mountinfo whose device number is device (the first one listed); none when
// the table cannot be read or does not list it.
std::optional<MountEntry> mountEntryOf(dev_t device);

} // namespace platform::posix
