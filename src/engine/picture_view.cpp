/*
 * Gathers the image parameters as they stand at the call; the record's x takes G.
 */
#include "engine/picture_view.h"

#include "engine/formulas.h"
#include "engine/image_params.h"

namespace vx::engine {

kit::ViewRecord view_record_of_image_params() {
    kit::ViewRecord view;
    view.formula = fractal_type();
    view.p = P;
    view.q = Q;
    view.zoom = ZOOM;
    view.iter = ITER;
    view.x = G;
    return view;
}

}  // namespace vx::engine
