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
#   make bench    install what is missing, build the frame benchmark, run its
#                 headline cases on a private X server (about a minute)
#   make bench-full  the same with every case: the soak, the growth and thread
#                 series, the real program's cores and CPU profile; plots the
#                 report into docs/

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

.PHONY: run test install uninstall package shot bench bench-full

# The program alone, with what it needs to build.
define build-oova
@scripts/install-deps run
@$(CONFIGURE) >/dev/null
@cmake --build $(BUILD) --target oova -j $(JOBS)
endef

# Escape ends oova with status 1 and closing a window with 0: both are the
# user's way out, and only another status (a crash among them) fails make.
run:
	@scripts/check-display
	$(build-oova)
	@$(BUILD)/oova; status=$$?; [ $$status -le 1 ] || exit $$status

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

# The private X server, the runs and the report are scripts/bench-run's; the
# report lands in $(BUILD)/bench/quick or $(BUILD)/bench/full.
bench bench-full:
	@scripts/install-deps $@
	@$(CONFIGURE) -DOOVA_BENCH=ON >/dev/null
	@cmake --build $(BUILD) --target oova oova_bench -j $(JOBS)
	scripts/bench-run $(if $(filter bench-full,$@),full,quick) $(BUILD)
