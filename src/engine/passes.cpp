/*
 * Gives each pass its origin and starting plane values, then steps from there to fill its column
 * and row values.
 */
#include "engine/passes.h"

namespace vx::engine {

double column_step(double rangex, int maxx) { return 2 * rangex / maxx; }
double row_step(double rangey, int maxy) { return 2 * rangey / maxy; }

std::array<PassPlan, 4> plan_passes(double p, double q, double rangex, double rangey, int maxx, int maxy) {
    const double left = p - rangex / 2;
    const double top = q - rangey / 2;
    // Odd columns start one pixel in, half a column_step: p = 0, rangex = 4, maxx = 4 gives -2, 0,
    // 2 for even columns and -1, 1 for odd.
    const double left_odd = p - rangex / 2 + rangex / maxx;
    const double top_odd = q - rangey / 2 + rangey / maxy;
    std::array<PassPlan, 4> passes;
    for (std::size_t k = 0; k < passes.size(); ++k) {
        const PassOrigin origin = pass_origins[k];
        passes[k] = {
            origin.column, origin.row, origin.column == 0 ? left : left_odd, origin.row == 0 ? top : top_odd, {}, {}};
    }
    const double dx = column_step(rangex, maxx);
    const double dy = row_step(rangey, maxy);
    for (PassPlan& pass : passes) {
        double p1 = pass.start_p1;
        // The bound is inclusive, as maxx is the last column's index; p1 carries its rounding from
        // column to column.
        for (int x = pass.first_column; x <= maxx; x += 2, p1 = p1 + dx) pass.columns.push_back(p1);
        double q1 = pass.start_q1;
        for (int y = pass.first_row; y <= maxy; y += 2, q1 = q1 + dy) pass.rows.push_back(q1);
    }
    return passes;
}

}  // namespace vx::engine
