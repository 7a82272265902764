#include "drv_main/entry_guard.h"

#include "host/log.h"

void log_escaped_exception(const char* entry, const char* what) {
    log_Console("drv_main::%s failed: %s", entry, what);
}
