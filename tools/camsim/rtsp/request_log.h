// Appends what camsim receives to the file of --request-log, so tests can
// check which requests (and RTCP reports) reached the camera.
#pragma once

#include <string>

namespace camsim {

void set_request_log(const std::string& path);
void log_request(const std::string& text);

}  // namespace camsim
