// Placeholder until the soap face of the camera exists: accepts nothing.
#include <chrono>
#include <thread>

#include "tools/camsim/services.h"

namespace camsim {

void serve_soap(int, const Options&, std::atomic<bool>& stop) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace camsim
