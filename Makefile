# Front door: every target only calls CMake presets (see CMakePresets.json).
PRESET ?= default

all:   ; cmake --preset $(PRESET) >/dev/null && cmake --build --preset $(PRESET)
run:   all ; ./build/$(if $(filter default,$(PRESET)),,$(PRESET)/)vexa
test:  all ; ctest --preset $(PRESET)
bench: all ; ./build/bench/vexa_bench
clean: ; rm -rf build
format: ; git ls-files '*.cpp' '*.h' | xargs clang-format -i

.PHONY: all run test bench clean format
