#include "pelco/camera_model.h"

#include "host/media_helpers.h"

namespace {

struct ModelIds {
    unsigned long long ids[PELCO_MODEL_COUNT];
    ModelIds() {
        for (int m = 0; m < PELCO_MODEL_COUNT; ++m) ids[m] = make_long_long(PELCO_VENDOR, m);
    }
};

// Made when the driver is loaded, after the host library it asks.
const ModelIds models;

}  // namespace

int pelco_model_index(unsigned long long umsid) {
    for (int m = 0; m < PELCO_MODEL_COUNT; ++m)
        if (models.ids[m] == umsid) return m;
    return -1;
}
