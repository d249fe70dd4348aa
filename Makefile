# MX2ASC: `make run` starts the program, `make test` passes every test.
BUILD ?= build
PREFIX ?= /usr/local
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja

.PHONY: all deps configure build run test test-plain test-asan bench bench-instructions fuzz install package codemap clean

all: build

deps:
	@sh tools/install-deps.sh

$(BUILD)/build.ninja: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# The program, in this terminal, on its own window library.
run: build
	MELODAX=$(abspath $(BUILD))/ $(BUILD)/mx2asc

test: test-plain test-asan

# The plain suite with g++, the sanitized one with clang: both warning-free.
test-plain: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMX_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	CXX=clang++ cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Debug -DMX_SANITIZE=ON -DMX_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# Installs under $(PREFIX) (DESTDIR honoured).
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package of what install installs with PREFIX=/usr, checked by lintian.
package: build
	deb=$$(sh tools/make-deb.sh $(BUILD)) && echo "$$deb" && lintian --tag-display-limit 0 "$$deb"

# Each fuzz target for FUZZ_SECONDS (default 60) on a copy of its corpus.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMX_FUZZ=ON -DMX_SANITIZE=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	sh tools/run-fuzzers.sh $(FUZZ_BUILD)/fuzz fuzz/corpus $(FUZZ_SECONDS)

# The cost of the display effects; the translation's instructions per
# value; its throughput against od, fscanf and the I/O floor and its peak
# memory, on one CPU of a shared machine (BENCH_CPU) in CPU time, so that
# other work on the machine moves the figures little (last, so that its
# targets decide the status).
BENCH_CPU ?= 1
bench: build
	$(BUILD)/bench_effects
	sh bench/instructions.sh $(BUILD)
	taskset -c $(BENCH_CPU) $(BUILD)/bench_translate $(BUILD)

# Instructions per value of the translation (valgrind's callgrind, 4 MiB input).
bench-instructions: build
	sh bench/instructions.sh $(BUILD)

# The code map at the end of README.md, from each source file's opening
# comment; make test fails while it is not current.
codemap:
	python3 tools/codemap

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
