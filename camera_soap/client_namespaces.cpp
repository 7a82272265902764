// The one global namespace table that libgsoap++ looks up by name.
#include "StreamConfiguration.nsmap"
