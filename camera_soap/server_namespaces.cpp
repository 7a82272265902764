// The one global namespace table libgsoap++ needs in the simulated camera.
#include "StreamConfiguration.nsmap"
