// The view record in the spare header bytes of a PCX file: whatever a file holds there,
// a record reads only when it is whole and valid, reads back from our own encoding of
// it byte for byte, and writing a record changes no other byte. The render program's
// reader of saved pictures (PCX or PNG) takes the same file without harm.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "host/host.h"
#include "kit/kit.h"
#include "render/output.h"

namespace {

using namespace vx::kit;
using namespace vx::host;
using vx::fuzz::check;

bool write_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool ok = (size == 0 || std::fwrite(data, 1, size, out) == size);
    return std::fclose(out) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto record = view_record_of_pcx(bytes);
    if (record) {
        check(record->formula >= 1 && record->formula <= 5, "a formula 1..5");
        const auto encoded = encode_view_record(*record);
        check(std::memcmp(encoded.data(), data + view_record_offset, view_record_size) == 0,
              "a record that reads is the one we write");
    }

    // Any record written into any header leaves every other byte and reads back.
    ViewRecord written = record.value_or(ViewRecord{});
    if (size >= view_record_offset + view_record_size) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, data + view_record_offset, sizeof bits);
        std::memcpy(&written.p, &bits, sizeof bits);
        if (!std::isfinite(written.p)) written.p = 0.5;
    }
    std::string file(reinterpret_cast<const char*>(data), size);
    const bool put = put_view_record(file, written);
    check(put == (size >= view_record_offset + view_record_size), "a record fits any header");
    if (put) {
        for (std::size_t i = 0; i < size; ++i)
            if (i < view_record_offset || i >= view_record_offset + view_record_size)
                check(file[i] == static_cast<char>(data[i]), "no other byte changes");
        const auto back = view_record_of_pcx(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()));
        check(back.has_value() && *back == written, "the record reads back");
    }

    const std::string path = vx::fuzz::scratch_dir() + "/picture";
    check(write_file(path, data, size), "write the input file");
    vx::render::SavedPicture saved;
    if (const vx::render::Problem problem = vx::render::read_saved_picture(path, saved)) {
        check(problem.status == vx::render::status_bad_input, "a picture that cannot be taken is bad input");
        return 0;
    }
    check(saved.width >= 1 && saved.height >= 1, "a picture has pixels");
    check(saved.location.palette.colours.has_value(), "the picture's own palette");
    if (record && std::memcmp(data, "\x89PNG", 4) != 0)
        check(vx::render::record_of(saved.location.view) == *record, "the PCX's record");
    return 0;
}
