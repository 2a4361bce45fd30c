// "Save PCX": a name typed and checked, then the stored picture written in the
// resolution it was rendered in.
#pragma once

namespace vx::screens {

// The name rules on FILEE, applied whether or not the name was confirmed: the name ends
// at its first '.' or blank; a base name (after the last \ or /) of more than 8
// characters is refused with message 38; without an extension ".pcx" is put behind it.
// True when the name may be used.
bool apply_picture_name_rules();

void save_picture_sequence();

}  // namespace vx::screens
