// A window library file of any bytes. wl_open takes it or refuses it; then
// every name its directory holds is loaded (forward, then backward, so the
// search starts from every block), with names around them that are not in
// it, and the first few found are put up and taken down with an effect.
#include <algorithm>

#include "fuzz/fuzz_library.h"
#include "platform/sim/sim.h"

namespace {

constexpr int max_loads = 160;
constexpr int max_windows = 3;

std::vector<std::string> directory_names(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    if (size < 4) return names;
    int count = static_cast<int16_t>(data[2] | data[3] << 8);
    size_t in_file = (size - 4) / 12;
    for (size_t i = 0; i < in_file && static_cast<int>(i) < count && names.size() < 48; ++i) {
        const char* field = reinterpret_cast<const char*>(data + 4 + 12 * i);
        names.emplace_back(field, strnlen(field, 8));
    }
    return names;
}

// Names next to a directory name: in lower case, one byte lower and
// higher at its end, a ninth character, its first half.
std::vector<std::string> neighbours(const std::string& name) {
    std::vector<std::string> near;
    std::string lower = name, less = name, more = name;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    near.push_back(lower);
    if (!name.empty()) {
        less.back() = static_cast<char>(less.back() - 1);
        more.back() = static_cast<char>(more.back() + 1);
        near.push_back(less);
        near.push_back(more);
        near.push_back(name.substr(0, name.size() / 2));
    }
    near.push_back(name + "Q");
    return near;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 20000) return 0;
    fuzz::scratch();
    Sim sim;
    runtime_reset();
    fuzz::write_file("FUZZ.WLB", data, size);
    int opened = wl_open("FUZZ");
    if (opened != 0) {
        if (opened != -1) fuzz::fail("wl_open gave neither 0 nor -1");
        if (wl_find("MX2ASC")) fuzz::fail("a refused library found a name");
        runtime_reset();
        return 0;
    }

    std::vector<std::string> names = directory_names(data, size);
    std::vector<std::string> order = names;
    order.insert(order.end(), names.rbegin(), names.rend());
    for (const std::string& name : names)
        for (const std::string& n : neighbours(name)) order.push_back(n);
    for (const char* fixed : {"", "A", "MX2ASC", "ZZZZZZZZ", "\x7F", "\x80"}) order.push_back(fixed);

    int loads = 0, windows = 0;
    std::vector<std::string> found;
    for (const std::string& name : order) {
        if (++loads > max_loads) break;
        if (fuzz::load_and_release(name) == 0 && std::find(found.begin(), found.end(), name) == found.end())
            found.push_back(name);
    }
    for (const std::string& name : found) {
        if (windows == max_windows) break;
        int effect = (windows * 11 + static_cast<int>(size)) % 25;
        fuzz::open_and_close(name, effect, windows % 2);
        ++windows;
    }
    runtime_reset();
    return 0;
}
