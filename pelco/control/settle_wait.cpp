#include "pelco/control/settle_wait.h"

#include <unistd.h>

namespace {
SettleHook g_settle_hook = nullptr;
}

void settle_after_save() {
    if (g_settle_hook) {
        g_settle_hook(PELCO_SETTLE_SECONDS);
        return;
    }
    ::sleep(PELCO_SETTLE_SECONDS);
}

void set_settle_hook_for_tests(SettleHook hook) { g_settle_hook = hook; }
