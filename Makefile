# Set-up and everyday commands; CMake does the building.
#
#   make run      install what is missing, build, open the windows
#   make test     install what is missing, build with the tests, run them all,
#                 then build them again with AddressSanitizer and
#                 UndefinedBehaviorSanitizer and run the GoogleTest ones there
#   make install  build, then install under PREFIX (/usr/local), within DESTDIR
#   make package  build the Debian package build/oova_<version>_<arch>.deb
#   make shot     render the README's pictures and the icons afresh

BUILD   ?= build
ASAN    ?= $(BUILD)/asan
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings are errors in CI, where CI is set.
WERROR  ?= $(if $(CI),ON,OFF)
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DOOVA_WERROR=$(WERROR)
PREFIX  ?= /usr/local

.PHONY: run test install package shot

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
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOOVA_WERROR=$(WERROR) \
	    -DOOVA_TESTS=ON -DOOVA_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) -L gtest --output-on-failure -j $(JOBS)

# DESTDIR, when given, reaches cmake --install through the environment.
install:
	@scripts/install-deps run
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) --target oova -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

package:
	@scripts/install-deps package
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && cpack

shot:
	@scripts/install-deps package
	@$(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) --target oova_shot -j $(JOBS)
	scripts/shot $(BUILD)
