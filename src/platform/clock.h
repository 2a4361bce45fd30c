// Time stamps and delays.
#pragma once

#include "platform/types.h"

namespace vx::platform {

void ftime(timeb* stamp);  // the time of day in whole seconds and milliseconds
void delay(int ms);        // a pause for the user's ears (beeps); none headless

}  // namespace vx::platform
