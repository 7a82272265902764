#include "tools/camsim/soap/fault_plan.h"

#include <cstdlib>
#include <sstream>

namespace camsim {

int FaultPlan::count_call(const std::string& op) {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++calls_[op];
}

bool FaultPlan::hits(const char* fault, const std::string& op, int call) const {
    if (!options_.has_fault(fault)) return false;
    std::string targets = options_.fault_value(fault);
    if (targets.empty()) return true;
    std::stringstream ss(targets);
    std::string target;
    while (std::getline(ss, target, '+')) {
        auto at = target.find('@');
        std::string name = target.substr(0, at);
        int from = at == std::string::npos ? 1 : std::atoi(target.c_str() + at + 1);
        if (name == op && call >= from) return true;
    }
    return false;
}

}  // namespace camsim
