// A camera object configured from an arbitrary host tree.
#include <cstdint>
#include <string>

#include "host/log.h"
#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "host_runtime/config/stand_in_log.h"
#include "pelco/pelco.h"

// Parses the input as a host tree and, from that one tree, builds eight camera objects in turn,
// asking each for its stream capabilities.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (log_set_level(-1), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    void** tree = xmltree_parse(text.c_str());
    if (!tree) return 0;
    for (int m = 0; m < 8; ++m) {
        TPelcoMediaSource source(make_long_long(41, m), tree);
        source.GetStreamCapabilities();
    }
    // Each source is destroyed within its pass, so none outlives the tree.
    xmltree_free(tree);
    return 0;
}
