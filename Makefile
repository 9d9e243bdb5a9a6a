# Set-up and everyday commands; CMake does the building.
#
#   make run    install what is missing, build, open the windows
#   make test   install what is missing, build with the tests, run them all
#   make bench  install what is missing, build the frame benchmark, run it on
#               a private X server, plot the report into docs/

BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI, where CI is set.
WERROR  ?= $(if $(CI),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DOOVA_WERROR=$(WERROR)

# The benchmark's private X server, its results and the report made of them.
# Repetitions run in random order, so that a slow spell of the machine falls
# on many cases a little rather than on one case wholly.
BENCH_DIR   = $(BUILD)/bench
BENCH_STATE = $(BENCH_DIR)/xserver.state
BENCH_FLAGS ?= --benchmark_min_time=1 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
               --benchmark_enable_random_interleaving=true

.PHONY: run test bench build

run:
	@scripts/install-deps run
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) --target oova -j $(JOBS)
	@if [ -z "$$DISPLAY" ]; then \
	    echo "oova needs a graphical desktop, and no X display is set (DISPLAY is empty), so it cannot open its windows." >&2; \
	    exit 1; \
	fi
	$(BUILD)/oova

test:
	@scripts/install-deps test
	@$(CONFIGURE) -DOOVA_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench:
	@scripts/install-deps bench
	@$(CONFIGURE) -DOOVA_BENCH=ON >/dev/null
	@cmake --build $(BUILD) --target oova_bench -j $(JOBS)
	@trap 'tests/xserver/stop-xvfb $(BENCH_STATE)' EXIT; \
	tests/xserver/start-xvfb $(BENCH_STATE) >/dev/null && \
	OOVA_XSERVER_STATE=$(BENCH_STATE) $(BENCH_DIR)/oova_bench $(BENCH_FLAGS) \
	    --benchmark_out=$(BENCH_DIR)/results.json --benchmark_out_format=json
	scripts/bench-report $(BENCH_DIR)/results.json docs/performance.png >$(BENCH_DIR)/report.md
	@cat $(BENCH_DIR)/report.md
