// The front end in use when none is installed: windows nobody sees.
#ifndef ORVANTIS_PLATFORM_CORE_NULL_FRONTEND_H
#define ORVANTIS_PLATFORM_CORE_NULL_FRONTEND_H

#include "platform/frontend.h"

namespace orvantis::platform::core {

Frontend& null_frontend();

}

#endif
