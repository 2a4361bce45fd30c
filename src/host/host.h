// The machine under the program, as the explorer of old called on it: time of day and
// pauses, the text screen, DOS names, the keyboard and mouse reads, the machine's
// description, pictures named by DOS names and the speaker.
#pragma once

#include "host/clock.h"
#include "host/console.h"
#include "host/dos_path.h"
#include "host/keyboard.h"
#include "host/machine.h"
#include "host/mouse.h"
#include "host/pictures.h"
#include "host/speaker.h"
