// The one global namespace table libgsoap++ looks up by name. The driver is
// built with hidden visibility, so the table is marked visible for the
// runtime library to find it.
#define SOAP_NMAC __attribute__((visibility("default")))
#include "StreamConfiguration.nsmap"
