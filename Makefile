# Front door of the CFR117 configurator. `make run` and `make test` set up everything they need.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
BUILD_TYPE ?= RelWithDebInfo
CTEST_JOBS ?= 2
# A test that hangs fails after this many seconds instead of holding the run for ctest's 25 minutes
# (tests that need longer say so themselves).
CTEST_TIMEOUT ?= 600
CTEST_ARGS = --output-on-failure -j $(CTEST_JOBS) --timeout $(CTEST_TIMEOUT)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCFR117_WERROR=ON

.PHONY: all deps build run install package test test-main test-package test-asan test-tsan check-format format bench screenshots \
	docs docs-images fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	$(BUILD)/bin/cfr117 $(ARGS)

# Installs into PREFIX: make install PREFIX=$$HOME/.local (the default needs root).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package: $(BUILD)/cfr117_1.001_amd64.deb (install it with apt install ./FILE).
package: build
	cd $(BUILD) && cpack -G DEB
	@ls -l $(BUILD)/cfr117_*.deb

# Builds the package, unpacks it into a temporary root and runs what it installed there.
test-package: package
	bash scripts/test-package.sh $(BUILD)

# Warnings as errors, the whole suite, the Debian package, the whole suite again under ASan + UBSan,
# the threaded jobs under ThreadSanitizer, every fuzz target for FUZZ_SECONDS, and the format.
test: deps
	$(MAKE) --no-print-directory test-main
	$(MAKE) --no-print-directory test-package
	$(MAKE) --no-print-directory test-asan
	$(MAKE) --no-print-directory test-tsan
	$(MAKE) --no-print-directory fuzz
	$(MAKE) --no-print-directory check-format

test-main: build
	cd $(BUILD) && ctest $(CTEST_ARGS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DCFR117_SANITIZE=ON -DCFR117_BENCH=OFF -DCFR117_TWIN=OFF
	cmake --build $(ASAN_BUILD)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest $(CTEST_ARGS)

# The tests of the work that runs on several threads (the fleet's jobs, the history, the saves)
# under ThreadSanitizer: only the core tests and the command they start, in a build of their own.
TSAN_TESTS ?= Fleet*:History*:Save*
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) $(CMAKE_FLAGS) -DCFR117_GUI=OFF -DCFR117_BENCH=OFF -DCFR117_TWIN=OFF \
		-DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
	cmake --build $(TSAN_BUILD) --target cfr117_core_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		bin/cfr117_core_tests --gtest_filter='$(TSAN_TESTS)'

check-format: deps
	bash scripts/check-format.sh

format: deps
	git ls-files -co --exclude-standard -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
		| xargs clang-format -i

bench: build
	bash scripts/run-bench.sh $(BUILD)

# Every reader under libFuzzer for FUZZ_SECONDS each (30 by default): make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 30
fuzz: deps
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/run-fuzz.sh

screenshots: build
	rm -rf $(BUILD)/screenshots
	QT_QPA_PLATFORM=offscreen $(BUILD)/bin/cfr117-screenshots $(BUILD)/screenshots

# docs/cli.md, the command line reference, from cfr117-cli's own command table (a test fails while
# the committed file differs from it).
docs: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) --target cfr117-cli
	$(BUILD)/bin/cfr117-cli --markdown > docs/cli.md.tmp
	mv docs/cli.md.tmp docs/cli.md

# The pictures of the guides: every docs/images/NAME.png they show, taken anew from the windows.
docs-images: screenshots
	bash scripts/docs-images.sh $(BUILD)/screenshots

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz
