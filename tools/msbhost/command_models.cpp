// models: the models the driver description lists, each with the identifier
// the driver answers for its name, and the model count the driver registers.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/msbinf.h"
#include "tools/msbhost/command.h"

namespace {

struct ModelLine {
    int index;
    std::string name;
};

// The "vendor" and "model" directives of the description file.
bool read_description(const std::string& path, int& vendor, std::vector<ModelLine>& models) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string directive;
        words >> directive;
        // The vendor keeps the value the caller passed in when the file has no vendor line.
        if (directive == "vendor") {
            words >> vendor;
        } else if (directive == "model") {
            ModelLine m{-1, ""};
            words >> m.index >> std::ws;
            std::getline(words, m.name);
            // A line counts only with both an index and a name. "model 3 Foo Bar" gives 3 and "Foo
            // Bar", since getline takes the rest of the line. "model 3" has no name and is
            // skipped, and a bare "model" leaves the index at -1.
            if (m.index < 0 || m.name.empty()) continue;
            models.push_back(m);
        }
    }
    return true;
}

}  // namespace

int command_models(CommandContext& c) {
    char path[512];
    msb_path("/usr/msb/pelco.inf", path, sizeof path);
    int vendor = PELCO_VENDOR;
    std::vector<ModelLine> models;
    if (!read_description(path, vendor, models)) return fail(std::string("cannot read ") + path, EXIT_FAILED);
    int count = c.driver.get_media_source_base_capabilities();
    std::string list = "[";
    for (const ModelLine& m : models) {
        // find_umsid takes a plain char*, so the name goes over in a writable, NUL-terminated
        // copy.
        std::vector<char> name(m.name.begin(), m.name.end());
        name.push_back('\0');
        unsigned long long umsid = c.driver.find_umsid(vendor, name.data());
        std::fprintf(stderr, "msbhost: model %d %-16s umsid %llu\n", m.index, m.name.c_str(), umsid);
        // The list holds just "[" before the first entry, so a comma goes in from the second on.
        if (list.size() > 1) list += ",";
        list += JsonLine().add("index", m.index).add("name", m.name).add("umsid", umsid).str();
    }
    list += "]";
    JsonLine out;
    out.add("count", count).add("vendor", vendor).add_raw("models", list);
    // The list goes out either way; only the exit code tells whether the driver's count equals the
    // number of model lines kept.
    return finish(out, count == static_cast<int>(models.size()) ? EXIT_OK : EXIT_FAILED);
}
