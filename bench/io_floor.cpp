// The I/O floor of a conversion: reads IN to its end and writes OUT_BYTES
// bytes to OUT, 64 KiB at a time as the program's streams do, and nothing
// else. What a translation costs beyond it is its own.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr size_t block = 64 * 1024;

// On a cache line's start, as the program's stream buffers are: the kernel
// copies to and from an address off it markedly slower.
struct alignas(64) Buffer {
    char bytes[block];
};

bool write_block(int out, const char* data, long long& left) {
    size_t chunk = left < static_cast<long long>(block) ? static_cast<size_t>(left) : block;
    if (write(out, data, chunk) != static_cast<ssize_t>(chunk)) return false;
    left -= static_cast<long long>(chunk);
    return true;
}

}   // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) return 1;
    long long left = atoll(argv[2]);
    auto buffer = std::make_unique<Buffer>();
    char* data = buffer->bytes;
    for (;;) {
        ssize_t n = read(in, data, block);
        if (n < 0) return 1;
        if (n == 0) break;
        // About as much output as each block of input makes.
        for (int k = 0; k < 3 && left > 0; ++k)
            if (!write_block(out, data, left)) return 1;
    }
    while (left > 0)
        if (!write_block(out, data, left)) return 1;
    return close(out) == 0 ? 0 : 1;
}
