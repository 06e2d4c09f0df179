#include "engine/platform/MountTable.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#include <sys/sysmacros.h>

namespace platform::posix {

namespace {

// The word of text at its start, and text moved past it and the space after it.
std::string_view takeWord(std::string_view& text)
{
    const auto space = text.find(' ');
    const std::string_view word = text.substr(0, space);
    text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    return word;
}

} // namespace

std::optional<MountEntry> mountEntryOf(dev_t device)
{
    std::ifstream table("/proc/self/mountinfo");
    char wanted[32];
    std::snprintf(wanted, sizeof wanted, "%u:%u", ::major(device), ::minor(device));
    std::string line;
    while (std::getline(table, line)) {
        // "36 35 98:0 /root /mnt rw,noatime master:1 - ext3 /dev/root rw": the third field is the
        // device; after " - " come the type and the source.
        std::string_view rest(line);
        takeWord(rest);
        takeWord(rest);
        if (takeWord(rest) != wanted)
            continue;
        const auto dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        std::string_view after = std::string_view(line).substr(dash + 3);
        MountEntry entry;
        entry.type = std::string(takeWord(after));
        entry.source = std::string(takeWord(after));
        return entry;
    }
    return std::nullopt;
}

} // namespace platform::posix
