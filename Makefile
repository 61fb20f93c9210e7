# Everyday commands; CMake does the building.
BUILD ?= build
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: all deps run test lint sanitize fuzz bench install clean

all: $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/Makefile:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

# The Debian packages the build and the tests need (as root, or through sudo).
deps:
	bash .ci/install-deps

run: all
	./$(BUILD)/qorvamel docs/qorvamel.txt

# The DOS tier's toolchain is built here, once, so that its progress line shows; the tier skips
# with the reason when it cannot be built.
test: all
	@bash tests/dos/toolchain.sh >/dev/null || true
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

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

install: all
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-sanitize build-fuzz build-bench build-tidy
