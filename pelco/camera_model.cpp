#include "pelco/camera_model.h"

#include "host/media_helpers.h"

namespace framegroup {

namespace {

constexpr int kVendor = 41;

struct ModelIds {
    unsigned long long ids[kModelCount];
    ModelIds() {
        for (int m = 0; m < kModelCount; ++m) ids[m] = make_long_long(kVendor, m);
    }
};

// Made when the driver is loaded, after the host library it asks.
const ModelIds models;

}  // namespace

int model_index(unsigned long long umsid) {
    for (int m = 0; m < kModelCount; ++m)
        if (models.ids[m] == umsid) return m;
    return -1;
}

}  // namespace framegroup
