// The driver's own availability test. Until the camera's SOAP client exists
// the probe cannot be made, so the test answers as for a probe that failed.
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

int TPelcoMediaSource::TestAvailability(unsigned long long, void**) { return ERR_SOAP_PROBE; }
