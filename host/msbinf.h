// The host's driver description file and its queries. A description lists a
// driver's models (vendor number, model index, name) and per model the default
// of each enumerated setting and the quality limits. The file format is
// documented in share/pelco.inf.
#pragma once

#include "host/host_api.h"
#include "host/host_types.h"

// Parses the file at path (a path under /usr/msb is looked up under MSB_ROOT
// when that is set). 0 and *out set on success; non-zero on failure, with a
// log line naming the file and line.
HOST_API int msbinf_parse_conf(const char* path, msb_conf_st** out);
HOST_API void msbinf_free_conf(msb_conf_st* conf);

// The identifier of the model with this vendor number and name; 0 when unknown.
HOST_API unsigned long long cmsf_find_umsid(msb_conf_st* conf, int vendor, char* model_name);
// The identifiers of every model, in file order; their number in *count.
HOST_API unsigned long long* cmsf_get_supported_umsids(msb_conf_st* conf, int* count);
// Writes the model's default of an enumerated setting into value; 0 when the
// description has one, -1 (value untouched) otherwise.
HOST_API int cmsf_get_enum_default_value(msb_conf_st* conf, unsigned long long umsid, const char* key, int& value);
// which 0: the model's highest quality code, 1: its lowest; 0 when unknown.
HOST_API int cmsf_get_quality(msb_conf_st* conf, unsigned long long umsid, int which);
HOST_API int cmsf_support_audio(msb_conf_st* conf, unsigned long long umsid);

// Channel state the host keeps for drivers.
// 0: the host paused the channel's RTP data for the given reason.
HOST_API int cmsf_pause_rtp_data(int nvr_channel_id, int reason);
// Non-zero: the channel's stream settings must be pushed to the camera.
HOST_API int check_already_configured_tag(int nvr_channel_id);
// Host controls for the above.
HOST_API void cmsf_set_configured_tag(int nvr_channel_id, int value);
HOST_API void cmsf_set_pause_answer(int answer);

// The host's fixed tree: "/usr/msb" or, when MSB_ROOT is set, that directory.
// Rewrites a path that starts with /usr/msb into out (bounded); answers out.
HOST_API const char* msb_path(const char* path, char* out, int size);
