// The floor of a run with nothing to do: both trees read (getdents64) and every entry's status taken
// (fstatat, not following links), one thread per tree, nothing kept. What the program takes beyond
// this is its own. Prints the entries seen and the time.
//
//   floor_walk TREE [TREE...]

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long long walk(int parent, const char* name)
{
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    constexpr size_t kBuffer = 32 * 1024;
    const std::unique_ptr<char[]> buffer(new char[kBuffer]);
    std::vector<std::string> subdirs;
    long long entries = 0;
    for (;;) {
        const long filled = ::syscall(SYS_getdents64, fd, buffer.get(), kBuffer);
        if (filled <= 0)
            break;
        for (long offset = 0; offset < filled;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer.get() + offset);
            offset += e->d_reclen;
            const char* n = e->d_name;
            if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
                continue;
            struct stat st;
            if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            ++entries;
            if (S_ISDIR(st.st_mode))
                subdirs.emplace_back(n);
        }
    }
    // Entered after the listing is closed, as the scan does.
    for (const std::string& sub : subdirs)
        entries += walk(fd, sub.c_str());
    ::close(fd);
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor_walk TREE [TREE...]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::vector<long long> counts(size_t(argc - 1));
    std::vector<std::thread> threads;
    for (int i = 1; i < argc; ++i)
        threads.emplace_back([&counts, i, argv] { counts[size_t(i - 1)] = walk(AT_FDCWD, argv[i]); });
    for (std::thread& t : threads)
        t.join();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    long long total = 0;
    for (long long c : counts)
        total += c;
    std::printf("entries=%lld wall_ms=%lld\n", total, static_cast<long long>(ms.count()));
    return 0;
}
