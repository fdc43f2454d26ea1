# make run      sets up, builds and starts ORVANTIS.
# make test     sets up, builds and runs every test, also under sanitizers.
# make package  the Debian package; make windows  the Windows programs and their zip.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CONFIGURE = cmake -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTIS_WERROR=ON

.PHONY: all deps configure build run test test-deps test-normal test-asan test-once package windows bench install clean

all: build

deps:
	@scripts/install-deps.sh build

test-deps:
	@scripts/install-deps.sh test

configure: deps
	$(CONFIGURE) -S . -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Only what scripts/run.sh starts: no tests, no benchmarks.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvantis-run
	@scripts/run.sh $(BUILD)

# One step after another, so that `make -j test` runs no two at once.
test:
	@$(MAKE) --no-print-directory test-deps
	@$(MAKE) --no-print-directory test-normal
	@$(MAKE) --no-print-directory test-once
	@$(MAKE) --no-print-directory test-asan

test-normal:
	$(CONFIGURE) -S . -B $(BUILD)
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure -LE once

test-asan:
	$(CONFIGURE) -DORVANTIS_SANITIZE=ON -DORVANTIS_BENCH=OFF -S . -B $(ASAN_BUILD)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure -LE once

# Steps that run once, in the normal build: fuzzing, the Windows build,
# the package.
test-once:
	ctest --test-dir $(BUILD) --output-on-failure -L once

package: build
	@scripts/install-deps.sh package
	cmake --build $(BUILD) --target package

windows:
	@scripts/install-deps.sh windows
	@scripts/build-windows.sh

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-windows
