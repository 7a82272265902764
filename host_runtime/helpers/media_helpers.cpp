// Small host helpers: identifiers, bounded copies, marker files.
#include "host/media_helpers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

unsigned long long make_long_long(int hi, int lo) {
    return (static_cast<unsigned long long>(static_cast<unsigned int>(hi)) << 32) | static_cast<unsigned int>(lo);
}

int nstrcpy(char* dst, const char* src, int size) {
    if (!dst || size <= 0) return 0;
    size_t cap = static_cast<size_t>(size) - 1;
    size_t n = src ? strnlen(src, cap) : 0;
    if (n) std::memcpy(dst, src, n);
    std::memset(dst + n, 0, static_cast<size_t>(size) - n);
    return static_cast<int>(n);
}

int touch_file(char* path) {
    if (!path) return -1;
    // O_NOFOLLOW: the marker's place is fixed and shared, so never write through a planted link.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    ::futimens(fd, nullptr);
    ::close(fd);
    return 0;
}
