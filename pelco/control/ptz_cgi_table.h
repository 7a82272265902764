// HTTP CGI PTZ requests the host's own PTZ path sends for models 3 and 6.
#pragma once

#include "host/host_types.h"

constexpr int PELCO_CGI_PAIRS = 26;

// A leading "" and then start/stop request pairs; null where none exists.
extern const char* const __cmd_tab[1 + 2 * PELCO_CGI_PAIRS];
extern ptz_table_st __ptz_table;
