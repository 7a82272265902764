// What the host looks up in the driver library by name. The library is built
// with hidden visibility, so only what carries this mark is exported.
#pragma once

#define MSBDRV_EXPORT __attribute__((visibility("default")))
