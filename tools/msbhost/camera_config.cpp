/*
 * Loads the XML into a tree that the object frees; tree() lends the pointer, so the object must
 * outlive whatever still reads it.
 */
#include "tools/msbhost/camera_config.h"

#include "host/xmltree.h"

CameraConfig::~CameraConfig() {
    if (tree_) xmltree_free(tree_);
}

bool CameraConfig::load(const std::string& path, std::string& error) {
    tree_ = xmltree_load(path.c_str());
    if (!tree_) error = "cannot read the configuration " + path + " (missing or not XML)";
    return tree_ != nullptr;
}

void CameraConfig::set_channel(int channel) {
    xmltree_set_int(tree_, channel, "src_property_list", "nvr_channel_id", nullptr);
}
