// A camsim whose SOAP requests are logged and whose state is written out,
// started from a camera state file of tests/data/soap and an optional --fault
// text: what the SOAP-side tests talk to and then read back.
#pragma once

#include <string>
#include <vector>

#include "tests/support/camsim_process.h"
#include "tests/support/soap_request_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace soaptest {

struct Camera {
    testsupport::TempDir dir;
    std::string log_path = dir.file("requests.log");
    std::string state_path = dir.file("camera.state");
    testsupport::CamsimProcess camsim;

    explicit Camera(const std::string& state = "", const std::string& faults = "")
        : camsim(arguments(state, faults, dir.file("requests.log"), dir.file("camera.state"))) {}

    static std::vector<std::string> arguments(const std::string& state, const std::string& faults,
                                              const std::string& log, const std::string& state_out) {
        std::vector<std::string> args{
            "--clip", testsupport::test_data("clip_h264.264"), "--request-log", log, "--state-out", state_out};
        if (!state.empty()) args.insert(args.end(), {"--soap-state", testsupport::test_data("soap/" + state)});
        if (!faults.empty()) args.insert(args.end(), {"--fault", faults});
        return args;
    }
    std::vector<LoggedRequest> requests() const { return read_request_log(log_path); }
    // The camera's state after the last call, in the format of tests/data/soap/*.state.
    std::string state() const { return testsupport::read_text_file(state_path); }
};

}  // namespace soaptest
