/*
 * Binds a driver .so at run time and fills a DriverExports with its entry points. A table pairs
 * each mangled symbol with a small function that stores the address in the matching slot, so load
 * needs just one loop for all of them. The driver's init runs last, once every symbol has been
 * found, and that success is what later lets the destructor call release.
 */
#include "tools/msbhost/driver_library.h"

#include <dlfcn.h>

#include <type_traits>

namespace {

struct ExportName {
    const char* symbol;
    void (*assign)(DriverExports&, void*);
};

// Stores a looked-up address in the export's slot with the slot's own function type.
template <auto Member>
void assign_to(DriverExports& exports, void* address) {
    using Fn = std::remove_reference_t<decltype(exports.*Member)>;
    // dlsym gives back a void*; the cast takes its type from the slot, so a signature is written
    // once, in DriverExports.
    exports.*Member = reinterpret_cast<Fn>(address);
}

template <auto Member>
constexpr auto slot_of = &assign_to<Member>;

const ExportName kExports[] = {
    {"_Z11msbdrv_initv", slot_of<&DriverExports::init>},
    {"_Z14msbdrv_releasev", slot_of<&DriverExports::release>},
    {"_Z41msbdrv_get_media_source_base_capabilitiesv", slot_of<&DriverExports::get_media_source_base_capabilities>},
    {"_Z17msbdrv_find_umsidiPc", slot_of<&DriverExports::find_umsid>},
    {"_Z24msbdrv_test_availabilityyPPv", slot_of<&DriverExports::test_availability>},
    {"_Z14msbdrv_controlyPPvS0_", slot_of<&DriverExports::control>},
    {"_Z31msbdrv_create_media_source_baseP8TMsbInfo", slot_of<&DriverExports::create_media_source_base>},
    {"_Z32msbdrv_destroy_media_source_basei", slot_of<&DriverExports::destroy_media_source_base>},
    {"_Z19msbdrv_open_channelii", slot_of<&DriverExports::open_channel>},
    {"_Z20msbdrv_close_channelii", slot_of<&DriverExports::close_channel>},
    {"_Z23msbdrv_read_stream_dataiiPhi", slot_of<&DriverExports::read_stream_data>},
    {"_Z37msbdrv_feed_data_to_frame_group_makeriiPxS_i", slot_of<&DriverExports::feed_data_to_frame_group_maker>},
};

}  // namespace

DriverLibrary::~DriverLibrary() {
    // A load that stopped at a missing symbol never ran init, and its release slot may still be
    // null.
    if (initialised_) exports_.release();
    // The library stays mapped: its threads and the host's may still hold code of it at exit.
}

bool DriverLibrary::load(const std::string& path, std::string& error) {
    // RTLD_NOW makes a driver with unresolved functions fail here instead of in the middle of a
    // call.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        error = "cannot load driver " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    for (const ExportName& e : kExports) {
        void* address = ::dlsym(handle_, e.symbol);
        if (!address) {
            error = "driver " + path + " lacks the export " + e.symbol;
            return false;
        }
        e.assign(exports_, address);
    }
    // drv_info is data, not a function, so it is looked up apart from the table.
    exports_.table = static_cast<TDvrComInfo*>(::dlsym(handle_, "drv_info"));
    if (!exports_.table) {
        error = "driver " + path + " lacks its callback table drv_info";
        return false;
    }
    exports_.init();
    initialised_ = true;
    return true;
}

const char* default_driver_path() { return MSBHOST_DEFAULT_DRIVER; }
