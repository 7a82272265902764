// The host's fixed tree /usr/msb, remapped by MSB_ROOT for tests and the runner.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/msbinf.h"

const char* msb_path(const char* path, char* out, int size) {
    if (!out || size <= 0) return out;
    static const char kFixed[] = "/usr/msb";
    const char* root = std::getenv("MSB_ROOT");
    size_t fixed_len = sizeof kFixed - 1;
    if (root && *root && path && std::strncmp(path, kFixed, fixed_len) == 0 &&
        (path[fixed_len] == '/' || path[fixed_len] == '\0'))
        std::snprintf(out, static_cast<size_t>(size), "%s%s", root, path + fixed_len);
    else std::snprintf(out, static_cast<size_t>(size), "%s", path ? path : "");
    return out;
}
