// An animation: a start frame and an end frame, the number of frames between them, the
// base name of the frame files, and the estimated and measured times of a run.
#pragma once

namespace vx::anim {

struct AnimationFrames {
    double PANIMSTART = -1.626665;
    double QANIMSTART = 0.0;
    double ZOOMANIMSTART = 2.0;
    double ITERANIMSTART = 58.0;
    double GANIMSTART = 1.0;
    double PANIMSTOP = -1.626665;
    double QANIMSTOP = 0.0;
    double ZOOMANIMSTOP = 64.0;
    double ITERANIMSTOP = 147.0;
    double GANIMSTOP = 1.0;
};
inline constinit AnimationFrames animation_frames{};
inline constinit double& PANIMSTART = animation_frames.PANIMSTART;
inline constinit double& QANIMSTART = animation_frames.QANIMSTART;
inline constinit double& ZOOMANIMSTART = animation_frames.ZOOMANIMSTART;
inline constinit double& ITERANIMSTART = animation_frames.ITERANIMSTART;
inline constinit double& GANIMSTART = animation_frames.GANIMSTART;
inline constinit double& PANIMSTOP = animation_frames.PANIMSTOP;
inline constinit double& QANIMSTOP = animation_frames.QANIMSTOP;
inline constinit double& ZOOMANIMSTOP = animation_frames.ZOOMANIMSTOP;
inline constinit double& ITERANIMSTOP = animation_frames.ITERANIMSTOP;
inline constinit double& GANIMSTOP = animation_frames.GANIMSTOP;

struct AnimationRun {
    unsigned long NRFRAMES = 25;  // 1..65535
    double ZOOMANIMFACTOR = 0.0;  // the zoom multiplier from frame to frame
    int FNAMECNT = 0;             // length of the base name in FILEE
    int PATH = 0;                 // where its name part begins
    int HTIME3 = 0;               // estimated time of the whole animation
    int TEMP_TIME8 = 0;
    double ELAPSED_TIME3 = 0.0;
    double TEMP_TIME7 = 0.0;
    int HTIME4 = 0;  // calculation time of the last render run
    int TEMP_TIME10 = 0;
    double ELAPSED_TIME4 = 0.0;
    double TEMP_TIME9 = 0.0;
};
inline constinit AnimationRun animation_run{};
inline constinit unsigned long& NRFRAMES = animation_run.NRFRAMES;
inline constinit double& ZOOMANIMFACTOR = animation_run.ZOOMANIMFACTOR;
inline constinit int& FNAMECNT = animation_run.FNAMECNT;
inline constinit int& PATH = animation_run.PATH;
inline constinit int& HTIME3 = animation_run.HTIME3;
inline constinit int& TEMP_TIME8 = animation_run.TEMP_TIME8;
inline constinit double& ELAPSED_TIME3 = animation_run.ELAPSED_TIME3;
inline constinit double& TEMP_TIME7 = animation_run.TEMP_TIME7;
inline constinit int& HTIME4 = animation_run.HTIME4;
inline constinit int& TEMP_TIME10 = animation_run.TEMP_TIME10;
inline constinit double& ELAPSED_TIME4 = animation_run.ELAPSED_TIME4;
inline constinit double& TEMP_TIME9 = animation_run.TEMP_TIME9;

}  // namespace vx::anim

namespace vx::anim {

// The start set or the end set from the current image.
void set_start();
void set_end();
// FNAMECNT and PATH from FILEE: the base name's length and where its name part begins
// (after the last \ or /).
void locate_base_name();
// The zoom multiplier from frame to frame: (end zoom / start zoom) to the power 1 / frames.
double zoom_multiplier();
// STEP 1, the start zoom and the multiplier: the run may begin.
void begin_run();
// The values of frame STEP into P, Q, ITER, ZOOM (multiplied on from the last frame), G.
void compute_frame_values();
// The number of digits of the frame numbers for `frames` frames.
int frame_digits(unsigned long frames);
// The file name of frame STEP, built into FILEE from the base name's positions.
void write_frame_name();
// The estimated time of the whole animation: what the preview run's frames stand for
// (`preview_ms`, Estimate::preview_ms) times the resolution's factor.
void estimate_animation_time(double preview_ms);
// The calculation time of the render run, from T and S.
void measure_animation_time();

}  // namespace vx::anim
