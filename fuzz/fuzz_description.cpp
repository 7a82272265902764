// The driver description parser and its queries on arbitrary file contents.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/log.h"
#include "host/msbinf.h"
#include "host_runtime/config/stand_in_log.h"

// Writes the input to a file, because msbinf_parse_conf takes a path, then queries the default
// video size and the quality for each id the parsed description lists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = [] {
        log_set_level(-1);  // keep the fuzzer's output readable
        // mkdtemp replaces the X's in place, so this has to be a writable array.
        char dir[] = "/tmp/pelco-fuzz-XXXXXX";
        std::string made = ::mkdtemp(dir) ? dir : "/tmp";
        return made + "/pelco.inf";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, without which the parser could read a shorter file.
    std::fclose(f);
    msb_conf_st* conf = nullptr;
    if (msbinf_parse_conf(path.c_str(), &conf) == 0) {
        int count = 0;
        unsigned long long* ids = cmsf_get_supported_umsids(conf, &count);
        for (int i = 0; ids && i < count; ++i) {
            int value = 0;
            cmsf_get_enum_default_value(conf, ids[i], "video_size", value);
            cmsf_get_quality(conf, ids[i], 0);
        }
        msbinf_free_conf(conf);
    }
    return 0;
}
