// Which SOAP faults the simulated camera plays, from its --fault switches
// (the list and their value forms: tools/camsim/fault_switches.cpp).
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "tools/camsim/options.h"

namespace camsim {

class FaultPlan {
public:
    explicit FaultPlan(const Options& options) : options_(options) {}

    // Counts one call of op; the number a later hits() asks about.
    int count_call(const std::string& op);
    bool hits(const char* fault, const std::string& op, int call) const;

    double slow_seconds() const { return options_.fault_number("slow", 0); }
    int many_settings() const { return static_cast<int>(options_.fault_number("many-settings", 0)); }
    int many_scripts() const { return static_cast<int>(options_.fault_number("many-scripts", 0)); }
    int long_names() const { return static_cast<int>(options_.fault_number("long-names", 0)); }

private:
    const Options& options_;
    std::mutex mutex_;
    std::map<std::string, int> calls_;
};

}  // namespace camsim
