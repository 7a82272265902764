// The camera model of a model identifier, for the frame-group rules that
// differ by model.
#pragma once

namespace framegroup {

constexpr int kModelCount = 7;

// The model index 0 to 6, or -1 for an identifier of no model of this driver.
int model_index(unsigned long long umsid);

// Models 2 to 6 deliver through the host stream session.
inline bool streams_through_host_session(int model) { return model >= 2 && model <= 6; }

}  // namespace framegroup
