// A camsim whose SOAP requests are logged, started from a camera state file
// of tests/data/soap and an optional --fault text: what the SOAP-side tests
// talk to and then read back.
#pragma once

#include <string>
#include <vector>

#include "tests/soap/soap_request_log.h"
#include "tests/support/camsim_process.h"
#include "tests/support/temp_dir.h"

namespace soaptest {

struct Camera {
    testsupport::TempDir dir;
    std::string log_path = dir.file("requests.log");
    testsupport::CamsimProcess camsim;

    explicit Camera(const std::string& state = "", const std::string& faults = "")
        : camsim(arguments(state, faults, dir.file("requests.log"))) {}

    static std::vector<std::string> arguments(const std::string& state, const std::string& faults,
                                              const std::string& log) {
        std::vector<std::string> args{"--clip", testsupport::test_data("clip_h264.264"), "--request-log", log};
        if (!state.empty()) args.insert(args.end(), {"--soap-state", testsupport::test_data("soap/" + state)});
        if (!faults.empty()) args.insert(args.end(), {"--fault", faults});
        return args;
    }
    std::vector<LoggedRequest> requests() const { return read_request_log(log_path); }
};

}  // namespace soaptest
