// The camera's side of RTSP authentication: the challenge it sends and the
// check of the client's Authorization header (RFC 2617).
#pragma once

#include <string>

#include "tools/camsim/options.h"

namespace camsim {

class AuthCheck {
public:
    explicit AuthCheck(const Options& options);
    bool required() const { return mode_ != "none"; }
    // The WWW-Authenticate header line of a 401.
    std::string challenge() const;
    bool accepts(const std::string& authorization, const std::string& method) const;

private:
    std::string mode_, user_, password_, nonce_;
};

}  // namespace camsim
