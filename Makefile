# Brenlo's entry points. `make test` is what CI runs; every target installs
# what it needs first (make deps).

SHELL := /bin/bash
.DEFAULT_GOAL := test

# The suites make test runs, in order: the Linux build, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows build
# cross-built with MinGW-w64 and run under Wine, the fuzz targets replaying
# their corpora once, and the threaded suites under ThreadSanitizer.
TEST_PRESETS := linux asan windows fuzz-replay tsan

# Parallel compile and test jobs; the presets leave it to the caller.
JOBS ?= $(shell nproc)
# make fuzz: seconds of fuzzing per target, on all cores.
FUZZ_SECONDS ?= 60

.PHONY: deps build test run bench fuzz clean $(addprefix test-,$(TEST_PRESETS))

deps:
	@bash scripts/deps.sh

build: deps
	cmake --preset linux
	cmake --build --preset linux -j$(JOBS)

test: deps
	@set -e; for p in $(TEST_PRESETS); do \
	  echo "=== $$p ==="; \
	  cmake --preset $$p >/dev/null; \
	  cmake --build --preset $$p -j$(JOBS); \
	  ctest --preset $$p -j$(JOBS); \
	done

$(addprefix test-,$(TEST_PRESETS)): test-%: deps
	cmake --preset $* >/dev/null
	cmake --build --preset $* -j$(JOBS)
	ctest --preset $* -j$(JOBS)

# Shows the library at work on a small example program.
BRENLO := ./build/linux/bin/brenlo
run: build
	@echo "--- examples/sample.nc"
	@cat examples/sample.nc
	@echo "--- brenlo renumber examples/sample.nc  (the GOTO follows its line)"
	@$(BRENLO) renumber examples/sample.nc
	@echo "--- brenlo upper examples/sample.nc | brenlo delete-empty | brenlo renumber"
	@$(BRENLO) upper examples/sample.nc | $(BRENLO) delete-empty | $(BRENLO) renumber
	@echo "--- brenlo delete-numbers examples/sample.nc  (N20 stays: GOTO 20 needs it)"
	@$(BRENLO) delete-numbers examples/sample.nc

# Speed and memory: a Release build (build/bench), then the library's
# operations against the reference copy and their growth with the program's
# size, then the command line against cat and awk. Tables on the terminal,
# JSON in bench/results/.
bench: deps
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j$(JOBS)
	@mkdir -p bench/results
	./build/bench/bin/brenlo_bench --benchmark_out=bench/results/library.json \
	  --benchmark_out_format=json --summary_out=bench/results/library_summary.json
	bash bench/cli_bench.sh build/bench/bin bench/results

# Fuzzes every operation family (fuzz/): a clang build of its own
# (build/fuzz), then each target for FUZZ_SECONDS on all cores from its seed
# corpus; prints the executions per target. Findings land in fuzz/findings/.
fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j$(JOBS)
	bash fuzz/run_fuzzers.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
