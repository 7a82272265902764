/*
 * Numbers calls per operation and decides from a fault's target list whether a given call plays
 * it.
 */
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
        auto mark = target.find_first_of("@:");
        std::string name = target.substr(0, mark);
        if (name != op) continue;
        if (mark == std::string::npos) return true;
        int k = std::atoi(target.c_str() + mark + 1);
        // With Zoom@3+Focus:2, Zoom is hit from its third call on and Focus on its second call
        // alone; a bare name hits on any call.
        if (target[mark] == '@' ? call >= k : call == k) return true;
    }
    return false;
}

}  // namespace camsim
