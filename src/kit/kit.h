// The DOS graphics kit: everything the layers above may call of it. Its other headers
// are its own.
#pragma once

#include "kit/backend.h"
#include "kit/clock.h"
#include "kit/fixed_text.h"
#include "kit/font.h"
#include "kit/keys.h"
#include "kit/memory.h"
#include "kit/pcx.h"
#include "kit/pointer.h"
#include "kit/reset.h"
#include "kit/screen.h"
#include "kit/screen_store.h"
#include "kit/types.h"
#include "kit/video.h"
#include "kit/view_record.h"
