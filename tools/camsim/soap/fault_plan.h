// Which SOAP faults the simulated camera plays, from its --fault switches.
//
// Operation-aimed switches take a value naming the operations they hit:
// empty for every operation, else "Op", "Op@k" (the k-th call of Op and
// every later one) or "Op:k" (the k-th call only), several joined by '+':
//   soap-fault   answer a SOAP Fault (HTTP 500)
//   http-401     answer 401 Unauthorized without a body
//   http-500     answer 500 with an HTML body
//   malformed    answer 200 with XML that breaks off
//   close        close the connection without an answer
//   hang         read the request and never answer
//   no-result    GetCurrentConfiguration answers without its result
//   ignore-save  SaveAllSettings answers success and changes nothing
// Plain switches:
//   slow=S            wait S seconds before every answer
//   many-settings=N   put N settings the driver does not compare in front of
//                     stream 0's own in every GetCurrentConfiguration answer
//   many-scripts=N    QueryScripts lists N generated presets (maxEntries N)
//   long-names=L      every script description is L bytes long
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
