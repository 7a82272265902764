// Frame-group builders of the driver (declared with the frame-group assembly).
#pragma once

class TrtspMediaFrameGroupBuilder;
class TPelcoMpeg4MediaFrameGroupBuilder;
