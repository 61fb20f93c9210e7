# Everyday commands; CMake does the building. `make run` and `make test` first install what is
# missing for them (.ci/install-deps), and the build prints little.
BUILD ?= build
RUN_BUILD ?= build-run
WINDOWS_BUILD ?= build-windows
DEB_BUILD ?= build-deb
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

MAKEFLAGS += --no-print-directory
CONFIGURE = cmake -S . --log-level=WARNING -Wno-dev

.PHONY: all deps program run windows windows-zip deb test dos-toolchain win64-toolchain go32v2-toolchain dos-demo lint sanitize \
  fuzz bench install clean

all: $(BUILD)/Makefile
	@cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	@$(CONFIGURE) -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

# Every Debian package the tests, the sanitizer run, the fuzzers and the lint need (as root, or
# through sudo).
deps:
	@bash .ci/install-deps ci

# The program alone, in a build of its own without the tests.
program:
	@bash .ci/install-deps run
	@test -f $(RUN_BUILD)/Makefile || $(CONFIGURE) -B $(RUN_BUILD) -DQORVAMEL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RUN_BUILD) -j $(JOBS) --target qorvamel

# The program, then the bundled help text in it.
run: program
	@./$(RUN_BUILD)/qorvamel docs/qorvamel.txt

# The program for 64-bit Windows, cross-built with mingw-w64: $(WINDOWS_BUILD)/qorvamel.exe.
windows:
	@bash .ci/install-deps windows
	@test -f $(WINDOWS_BUILD)/Makefile || $(CONFIGURE) -B $(WINDOWS_BUILD) -DQORVAMEL_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target qorvamel

# What Windows users unpack: $(WINDOWS_BUILD)/qorvamel-VERSION-win64.zip, one folder with the
# stripped program, its help text in the Windows reading and the example.
windows-zip: windows
	@cd $(WINDOWS_BUILD) && cpack -G ZIP >/dev/null
	@ls $(WINDOWS_BUILD)/qorvamel-*-win64.zip

# The Debian package, built shared, into $(DEB_BUILD): dpkg-buildpackage on a copy of the tree
# (the build folders left out), then lintian, which must find no error and no warning.
deb:
	@bash .ci/install-deps deb
	@rm -rf $(DEB_BUILD) && mkdir -p $(DEB_BUILD)/qorvamel
	@tar --exclude-vcs --exclude='./build*' -cf - . | tar -xf - -C $(DEB_BUILD)/qorvamel
	@cd $(DEB_BUILD)/qorvamel && dpkg-buildpackage -us -uc -b -j$(JOBS) >../build.log 2>&1 || \
	  { tail -n 40 ../build.log; exit 1; }
	@lintian --fail-on error,warning $(DEB_BUILD)/qorvamel_*.changes
	@ls $(DEB_BUILD)/*.deb

# The cross toolchains (DOS, Windows, 32-bit DOS) are built here, once, so that their progress
# lines show, and qorvamel.exe and the portable suites for the Windows tier; a tier skips with the reason when its
# toolchain cannot be built.
# Warnings are errors in this build, as in CI.
test:
	@bash .ci/install-deps test
	@$(CONFIGURE) -B $(BUILD) -DQORVAMEL_WERROR=ON $(CMAKE_FLAGS) >/dev/null
	@$(MAKE) all
	@bash tests/dos/toolchain.sh >/dev/null || true
	@for target in win64 go32v2; do bash tests/cross/toolchain.sh $$target >/dev/null || true; done
	@bash tests/windows/build.sh $(BUILD)/tests/windows/build 2>/dev/null || true
	@bash tests/windows/suites_test.sh . $(BUILD)/tests/windows/suites --build-only 2>/dev/null || true
	@ctest --test-dir $(BUILD) --progress --output-on-failure -j $(JOBS)

# Free Pascal's i8086-msdos cross compiler, built once from Debian's source of the installed fpc;
# prints its folder.
dos-toolchain:
	@bash tests/dos/toolchain.sh

# Free Pascal's units for 64-bit Windows or 32-bit DOS, built the same way; prints their folder.
win64-toolchain go32v2-toolchain:
	@bash tests/cross/toolchain.sh $(@:-toolchain=)

# The bundled help text as a unit, its viewer opened in a DOSBox window.
dos-demo: all
	@bash tests/dos/demo.sh $(BUILD)/qorvamel $(BUILD)/dos-demo

# The layers of the house, formatting and clang-tidy, as CI checks them.
lint:
	bash .ci/lint

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DQORVAMEL_SANITIZE=ON $(CMAKE_FLAGS)"

fuzz:
	bash fuzz/run.sh

bench:
	bash bench/run.sh

# The program as make run builds it, its manual and the stand-in dos unit.
install: program
	DESTDIR="$(DESTDIR)" cmake --install $(RUN_BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-run build-windows build-deb build-sanitize build-fuzz build-bench build-tidy
