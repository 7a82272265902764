// A camera's configuration tree, read from the XML file of --config and owned
// for as long as the driver may look at it.
#pragma once

#include <string>

class CameraConfig {
public:
    CameraConfig() = default;
    ~CameraConfig();
    CameraConfig(const CameraConfig&) = delete;
    CameraConfig& operator=(const CameraConfig&) = delete;

    // False with the reason in error when the file is unreadable or not XML.
    bool load(const std::string& path, std::string& error);
    // The host channel number, where the host runtime reads it for objects made from a tree.
    void set_channel(int channel);
    void** tree() const { return tree_; }

private:
    void** tree_ = nullptr;
};
