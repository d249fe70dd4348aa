// Which conversions a command line asks for, and the output names: the name
// the program offers for an input, its extension replaced.
#include <stdlib.h>

#include "tools/mxconv/mxconv.h"

std::string mx_output_name(const std::string& input, const char* ext, const std::string& dir) {
    size_t slash = input.rfind('/');
    size_t name_at = slash == std::string::npos ? 0 : slash + 1;
    std::string name = input.substr(name_at);
    // As the program's base name: the last '.', unless the name starts with it.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    name += '.';
    name += ext;
    if (dir.empty()) return input.substr(0, name_at) + name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::vector<MxJob> mx_jobs(const MxOptions& options) {
    std::vector<MxJob> jobs;
    if (options.files.size() == 2 && options.out_dir.empty()) {
        jobs.push_back({options.files[0], options.files[1]});
        return jobs;
    }
    for (const std::string& file : options.files)
        jobs.push_back(
            {file, file == "-" ? "-" : mx_output_name(file, options.direction->output_ext, options.out_dir)});
    return jobs;
}

std::string mx_output_place(const std::string& name) {
    size_t slash = name.rfind('/');
    std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    std::string own = slash == std::string::npos ? name : name.substr(slash + 1);
    char* real = realpath(folder.c_str(), nullptr);
    if (real == nullptr) return name;   // a folder that is not there: the open will say so
    std::string place = std::string(real) + "/" + own;
    free(real);
    return place;
}
