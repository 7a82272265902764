// The driver description parser and its queries, over the line format that
// share/pelco.inf documents. Malformed input is refused as a whole, with a
// log line naming the file and line.
#include "host/msbinf.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/media_helpers.h"

struct msb_model {
    unsigned long long umsid = 0;
    std::string name;
    std::map<std::string, int> defaults;
    int quality_max = 0;
    int quality_min = 0;
};

struct msb_conf_st {
    int vendor = -1;
    std::vector<msb_model> models;
    std::vector<unsigned long long> umsids;
};

namespace {

constexpr size_t kMaxLineLength = 1024;
constexpr size_t kMaxModels = 256;

bool parse_int(const std::string& text, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
    value = static_cast<int>(v);
    return true;
}

std::string rest_of(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
    return rest;
}

// Applies one directive; answers an error text, empty when the line is good.
std::string apply_directive(msb_conf_st& conf, const std::string& line) {
    std::istringstream in(line);
    std::string word, a, b;
    in >> word;
    if (word == "vendor") {
        in >> a;
        if (!parse_int(a, conf.vendor)) return "bad vendor number";
        return "";
    }
    if (word == "model") {
        int index = 0;
        in >> a;
        if (conf.vendor < 0) return "model before vendor";
        if (!parse_int(a, index)) return "bad model index";
        if (conf.models.size() >= kMaxModels) return "too many models";
        msb_model m;
        m.umsid = make_long_long(conf.vendor, index);
        m.name = rest_of(in);
        if (m.name.empty()) return "model without a name";
        conf.models.push_back(m);
        conf.umsids.push_back(m.umsid);
        return "";
    }
    if (conf.models.empty()) return "'" + word + "' before any model";
    msb_model& m = conf.models.back();
    if (word == "default") {
        int value = 0;
        in >> a >> b;
        if (a.empty() || !parse_int(b, value)) return "bad default";
        m.defaults[a] = value;
        return "";
    }
    if (word == "quality") {
        in >> a >> b;
        if (!parse_int(a, m.quality_max) || !parse_int(b, m.quality_min)) return "bad quality limits";
        return "";
    }
    return "unknown directive '" + word + "'";
}

const msb_model* find_model(const msb_conf_st* conf, unsigned long long umsid) {
    if (!conf) return nullptr;
    for (const auto& m : conf->models)
        if (m.umsid == umsid) return &m;
    return nullptr;
}

// Host switches for check_already_configured_tag and cmsf_pause_rtp_data.
std::atomic<int> g_pause_answer{0};
struct ConfiguredTags {
    std::mutex mutex;
    std::map<int, int> tags;
};
ConfiguredTags& configured_tags() {
    static ConfiguredTags instance;
    return instance;
}

}  // namespace

int msbinf_parse_conf(const char* path, msb_conf_st** out) {
    if (!path || !out) return -1;
    char real[1024];
    msb_path(path, real, sizeof real);
    std::ifstream file(real);
    if (!file) {
        log_Debug("msbinf: cannot open %s", real);
        return -1;
    }
    auto* conf = new msb_conf_st;
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        ++number;
        if (line.size() > kMaxLineLength) {
            log_Debug("msbinf: %s:%d: line too long", real, number);
            delete conf;
            return -1;
        }
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string error = apply_directive(*conf, line);
        if (!error.empty()) {
            log_Debug("msbinf: %s:%d: %s", real, number, error.c_str());
            delete conf;
            return -1;
        }
    }
    if (conf->models.empty()) {
        log_Debug("msbinf: %s:%d: no model", real, number);
        delete conf;
        return -1;
    }
    *out = conf;
    return 0;
}

void msbinf_free_conf(msb_conf_st* conf) { delete conf; }

unsigned long long cmsf_find_umsid(msb_conf_st* conf, int vendor, char* model_name) {
    if (!conf || !model_name || vendor != conf->vendor) return 0;
    for (const auto& m : conf->models)
        if (m.name == model_name) return m.umsid;
    return 0;
}

unsigned long long* cmsf_get_supported_umsids(msb_conf_st* conf, int* count) {
    if (!conf) return nullptr;
    if (count) *count = static_cast<int>(conf->umsids.size());
    return conf->umsids.data();
}

int cmsf_get_enum_default_value(msb_conf_st* conf, unsigned long long umsid, const char* key, int& value) {
    const msb_model* m = find_model(conf, umsid);
    if (!m || !key) return -1;
    auto it = m->defaults.find(key);
    if (it == m->defaults.end()) return -1;
    value = it->second;
    return 0;
}

int cmsf_get_quality(msb_conf_st* conf, unsigned long long umsid, int which) {
    const msb_model* m = find_model(conf, umsid);
    if (!m) return 0;
    return which == 0 ? m->quality_max : m->quality_min;
}

int cmsf_support_audio(msb_conf_st*, unsigned long long) { return 0; }

int cmsf_pause_rtp_data(int, int) { return g_pause_answer.load(); }

void cmsf_set_pause_answer(int answer) { g_pause_answer = answer; }

// A channel counts as configured until the host is told otherwise, so the
// first open of every channel pushes its settings.
int check_already_configured_tag(int nvr_channel_id) {
    ConfiguredTags& t = configured_tags();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.tags.find(nvr_channel_id);
    return it == t.tags.end() ? 1 : it->second;
}

void cmsf_set_configured_tag(int nvr_channel_id, int value) {
    ConfiguredTags& t = configured_tags();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.tags[nvr_channel_id] = value;
}
