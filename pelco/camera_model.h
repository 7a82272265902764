// The cameras this driver serves: the vendor number the host knows them by,
// their seven models, and which path each model streams through.
#pragma once

constexpr int PELCO_VENDOR = 41;
constexpr int PELCO_MODEL_COUNT = 7;

// The model index 0 to 6 of a model identifier, or -1 for an identifier of
// no model of this driver.
int pelco_model_index(unsigned long long umsid);

// Models 2 to 6 deliver through the host's stream session; the others
// through the driver's own RTP connection.
inline bool streams_through_host_session(int model) { return model >= 2 && model <= 6; }
