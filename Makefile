# Two entry points: `make play` and `make test`. Both install what is missing first.
#   SANITIZE=1       AddressSanitizer + UndefinedBehaviorSanitizer build (in build-asan/)
#   SANITIZE=thread  ThreadSanitizer build (in build-tsan/)
#   MANAGED=0        leave out the managed modules, the scripting runtime and the player
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
# Tests side by side: at least four, also on a machine with fewer processors. The players' tests
# mostly wait (frames paced at the display's rate, a server's time-outs), so on two processors
# four of them keep both busy where two would leave them half idle.
TEST_JOBS ?= $(shell n=$$(nproc); [ $$n -lt 4 ] && echo 4 || echo $$n)
# Sources per jumbo batch (empty: the build's default of 8). CI compiles everything once and
# sets 16: fewer batches parse the shared headers fewer times; developers keep 8, which
# recompiles less after an edit.
JUMBO_BATCH ?=
JUMBO_FLAG := $(if $(JUMBO_BATCH),-DMIREL_JUMBO_BATCH_SIZE=$(JUMBO_BATCH))
# DEBUG_INFO=0 compiles without debug information (CI: about a quarter less compile time; a
# failing test still names its file and line). Sanitizer builds keep their line tables.
DEBUG_INFO ?= 1
# TESTS_PER_BINARY=1 registers each test binary as one ctest test, all its cases in one process
# (CI: a process costs more to start and end than most cases take, 0.2 CPU-seconds for one
# that starts Mesa's driver or the managed runtime, more under the sanitizers).
TESTS_PER_BINARY ?= 0
# BENCH=0 leaves the benchmarks out of the build (CI runs none of them; they were about a third
# of its compile time). `make bench` builds them.
BENCH ?= 1
CONFIG_FLAGS := $(JUMBO_FLAG) -DMIREL_DEBUG_INFO=$(if $(filter 0,$(DEBUG_INFO)),OFF,ON) \
  -DMIREL_TESTS_PER_BINARY=$(if $(filter 1,$(TESTS_PER_BINARY)),ON,OFF)

ifeq ($(SANITIZE),1)
  BUILD_DIR ?= build-asan
  SANITIZE_FLAG := address
  # clang: the same build also links the fuzz targets (tests/Fuzz); a folder configured with
  # another compiler is configured afresh.
  COMPILERS := -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  FRESH_IF_NOT_CLANG := @if [ -f $(BUILD_DIR)/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' $(BUILD_DIR)/CMakeCache.txt; then rm -rf $(BUILD_DIR); fi
else ifeq ($(SANITIZE),thread)
  BUILD_DIR ?= build-tsan
  SANITIZE_FLAG := thread
else
  BUILD_DIR ?= build
  SANITIZE_FLAG :=
  # Sanitizer builds never build the benchmarks (their figures would mean nothing).
  BENCH_FLAG := -DMIREL_BUILD_BENCHMARKS=$(if $(filter 0,$(BENCH)),OFF,ON)
endif

.PHONY: deps configure build test test-threads-tsan play bench clean

deps:
	@bash tools/install-deps.sh

CMAKE_ARGS := -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(COMPILERS) -DMIREL_SANITIZE=$(SANITIZE_FLAG) \
  -DMIREL_MANAGED=$(if $(filter 0,$(MANAGED)),OFF,ON) $(CONFIG_FLAGS) $(BENCH_FLAG)
# A folder configured by this target with the same settings, and not configured since, is left
# as it is (ninja configures it again itself when a CMakeLists.txt changes): configuring costs
# seconds even when nothing changed, and every target below starts with it.
CONFIGURED := $(BUILD_DIR)/mirel-configured-with
configure: deps
	$(FRESH_IF_NOT_CLANG)
	@if [ -f $(BUILD_DIR)/build.ninja ] && [ ! $(BUILD_DIR)/CMakeCache.txt -nt $(CONFIGURED) ] && \
	    [ "$$(cat $(CONFIGURED) 2>/dev/null)" = "$(CMAKE_ARGS)" ]; then :; else \
	  rm -f $(CONFIGURED) && cmake $(CMAKE_ARGS) >/dev/null && echo "$(CMAKE_ARGS)" > $(CONFIGURED); fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest -j $(TEST_JOBS) --output-on-failure --timeout 300

# The threading tests alone under ThreadSanitizer (what CI runs for races), with the skinning
# jobs on the scheduler's workers. Only these binaries
# are built, so the managed side is left out (its configuration is all it would cost); ctest
# selects them by the label every test has of its binary's name.
TSAN_TESTS := test_threads test_animator test_particlesystem_jobs test_audio test_physics_raycast_threads test_allocator test_preload test_platform_foundation test_platform_quartzcore test_platform_gamekit test_meshskinning test_network test_iphoneplayer test_platform_fmod
empty :=
space := $(empty) $(empty)
test-threads-tsan: deps
	@$(MAKE) --no-print-directory configure SANITIZE=thread MANAGED=0
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	@cd build-tsan && ctest -j $(JOBS) --output-on-failure --timeout 300 -L '^($(subst $(space),|,$(TSAN_TESTS)))$$'

# With a display (DISPLAY set) the player opens its window and runs until the window is closed.
# Headless: the first level runs for 90 frames (three seconds at its 30 frames a second; a slow
# machine takes longer but still reaches it), frame 60 is written as a PNG screenshot into
# the documents folder, and the player says where it is.
# The local game-server peer (tools/gamepeer) listens on a free loopback port, which it logs,
# and the player is pointed at it with -server; the peer ends with the player.
play: build
	@port_file=$$(mktemp); rm -f $$port_file; \
	  $(BUILD_DIR)/tools/gamepeer/mirel-gamepeer -port-file $$port_file & peer=$$!; \
	  trap 'kill $$peer 2>/dev/null; wait $$peer 2>/dev/null; rm -f $$port_file' EXIT INT TERM; \
	  for i in $$(seq 100); do [ -s $$port_file ] && break; sleep 0.05; done; \
	  server=127.0.0.1:$$(cat $$port_file); echo "player: game server $$server"; \
	  if [ -n "$$DISPLAY" ]; then $(BUILD_DIR)/Classes/mirel-player -server $$server; \
	  else $(BUILD_DIR)/Classes/mirel-player -frames 90 -screenshot-frame 60 -server $$server; fi

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-asan build-tsan
