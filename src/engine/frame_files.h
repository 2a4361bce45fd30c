// An animation's frame files, written behind the drawing. Each frame's screen (its stored
// picture) is handed to a few writer threads, which encode it and write and sync its hidden file
// while the next frames are computed and drawn; the drawing thread puts the files in
// place under their names in frame order. A frame whose file cannot be written ends the
// run there, as if it had been written at once: no later frame gets its name (their
// hidden files are removed) and the run is put back as it was at that frame.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/image_params.h"
#include "engine/renderer.h"
#include "kit/kit.h"

namespace vx::engine {

class WorkerPool;

// The run as it stood when a frame was handed over: what the run is put back to when
// that frame's file fails.
struct FrameMoment {
    ImageParams params;
    WorkingValues working;
    RendererState renderer;
    // The screen, as stored for Switch Screen: shared with the screen store when the
    // stored picture is the screen, so let go of on the drawing thread.
    std::shared_ptr<const std::uint8_t[]> pixels;
    int width = 0;
    int height = 0;
    kit::PaletteData palette{};  // the screen's palette, as the file holds it
    FixedText<8> saveres;
    kit::PaletteData temppal{};
    kit::ViewRecord view{};
};

// Starts the writers of a run: a few threads for the pool's size (none on the one-pixel
// walk, or when the system refuses them: each frame is then written as it is handed over).
void begin_frame_files();
// SAVEPIC's twin: hands the screen over as the file named in FILEE (DOS name), with the
// stored picture's view. Sets ER and the status message as SAVEPIC does: "Picture saved!"
// for a frame on its way, the save's error message when this frame or an earlier one
// failed; the run is then put back to the frame that failed. Files before it are in
// place. The `last` frame of a run is written here and now, encoded on the idle workers
// while the writers finish the ones before it, and put in place after them.
void hand_over_frame(bool last = false);
// The workers that compute the run's frames ahead: a core is left to each writer. The
// drawing thread computes beside them while it waits for a frame (a writer spends most
// of its time waiting for the disk).
WorkerPool& frame_workers();
// How many workers frame_workers will have in a run (0 on the one-pixel walk: the frames
// are then computed one at a time).
int frame_worker_threads();
// The pool frame_workers will be in a run (the shared pool on the one-pixel walk), so
// that the preview run times its frames on the workers that will compute them.
WorkerPool& run_frame_workers();
// Waits for every frame handed over and puts their files in place in order; when one
// failed, as above. True when every file is in place. The writers sleep until the next run.
bool finish_frame_files();

// For a fresh program: the files of a run cut off are put in place, the writers stopped.
void reset_frame_files();

}  // namespace vx::engine
