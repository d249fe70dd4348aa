// The plain C runtime's way to read the converter's text: fscanf "%6d" for
// each value and "%*c" after each record, fwrite of each 16-bit value. The
// yardstick for the text-to-binary direction.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: bench_fscanf VALUES IN OUT\n");
        return 2;
    }
    int values = atoi(argv[1]);
    FILE* in = fopen(argv[2], "r");
    FILE* out = fopen(argv[3], "wb");
    if (in == nullptr || out == nullptr) return 1;
    while (!feof(in)) {
        for (int i = 0; i < values; ++i) {
            int v;
            if (fscanf(in, "%6d", &v) != 1 || feof(in)) break;
            int16_t w = static_cast<int16_t>(v);
            fwrite(&w, 2, 1, out);
        }
        if (fscanf(in, "%*c") == EOF) break;
    }
    return fclose(out) == 0 ? 0 : 1;
}
