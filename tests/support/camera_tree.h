// A camera's configuration tree as the host hands it to the driver: keys
// under "src_property_list", freed when the object goes away.
#pragma once

#include <string>

#include "host/xmltree.h"
#include "tests/support/camsim_process.h"

namespace testsupport {

class CameraTree {
public:
    CameraTree() : tree_(xmltree_new()) {}
    ~CameraTree() { xmltree_free(tree_); }
    CameraTree(const CameraTree&) = delete;
    CameraTree& operator=(const CameraTree&) = delete;

    CameraTree& set(const char* key, const std::string& value) {
        xmltree_set_str(tree_, const_cast<char*>(value.c_str()), "src_property_list", key, nullptr);
        return *this;
    }
    CameraTree& set(const char* key, int value) { return set(key, std::to_string(value)); }
    // The simulated camera's address and its SOAP and RTSP ports.
    CameraTree& camera(const CamsimProcess& camsim) {
        return set("ip_address", "127.0.0.1").set("port", camsim.http_port()).set("rtsp_port", camsim.rtsp_port());
    }

    void** get() const { return tree_; }

private:
    void** tree_;
};

}  // namespace testsupport
