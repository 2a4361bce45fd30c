/*
 * Finds the names a folder really holds for a name given in any case, from a listing read once per
 * folder and kept in memory. A look-up turns the folder into a key, takes the index's lock and
 * fetches or makes the listing. Matches ignoring case are then checked against the disk; matches
 * by prefix are taken from the listing as it stands. Writers report their changes through
 * note_created and note_removed, which alter only a listing already made.
 */
#include "host/folder_index.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <unordered_map>

namespace vx::host {

namespace fs = std::filesystem;

namespace {

// Only A..Z change, whatever the locale, so "Lava.MAP" gives "lava.map" and the bytes of accented
// UTF-8 letters stay as they are.
std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// On a case-sensitive disk one folded name can stand for several files: "Frame.pcx" and
// "FRAME.PCX" share the entry "frame.pcx".
struct Listing {
    std::map<std::string, std::set<std::string>> names;  // by the folded name
    timespec changed{};                                  // the folder's time of change when listed
};

struct Index {
    // Taken once by each public function; the helpers below must not take it again, since a
    // std::mutex cannot be locked twice by one thread.
    std::mutex lock;
    std::unordered_map<std::string, Listing> folders;  // by the folder's absolute path
    long listings = 0;
};

Index& index() {
    // Never destroyed: writes at exit (the exit handler's) may still look names up.
    static auto* the_index = new Index;
    return *the_index;
}

// Spellings of one folder must share a listing: "", "." and "./" all become the absolute current
// directory. The path is tidied as text only, so symbolic links are not resolved.
std::string key_of(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec) path = folder.empty() ? fs::path(".") : fs::path(folder);
    std::string key = path.lexically_normal().string();
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return key;
}

timespec changed_time(const std::string& key) {
    struct stat info {};
    if (::stat(key.c_str(), &info) != 0) return {};
    return info.st_mtim;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

Listing list_folder(const std::string& key) {
    Listing listing;
    // Taken before the names are read, so that a file added during the reading can still show as a
    // later change.
    listing.changed = changed_time(key);
    std::error_code ec;
    // An error ends the loop with the names read so far; a folder that cannot be opened gives an
    // empty listing.
    for (fs::directory_iterator it(key, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        listing.names[folded(name)].insert(std::move(name));
    }
    ++index().listings;
    return listing;
}

// The folder's listing, made on first use. Call with the lock held.
Listing& listing_of(const std::string& key) {
    auto& folders = index().folders;
    auto found = folders.find(key);
    if (found == folders.end()) found = folders.emplace(key, list_folder(key)).first;
    return found->second;
}

// The names of `folded_name` in `listing` that still exist; the others are dropped.
std::vector<std::string> existing(Listing& listing, const std::string& key, const std::string& folded_name) {
    std::vector<std::string> names;
    const auto entry = listing.names.find(folded_name);
    if (entry == listing.names.end()) return names;
    for (auto it = entry->second.begin(); it != entry->second.end();) {
        struct stat info {};
        // lstat looks at the name itself, so a link whose target is gone still counts as existing.
        if (::lstat((key + "/" + *it).c_str(), &info) == 0) {
            names.push_back(*it);
            ++it;
        } else {
            it = entry->second.erase(it);
        }
    }
    if (entry->second.empty()) listing.names.erase(entry);
    return names;
}

}  // namespace

std::vector<std::string> names_ignoring_case(const std::string& folder, std::string_view name, bool recheck) {
    const std::string key = key_of(folder);
    const std::string folded_name = folded(name);
    std::lock_guard guard(index().lock);
    Listing& listing = listing_of(key);
    std::vector<std::string> names = existing(listing, key, folded_name);
    // The program's own writes move the folder's time too, and note_created leaves `changed`
    // alone, so a rechecked miss after such a write lists the folder again.
    if (names.empty() && recheck && !same_time(listing.changed, changed_time(key))) {
        listing = list_folder(key);
        names = existing(listing, key, folded_name);
    }
    return names;
}

std::vector<std::string> names_beginning_with(const std::string& folder, std::string_view prefix) {
    const std::string key = key_of(folder);
    const std::string folded_prefix = folded(prefix);
    std::lock_guard guard(index().lock);
    const Listing& listing = listing_of(key);
    std::vector<std::string> names;
    // Names with the same folded beginning stand together in the map, so the walk stops at the
    // first that differs. Prefix "Fr" visits "FRAME1" and "Frame1" but returns only "Frame1".
    for (auto it = listing.names.lower_bound(folded_prefix);
         it != listing.names.end() && it->first.compare(0, folded_prefix.size(), folded_prefix) == 0; ++it) {
        for (const std::string& candidate : it->second)
            if (candidate.compare(0, prefix.size(), prefix) == 0) names.push_back(candidate);
    }
    return names;
}

void note_created(const std::string& folder, const std::string& name) {
    const std::string key = key_of(folder);
    std::lock_guard guard(index().lock);
    const auto found = index().folders.find(key);
    // A folder not listed yet needs no note: its first listing reads the name from the disk.
    if (found != index().folders.end()) found->second.names[folded(name)].insert(name);
}

void note_removed(const std::string& folder, const std::string& name) {
    const std::string key = key_of(folder);
    std::lock_guard guard(index().lock);
    const auto found = index().folders.find(key);
    if (found == index().folders.end()) return;
    const auto entry = found->second.names.find(folded(name));
    if (entry == found->second.names.end()) return;
    entry->second.erase(name);
    if (entry->second.empty()) found->second.names.erase(entry);
}

long folder_listings() {
    std::lock_guard guard(index().lock);
    return index().listings;
}

void forget_folders() {
    std::lock_guard guard(index().lock);
    index().folders.clear();
    index().listings = 0;
}

}  // namespace vx::host
