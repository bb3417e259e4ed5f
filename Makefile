# Front door: every target only calls CMake presets (see CMakePresets.json). The first step of
# a build installs any missing Debian package of cmake/debian-packages.txt.
PRESET ?= default
BUILD := build$(if $(filter default,$(PRESET)),,/$(PRESET))
PREFIX ?= /usr/local

all:   packages ; cmake --preset $(PRESET) >/dev/null && cmake --build --preset $(PRESET)
run:   all ; ./$(BUILD)/vexa
test:  all ; ctest --preset $(PRESET)
install: all ; cmake --install $(BUILD) --prefix $(PREFIX)
bench: all
	@if [ -x $(BUILD)/bench/vexa_bench ]; then ./$(BUILD)/bench/vexa_bench; \
	else echo "make bench: Google Benchmark (libbenchmark-dev) is not installed; no benchmarks built"; fi
# The Debian package (in build/deb/), and its end-to-end test: built, checked by lintian,
# installed into this machine (as root), used and removed.
deb:   packages ; cmake/build-deb build/deb
test-deb: all ; ctest --test-dir $(BUILD) -L package --output-on-failure
packages: ; @cmake/install-packages
clean: ; rm -rf build
format: ; git ls-files '*.cpp' '*.h' | xargs clang-format -i

.PHONY: all run test install bench deb test-deb packages clean format
