// The driver's registration with the host: the handle the host's registry
// returned, and the exported entry points that make and end it.
#pragma once

#include <atomic>

#include "drv_main/export.h"
#include "host/dvr_com_info.h"

// Null until msbdrv_init registers; every forwarding export passes it first.
// Written by init and release while exports on other threads read it.
extern std::atomic<void*> __msb_driver;

// The callback table handed to the host's registry.
MSBDRV_EXPORT extern TDvrComInfo drv_info;

MSBDRV_EXPORT int msbdrv_init();
MSBDRV_EXPORT int msbdrv_get_media_source_base_capabilities();
MSBDRV_EXPORT int msbdrv_release();
