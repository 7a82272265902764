// Runs one of Debian's media tools (ffmpeg, ffprobe) on a file the runner
// wrote, bounded in time, and hands back what it printed.
#pragma once

#include <string>
#include <vector>

// Runs args[0] found on PATH; output receives its stdout and stderr. False
// when it cannot start, fails, or runs past seconds (then it is killed).
bool run_tool(const std::vector<std::string>& args, int seconds, std::string& output);

// Writes the first picture of video as a PNG at png.
bool save_still(const std::string& video, const std::string& png, std::string& error);

// ffprobe's one-line view of the first video stream: codec, profile, size, frames.
std::string probe_video(const std::string& video);
