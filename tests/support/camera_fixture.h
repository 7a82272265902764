// A camsim with a request log: what the RTSP tests look at after each exchange.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/camsim_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace rtsptest {

using testsupport::LogCapture;

struct CameraSetup {
    std::string codec = "h264";
    std::string auth = "none";
    std::string faults;  // camsim's --fault text
};

class Camera {
public:
    explicit Camera(const CameraSetup& setup);
    bool running() const { return process_->running(); }
    int rtsp_port() const { return process_->rtsp_port(); }
    // The request log so far: each request's text, and "RTCP RR"/"RTCP BYE" lines.
    std::string requests() const;
    // How many lines of the request log begin with prefix.
    int count(const std::string& prefix) const;
    // How many lines of the request log are exactly line (line ends not counted).
    int count_line(const std::string& line) const;

    static constexpr const char* kUser = "admin";
    static constexpr const char* kPassword = "s3cret";

private:
    testsupport::TempDir dir_;
    std::unique_ptr<testsupport::CamsimProcess> process_;
};

}  // namespace rtsptest
