// Frames per second that the host is told for a stream, from the camera model,
// the configuration's frame-rate code and the header's video_fps.
#pragma once

namespace framegroup {

int frame_rate_for(int model, int frame_rate_code, int video_fps);

}  // namespace framegroup
