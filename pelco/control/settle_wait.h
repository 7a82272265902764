// The pause after a saved stream configuration, while the camera restarts its
// encoder with the new settings.
#pragma once

constexpr unsigned PELCO_SETTLE_SECONDS = 5;

// Sleeps PELCO_SETTLE_SECONDS, or calls the test hook instead when one is set.
void settle_after_save();

// Tests only: replaces the sleep (null restores it). The driver never sets it.
using SettleHook = void (*)(unsigned seconds);
void set_settle_hook_for_tests(SettleHook hook);
