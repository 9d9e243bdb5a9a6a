# Set-up and everyday commands; CMake does the building.
# SPDX-License-Identifier: MIT
#
#   make run      check the X display, install what is missing, build, open
#                 the windows
#   make test     install what is missing, build with the tests, run them all,
#                 then build them again with AddressSanitizer and
#                 UndefinedBehaviorSanitizer and run the GoogleTest ones there
#   make install  build, then install under PREFIX (/usr/local), within DESTDIR
#   make uninstall  remove what make install put down, same PREFIX and DESTDIR
#   make package  build the Debian package build/oova_<version>_<arch>.deb
#                 with dpkg-buildpackage, from a copy of the tree in build/
#   make shot     render the README's pictures and the icons afresh
#   make bench    install what is missing, build the frame benchmark, run it on
#                 a private X server, plot the report into docs/

BUILD   ?= build
ASAN    ?= $(BUILD)/asan
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI, where CI=true.
WERROR  ?= $(if $(filter true,$(CI)),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DOOVA_WERROR=$(WERROR)
PREFIX  ?= /usr/local
# make's own "Entering directory" lines, of the builds that CMake's makefiles
# run, say nothing to the user.
MAKEFLAGS += --no-print-directory

# The benchmark's private X server, its results and the report made of them.
# Repetitions run in random order, so that a slow spell of the machine falls
# on many cases a little rather than on one case wholly.
BENCH_DIR   = $(BUILD)/bench
BENCH_STATE = $(BENCH_DIR)/xserver.state
BENCH_FLAGS ?= --benchmark_min_time=1 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
               --benchmark_enable_random_interleaving=true

.PHONY: run test install uninstall package shot bench

# The program alone, with what it needs to build.
define build-oova
@scripts/install-deps run
@$(CONFIGURE) >/dev/null
@cmake --build $(BUILD) --target oova -j $(JOBS)
endef

run:
	@scripts/check-display
	$(build-oova)
	$(BUILD)/oova

test:
	@scripts/install-deps test
	@$(CONFIGURE) -DOOVA_TESTS=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOOVA_WERROR=$(WERROR) \
	    -DOOVA_TESTS=ON -DOOVA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) -L gtest --output-on-failure -j $(JOBS)

# DESTDIR, when given, reaches cmake --install through the environment.
install:
	$(build-oova)
	cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	$(build-oova)
	scripts/uninstall $(BUILD) $(PREFIX)

package:
	@scripts/install-deps package
	scripts/package $(BUILD)

shot:
	@scripts/install-deps shot
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) --target oova_shot -j $(JOBS)
	scripts/shot $(BUILD)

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
