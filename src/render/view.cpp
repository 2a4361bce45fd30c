/*
 * Checks and converts the values of a view. Formulas go from number to name and back through the
 * engine's own texts, so both directions accept the same five. Limits on the numbers are tested
 * one value at a time, and a view turns into a kit record and back field by field.
 */
#include "render/view.h"

#include <cmath>

#include "engine/image_params.h"

namespace vx::render {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view formula_name(int formula) {
    static const std::string_view names[] = {trimmed(engine::FRACTAL_1.text), trimmed(engine::FRACTAL_2.text),
                                             trimmed(engine::FRACTAL_3.text), trimmed(engine::FRACTAL_4.text),
                                             trimmed(engine::FRACTAL_5.text)};
    // The views point into the engine's texts, so nothing is copied; a number outside 1..5 gives
    // an empty view instead of indexing past the array.
    return formula >= 1 && formula <= 5 ? names[formula - 1] : std::string_view{};
}

int formula_by_name(std::string_view text) {
    text = trimmed(text);
    // " 3 " gives 3 after trimming; "6" and "12" fall through to the names and end as 0.
    if (text.size() == 1 && text[0] >= '1' && text[0] <= '5') return text[0] - '0';
    for (int n = 1; n <= 5; ++n)
        if (same_letters(text, formula_name(n))) return n;
    return 0;
}

std::optional<std::string> view_value_problem(std::string_view key, double value) {
    // This goes first because infinity would pass the "above 0" tests below.
    if (!std::isfinite(value)) return "must be a finite number";
    if (key == "zoom") {
        if (!(value > 0.0)) return "must be above 0";
        // 5.4 / zoom must stay finite: 1e-308 is above 0, yet the quotient overflows a double.
        if (!std::isfinite(5.4 / value)) return "is too small";
    } else if (key == "iter") {
        if (!(value > 0.0) || value > 1e9) return "must be above 0 and at most 1e9";
    } else if (key == "x") {
        if (!(value > 0.0)) return "must be above 0";
    }
    return std::nullopt;
}

kit::ViewRecord record_of(const View& view) {
    kit::ViewRecord record;
    record.formula = view.formula;
    record.p = view.p.value;
    record.q = view.q.value;
    record.zoom = view.zoom.value;
    record.iter = view.iter.value;
    record.x = view.x.value;
    record.square = view.square;
    return record;
}

View view_of(const kit::ViewRecord& record) {
    View view;
    view.formula = record.formula;
    // The record holds only the value, so the text is made anew and the original spelling is lost.
    view.p = number_of(record.p);
    view.q = number_of(record.q);
    view.zoom = number_of(record.zoom);
    view.iter = number_of(record.iter);
    view.x = number_of(record.x);
    view.square = record.square;
    return view;
}

}  // namespace vx::render
