// What Linux tells about the storage under a path.

#include "engine/platform/StorageKind.h"

#include "engine/platform/MountTable.h"
#include "engine/platform/PathCodec.h"
#include "engine/platform/PosixAt.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

using posix::AtPath;
using posix::FdGuard;

// "1" or "0" from a sysfs attribute; -1 when it cannot be read.
int readFlag(const std::string& file)
{
    std::ifstream in(file);
    int value = -1;
    if (!(in >> value))
        return -1;
    return value;
}

// The block device's rotational flag: its own queue's, or for a partition the whole disk's (the
// partition's directory lies inside the disk's). -1 when sysfs does not say.
int rotationalOf(dev_t device)
{
    char base[64];
    std::snprintf(base, sizeof base, "/sys/dev/block/%u:%u", ::major(device), ::minor(device));
    const int own = readFlag(std::string(base) + "/queue/rotational");
    return own >= 0 ? own : readFlag(std::string(base) + "/../queue/rotational");
}

// The device a mount names as its source ("/dev/sda2"), for a file system whose own device number
// is an anonymous one (btrfs); 0 when there is none.
dev_t mountSourceDevice(dev_t device)
{
    const std::optional<posix::MountEntry> entry = posix::mountEntryOf(device);
    struct stat st;
    if (entry && entry->source.rfind("/dev/", 0) == 0 && ::stat(entry->source.c_str(), &st) == 0
        && S_ISBLK(st.st_mode))
        return st.st_rdev;
    return 0;
}

} // namespace

bool isRemoteFileSystemType(uint64_t magic)
{
    switch (magic) {
    case 0x6969:     // nfs
    case 0x517b:     // smb
    case 0xff534d42: // cifs
    case 0xfe534d42: // smb2
    case 0x01021997: // 9p
    case 0x5346414f: // afs
    case 0x6b414653: // kafs
    case 0x00c36400: // ceph
    case 0x73757245: // coda
    case 0x564c:     // ncp
    case 0x0bd00bd0: // lustre
    case 0x20030528: // orangefs
    case 0x7461636f: // ocfs2
    case 0x01161970: // gfs2
    case 0x65735546: // fuse and fuseblk: sshfs, a FAT or NTFS driver, virtiofs, ...
        return true;
    default:
        return false;
    }
}

StorageKind describeStorage(PathView path)
{
    StorageKind kind;
    std::string native;
    if (!codec::encodeStrict(path, native)) {
        setLastError(errno);
        return kind;
    }
    AtPath at;
    if (native.empty() || !at.open(native)) {
        setLastError(native.empty() ? ENOENT : errno);
        return kind;
    }
    const FdGuard fd(::openat(at.dir(), at.name(), O_PATH | O_CLOEXEC));
    struct statfs fs;
    struct stat st;
    if (fd.get() < 0 || ::fstatfs(fd.get(), &fs) != 0 || ::fstat(fd.get(), &st) != 0) {
        setLastError(errno);
        return kind;
    }
    kind.found = true;
    kind.remote = isRemoteFileSystemType(uint64_t(fs.f_type));
    if (kind.remote)
        return kind;
    dev_t device = st.st_dev;
    if (::major(device) == 0)
        device = mountSourceDevice(device);
    kind.rotational = device != 0 && rotationalOf(device) == 1;
    return kind;
}

} // namespace platform
