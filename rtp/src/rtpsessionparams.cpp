#include "rtpsessionparams.h"

#include "rtperrors.h"

namespace jrtplib {

int RTPSessionParams::SetUsePollThread(bool usethread) { return usethread ? ERR_RTP_SESSIONPARAMS_NOPOLLTHREAD : 0; }

}  // namespace jrtplib
