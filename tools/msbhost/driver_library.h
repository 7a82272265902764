// The driver .so as the host binds it: loaded with dlopen, its exports looked
// up by their symbol names (the platform's mangled names, which carry the
// parameter types), msbdrv_init called once, msbdrv_release on the way out.
#pragma once

#include <string>

struct TMsbInfo;
struct TDvrComInfo;

struct DriverExports {
    int (*init)() = nullptr;
    int (*release)() = nullptr;
    int (*get_media_source_base_capabilities)() = nullptr;
    unsigned long long (*find_umsid)(int, char*) = nullptr;
    int (*test_availability)(unsigned long long, void**) = nullptr;
    int (*control)(unsigned long long, void**, void**) = nullptr;
    int (*create_media_source_base)(TMsbInfo*) = nullptr;
    int (*destroy_media_source_base)(int) = nullptr;
    int (*open_channel)(int, int) = nullptr;
    int (*close_channel)(int, int) = nullptr;
    int (*read_stream_data)(int, int, unsigned char*, int) = nullptr;
    int (*feed_data_to_frame_group_maker)(int, int, long long*, long long*, int) = nullptr;
    // The callback table the driver registered; the host's registry knows it by it.
    TDvrComInfo* table = nullptr;
};

class DriverLibrary {
public:
    DriverLibrary() = default;
    ~DriverLibrary();
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // Loads path, resolves every export and calls msbdrv_init. False with the
    // reason in error when the library or one of its exports is missing.
    bool load(const std::string& path, std::string& error);
    const DriverExports& exports() const { return exports_; }

private:
    void* handle_ = nullptr;
    bool initialised_ = false;
    DriverExports exports_;
};

// The built driver, used when --driver is not given.
const char* default_driver_path();
