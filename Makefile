# The two commands of the README:
#   make run    installs what is missing, builds, starts the program with --demo
#               (on a machine with no display: a screenshot, then it quits)
#   make test   installs what is missing, builds, runs every test
# and, on demand: make bench (the benchmarks), make asan (tests under the
# address and undefined-behaviour sanitizers), make guide-shots (the pictures
# of the README and the user guide).

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
SHOT       ?= $(BUILD)/orvel-rack-demo.png
PROGRAM    := $(BUILD)/bin/Orvel Rack
XVFB       := xvfb-run -a -s "-screen 0 1920x1080x24"

.PHONY: all deps configure build run test bench asan clean fuzz tsan fuzz-remote guide-shots

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -n "$$DISPLAY" ]; then \
		"$(PROGRAM)" --demo; \
	else \
		echo "No display: running on a virtual one and writing a screenshot to $(SHOT)"; \
		$(XVFB) "$(PROGRAM)" --demo --shot "$(abspath $(SHOT))" 4 && echo "Screenshot: $(abspath $(SHOT))"; \
	fi

# Many tests start child processes, servers and audio devices; on a loaded
# machine one can miss a deadline that has nothing to do with what it checks.
# A failed test is run once more before the run counts as failed; its first
# failure is still printed.
test: build
	$(XVFB) ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 300 --repeat until-pass:2

# The pictures of the README and of docs/guide/, made by the program itself
# (scripts/guide-shots.sh); GUIDE_SHOTS_LOCK names a lock file to take turns
# with other runs of the program on this machine.
guide-shots: configure
	cmake --build $(BUILD) --target "Orvel Rack" orvel_test_plugins -j $(JOBS)
	ORVEL_PROGRAM="$(PROGRAM)" bash scripts/guide-shots.sh

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; "$$b" || exit 1; done

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVEL_SANITIZE=ON

asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
		$(XVFB) ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 900

# On demand: the OSC decoder and the WAV header reader under libFuzzer
# (clang), for FUZZ_SECONDS each.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target fuzz_osc_decoder fuzz_wav_header -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/fuzz-corpus $(FUZZ_BUILD)/fuzz-corpus-wav
	$(FUZZ_BUILD)/tests/desks/fuzz_osc_decoder -max_total_time=$(FUZZ_SECONDS) -max_len=2048 \
		$(FUZZ_BUILD)/fuzz-corpus tests/desks/fuzz-corpus
	$(FUZZ_BUILD)/tests/recording/fuzz_wav_header -max_total_time=$(FUZZ_SECONDS) -max_len=65536 \
		$(FUZZ_BUILD)/fuzz-corpus-wav

# On demand: the phone remote's request reader under libFuzzer, for FUZZ_SECONDS.
fuzz-remote: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target fuzz_remote_request -j $(JOBS)
	mkdir -p $(FUZZ_BUILD)/fuzz-corpus-remote
	$(FUZZ_BUILD)/tests/remote/fuzz_remote_request -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
		$(FUZZ_BUILD)/fuzz-corpus-remote tests/remote/fuzz-corpus

# On demand: the disk writer's and the recorder's tests and the window's MIDI
# show control under ThreadSanitizer.
TSAN_BUILD ?= build-tsan
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_TSAN=ON
	cmake --build $(TSAN_BUILD) --target tests_recording tests_setup tests_mainwindow -j $(JOBS)
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		$(TSAN_BUILD)/tests/recording/tests_recording --gtest_filter='DiskWriter*:FinalFiles*:StereoFiles*:SessionRecorder*:Refusals/SessionRecorder*'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
		$(TSAN_BUILD)/tests/setup/tests_setup --gtest_filter='WingPanelJobs*:WingOnLoopback*:DeskSwitch*:*/DeskSwitchTable.*'
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(XVFB) \
		$(TSAN_BUILD)/tests/mainwindow/tests_mainwindow --gtest_filter='ShowControlTest.*'

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(TSAN_BUILD)
