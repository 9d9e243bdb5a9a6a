# Set-up and everyday commands; CMake does the building, in the configurations
# that CMakePresets.json defines.
# SPDX-License-Identifier: MIT
#
#   make run      check the X display, install what is missing, build, open
#                 the windows
#   make test     install what is missing, build with the tests, run them all,
#                 and meanwhile build them again with AddressSanitizer and
#                 UndefinedBehaviorSanitizer, to run there the GoogleTest ones
#                 and those that run the whole program (scripts/run-tests)
#   make install  build, then install under PREFIX (/usr/local), within DESTDIR
#   make uninstall  remove what make install put down, same PREFIX and DESTDIR
#   make package  build the Debian package build/oova_<version>_<arch>.deb
#                 with dpkg-buildpackage, from a copy of the tree in build/
#   make shot     render the README's pictures and the icons afresh
#   make bench    install what is missing, build the frame benchmark, time
#                 the real program and the headline cases on a private X
#                 server (about a minute and a half; on the four idlest cores
#                 of a larger machine, unless taskset pinned it); a run that
#                 other work disturbed too much to read says so, and fails
#   make bench-full  the same with every case: the display-list teapot, the
#                 soak, the window-size, teapot-count and thread series, the
#                 real program's cores and CPU profile; plots the report into
#                 docs/ (about ten minutes; the profile's uprobe needs root)

BUILD   ?= build
ASAN    ?= $(BUILD)/asan
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI, where CI=true.
WERROR  ?= $(if $(filter true,$(CI)),ON,OFF)
PREFIX  ?= /usr/local
# What the presets take from the environment: the folders, each as a path
# from the one the presets default to (build/ and build/asan/), whether
# warnings are errors (CMake's own switch), and how many jobs cmake --build
# and ctest run.
PRESETS = OOVA_BUILD=$(shell realpath -m --relative-to=build $(BUILD)) \
          OOVA_ASAN=$(shell realpath -m --relative-to=build/asan $(ASAN)) \
          CMAKE_COMPILE_WARNING_AS_ERROR=$(WERROR) \
          CMAKE_BUILD_PARALLEL_LEVEL=$(JOBS) CTEST_PARALLEL_LEVEL=$(JOBS)
# make's own "Entering directory" lines, of the builds that CMake's makefiles
# run, say nothing to the user.
MAKEFLAGS += --no-print-directory

.PHONY: run test install uninstall package shot bench bench-full

# $(call prepare,PURPOSE,CONFIGURE-PRESET,BUILD-PRESET): installs what is
# missing for PURPOSE (scripts/install-deps), configures, builds.
define prepare
@scripts/install-deps $(1)
@$(PRESETS) cmake --preset $(2) >/dev/null
@$(PRESETS) cmake --build --preset $(3)
endef
# The program alone, with what it needs to build.
build-oova = $(call prepare,run,release,release)

# Escape ends oova with status 1 and closing a window with 0: both are the
# user's way out, and only another status (a crash among them) fails make.
run:
	@scripts/check-display
	$(build-oova)
	@$(BUILD)/oova; status=$$?; [ $$status -le 1 ] || exit $$status

test:
	@scripts/install-deps test
	@$(PRESETS) cmake --preset tests >/dev/null
	@$(PRESETS) cmake --preset sanitize >/dev/null
	@$(PRESETS) scripts/run-tests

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
	$(call prepare,shot,release,shot)
	tools/shot $(BUILD)

# The private X servers, the runs and the report are bench/bench-run's; the
# report lands in $(BUILD)/bench/quick or $(BUILD)/bench/full.
bench bench-full:
	$(call prepare,$@,bench,bench)
	bench/bench-run $(if $(filter bench-full,$@),full,quick) $(BUILD)
