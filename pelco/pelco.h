// The driver's classes: the camera object and the frame-group maker with its builders.
#pragma once

#include "host/media_frame_header.h"
#include "pelco/framegroup/pelco_frame_group_builders.h"
#include "pelco/framegroup/pelco_frame_group_maker.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"
