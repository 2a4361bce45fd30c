// The interactive program's start, in its fixed order: configuration, exit handler,
// CD silenced, machine checks and mode, mouse, title picture, pointer, time zone,
// interface colours, main menu.
#pragma once

namespace vx::app {

[[noreturn]] void normal_start();

// Puts the animation's menu and panel into the main screen, which cannot reach them itself.
void join_animation_to_screens();

}  // namespace vx::app
