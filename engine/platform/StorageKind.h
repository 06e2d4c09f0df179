#pragma once

// What the storage under a path means for copying several files at once: a network share or a FUSE
// driver may serve one request at a time (or cross a slow link), and a disk with a moving head loses
// more to seeking between two long reads than it gains from overlapping them.

#include "engine/platform/Platform.h"

namespace platform {

struct StorageKind
{
    bool found = false;      // the path could be asked; nothing below counts otherwise
    bool remote = false;     // a network file system or a FUSE driver (which may itself be one)
    bool rotational = false; // the kernel says its block device rotates
};

// True for the f_type of a network file system or of FUSE.
bool isRemoteFileSystemType(uint64_t magic);

// The storage that holds path (links followed): statfs for the file system's type, and for a local
// one the block device's queue/rotational in sysfs (the whole disk's for a partition; for a file
// system without a device number of its own, such as btrfs, the device the mount table names). A
// file system on no block device at all (tmpfs) does not rotate.
StorageKind describeStorage(PathView path);

} // namespace platform
