// The I/O floor of a conversion: reads IN to its end and writes OUT_BYTES
// bytes to OUT, 64 KiB at a time as the program's streams do, and nothing
// else. What a translation costs beyond it is its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 1;
    long long left = atoll(argv[2]);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t n = read(in, buffer.data(), buffer.size());
        if (n < 0) return 1;
        if (n == 0) break;
        // About as much output as each block of input makes.
        for (ssize_t k = 0; k < 3 && left > 0; ++k) {
            size_t chunk =
                left < static_cast<long long>(buffer.size()) ? static_cast<size_t>(left) : buffer.size();
            if (write(out, buffer.data(), chunk) != static_cast<ssize_t>(chunk)) return 1;
            left -= static_cast<long long>(chunk);
        }
    }
    for (; left > 0;) {
        size_t chunk =
            left < static_cast<long long>(buffer.size()) ? static_cast<size_t>(left) : buffer.size();
        if (write(out, buffer.data(), chunk) != static_cast<ssize_t>(chunk)) return 1;
        left -= static_cast<long long>(chunk);
    }
    return close(out) == 0 ? 0 : 1;
}
