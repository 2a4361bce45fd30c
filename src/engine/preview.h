// The preview: 80 by 60 dots of the current picture in the 160 by 120 box at (247, 1)
// of the menu screen, each marked white while it is computed.
#pragma once

namespace vx::engine {

// Box of the preview on the menu screen.
inline constexpr int PREVIEW_LEFT = 247;
inline constexpr int PREVIEW_TOP = 1;
inline constexpr int PREVIEW_WIDTH = 160;
inline constexpr int PREVIEW_HEIGHT = 120;

// Escape stops it after the current row, with message 2. A whole preview with the
// worker pool leaves the pool computing some of the picture's own pixels for its
// estimate, until end_preview_probe.
void DOFRACTAL2();

// What the pictures of the previews since the last reset will take, over the factor of
// their resolution (so that this times the factor is the estimate the menus show), in
// milliseconds. A preview's share is added when it ends, or, after a whole preview, when
// end_preview_probe ends its probe: the picture's pieces handed out to the workers as
// the renderer hands them out, each taking what its nearest dots say at the rate the
// preview's kernels ran, the pieces around the slowest dots what they took when they
// were computed during the hold.
double preview_work_ms();
void reset_preview_work();
void add_preview_work(double milliseconds);
// Stops the last preview's probe (the preview is no longer held on the screen) and adds
// its share; nothing when no probe runs.
void end_preview_probe();
// True while the last whole preview's probe is still computing pieces of the picture.
bool preview_probe_busy();
// How many earlier frames of a preview run the running probe computes pieces of again,
// beside its own picture (0 when none runs).
int preview_probe_frames_again();
// An animation's preview run: from begin_preview_frames on, the shares of whole previews
// are kept back until end_preview_frames (which ends the last probe first) adds them.
// Then the pieces a frame's short probe left running take longer than the usual
// doubling of their time so far (FrameEstimates): as long as the pieces of the frame
// probed longest (the last, held as a single preview) that were still running as early
// in its probe took, the slowest as its slowest, and the one that ran longest as long as
// they would all take with even odds; at most the time of a pixel running alone to the
// cap at the rate the preview's kernels ran. reset_preview_work drops frames kept back
// and ends the keeping.
// probe_held_frames_with_next: the next whole preview of the run (its last frame, held
// longest) goes on, once its own pieces are all handed out, with those the earlier
// frames' short probes did not finish (those left running computed again from their
// start), so that these are timed for as long as its hold lasts; the frames probed on
// count as probed as long as it.
void begin_preview_frames();
void probe_held_frames_with_next();
void end_preview_frames();

}  // namespace vx::engine
