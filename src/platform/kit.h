// Everything the program above the platform may call: the graphics kit and the machine.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/fixed_text.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/mouse.h"
#include "platform/pictures.h"
#include "platform/screen_store.h"
#include "platform/speaker.h"
#include "platform/types.h"
#include "platform/video.h"
