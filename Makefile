# Two commands do everything on a fresh machine: `make run` and `make test`.
# Both install a missing build dependency first (apt-get when run as root).

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS       ?= $(shell nproc)
WERROR     := $(if $(CI),ON,OFF)
CMAKE_GEN  := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
EXAMPLE_DIR ?= example

.PHONY: all deps configure build test sanitize tsan bench run fuzz clean

all: build

deps:
	@sh tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DOB_WERROR=$(WERROR)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Address and undefined-behaviour checks of every test but the shard contract, which runs the same
# sessions some fifty times over (the other shard tests run its code).
sanitize: deps
	@test -f $(ASAN_BUILD)/CMakeCache.txt || cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOB_WERROR=$(WERROR) -DOB_SANITIZE=address,undefined
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '^ShardContractTest\.'

# Thread checks of the work queue and the multi-threaded end-to-end runs.
tsan: deps
	@test -f $(TSAN_BUILD)/CMakeCache.txt || cmake -S . -B $(TSAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOB_WERROR=$(WERROR) -DOB_SANITIZE=thread
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L threads

bench: deps
	@test -f $(BENCH_BUILD)/CMakeCache.txt || cmake -S . -B $(BENCH_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DOB_BUILD_TESTS=OFF -DOB_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	sh bench/run.sh $(BENCH_BUILD)

# The libFuzzer harnesses of tests/fuzz, built by clang 14 with address and undefined
# behaviour checks, each run FUZZ_SECONDS from its seed corpus (tests/fuzz/run.sh).
fuzz:
	@sh tools/install-deps.sh fuzz
	@test -f $(FUZZ_BUILD)/CMakeCache.txt || CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOB_BUILD_TESTS=OFF -DOB_BUILD_FUZZ=ON -DOB_SANITIZE=fuzzer-no-link,address,undefined
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	sh tests/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Only the three programs the example needs, so a fresh clone runs it within a minute.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target ob_cmd ob_synth ob_report
	@sh tools/example-run.sh $(BUILD) $(EXAMPLE_DIR)

# The Slurm array job on a one-node cluster of this machine (root; installs slurm-wlm and munge
# when missing), compared byte for byte with one run. Bounded: stops its daemons on every path.
.PHONY: cluster-test
cluster-test: configure
	cmake --build $(BUILD) -j $(JOBS) --target ob_cmd ob_synth
	timeout -k 60 900 bash cluster/slurm/cluster-test.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(EXAMPLE_DIR)
