# The commands of the project. `make run` and `make test` install missing Debian packages first.
JOBS ?= $(shell nproc)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
CMAKE_BUILD = cmake --build
TARGET ?= all

.PHONY: all deps configure build test run lint tidy sanitize tsan fuzz bench clean

all: build

deps:
	@tools/ci/install-deps.sh

build/build.ninja:
	cmake --preset dev >/dev/null

configure: build/build.ninja

build: configure
	$(CMAKE_BUILD) build -j $(JOBS) --target $(TARGET)

test: deps configure
	$(CMAKE_BUILD) build -j $(JOBS)
	cd build && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

run: deps configure
	JOBS=$(JOBS) tools/ci/run.sh

lint: configure
	@tools/ci/lint.sh

# clang-tidy with the checks of .clang-tidy over the sources (not the build's patched copies), from
# a compile database of the sources that tools/ci/source_compile_db.py writes beside the build's.
# It needs only the configured build and its precompiled headers, not the rest of the build.
# TIDY_PATHS narrows it to a folder or a pattern of them: `make tidy TIDY_PATHS=src/engine`.
TIDY_PATHS ?= (src|apps|tools|tests|bench|fuzz|sample)
tidy: configure
	$(CMAKE_BUILD) build -j $(JOBS) --target velk_pch velk_pch_program
	@tools/ci/source_compile_db.py build build/sources
	run-clang-tidy-16 -p build/sources -j $(JOBS) -quiet '$(CURDIR)/$(TIDY_PATHS)/'

# The address sanitizer's runtime (clang 16) guesses where a dynamic TLS block starts from the two
# words before it whenever the block lies 16 bytes into a page; a block from its own heap often
# does, and the leak checker then scans from a garbage address and dies on signal 11 after the
# tests have passed. Whether it happens depends on the heap's layout, down to the length of the
# working directory. Turning the interception off leaves the threads' stacks, registers and static
# TLS (all of our own thread_local data) scanned; only libraries' dynamic TLS is no longer a root.
SANITIZE_ASAN_OPTIONS := detect_leaks=1:intercept_tls_get_addr=0

# Undefined behaviour stops a test; the stack says which caller reached the faulty line.
SANITIZE_UBSAN_OPTIONS := print_stacktrace=1

# The address half, then the thread half (also alone, as `make tsan`).
sanitize: deps
	cmake --preset sanitize >/dev/null
	$(CMAKE_BUILD) build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=$(SANITIZE_ASAN_OPTIONS) \
	  UBSAN_OPTIONS=$(SANITIZE_UBSAN_OPTIONS) ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory tsan

# Only the tests labelled `threads` run under the thread sanitizer, so only their programs (about
# two thirds of the tree) are built; a configured tree lists them before they exist.
tsan: deps
	cmake --preset tsan >/dev/null
	cd build-tsan && $(CMAKE_BUILD) . -j $(JOBS) --target \
	  $$(ctest -N -L threads 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p')
	cd build-tsan && TSAN_OPTIONS=suppressions=$(CURDIR)/tools/ci/tsan.supp \
	  ctest --output-on-failure -j $(JOBS) -L threads

fuzz: deps
	cmake --preset fuzz >/dev/null
	$(CMAKE_BUILD) build-fuzz -j $(JOBS)
	tools/ci/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: deps
	cmake --preset bench >/dev/null
	$(CMAKE_BUILD) build-bench -j $(JOBS)
	tools/ci/run-bench.sh build-bench

clean:
	rm -rf build build-sanitize build-tsan build-bench build-fuzz
