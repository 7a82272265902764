// Frame-group maker of the driver (declared with the frame-group assembly).
#pragma once

class TPelcoMediaFrameGroupMaker;
