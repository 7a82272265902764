// The driver description file, parsed once per process and shared by every
// source and by the static model lookups.
#include <atomic>
#include <cstdio>

#include "host/media_helpers.h"
#include "host/msbinf.h"
#include "pelco/source/pelco_media_source.h"

namespace {

// Installed once with a compare-and-swap, so two first users on two threads
// neither leak nor tear it; never freed while the driver is loaded.
std::atomic<msb_conf_st*> __msb_conf{nullptr};

// Freed when the library is unloaded (after msbdrv_release no export runs):
// a host that loads the driver again parses it again.
struct DescriptionOwner {
    ~DescriptionOwner() {
        if (msb_conf_st* conf = __msb_conf.exchange(nullptr)) msbinf_free_conf(conf);
    }
} g_description_owner;

}  // namespace

msb_conf_st* TPelcoMediaSource::load_description() {
    msb_conf_st* conf = __msb_conf.load(std::memory_order_acquire);
    if (conf) return conf;
    char path[256];
    std::snprintf(path, sizeof path, "/usr/msb/%s.inf", "pelco");
    msb_conf_st* parsed = nullptr;
    if (msbinf_parse_conf(path, &parsed) != 0 || parsed == nullptr) return nullptr;  // the next user tries again
    msb_conf_st* expected = nullptr;
    if (__msb_conf.compare_exchange_strong(expected, parsed, std::memory_order_acq_rel)) return parsed;
    msbinf_free_conf(parsed);  // another thread installed its copy first
    return expected;
}

void TPelcoMediaSource::Initialize() {}

unsigned long long TPelcoMediaSource::find_umsid(int vendor, char* model_name) {
    if (vendor != PELCO_VENDOR) return make_long_long(0, 0);
    msb_conf_st* conf = load_description();
    if (!conf) return make_long_long(0, 0);
    return cmsf_find_umsid(conf, PELCO_VENDOR, model_name);
}

unsigned long long* TPelcoMediaSource::get_supported_umsids(int* count) {
    msb_conf_st* conf = load_description();
    if (!conf) return nullptr;
    return cmsf_get_supported_umsids(conf, count);
}

int TPelcoMediaSource::max_quality(unsigned long long id) {
    msb_conf_st* conf = load_description();
    return conf ? cmsf_get_quality(conf, id, 0) : 0;
}

int TPelcoMediaSource::min_quality(unsigned long long id) {
    msb_conf_st* conf = load_description();
    return conf ? cmsf_get_quality(conf, id, 1) : 0;
}
