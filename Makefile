# The front door: make run, make test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: setup ui configure build run test checked native-tests test-native test-ui test-e2e test-fuzz test-layers fuzz bench

setup:
	@./scripts/setup

# The interface, type-checked and built into dist/, which the executable embeds.
ui: setup
	@npm run --silent build

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: ui configure
	@cmake --build $(BUILD) -j$(JOBS) --target norvane

run: build
	./$(BUILD)/norvane $(FILE)

# The five test steps run side by side, each printing its output once it
# ends, and all of them run even when one fails. They all run at the normal
# priority: the end-to-end suite waits for the window's events, not for a
# time, so sharing the processor with a build slows it without failing it,
# while a step at a lower priority would get almost nothing on a machine
# that other work at the normal priority keeps busy.
test:
	@$(MAKE) --no-print-directory -k -j4 --output-sync=target test-native test-ui test-e2e test-fuzz test-layers

# The tests drive norvane_checked, the program on the sanitized core that the
# native tests link, so the test run compiles the core once.
checked: ui configure
	@cmake --build $(BUILD) -j$(JOBS) --target norvane_checked

native-tests: checked
	@cmake --build $(BUILD) -j$(JOBS) --target native_tests

test-native: native-tests
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-ui: setup
	npx vitest run

test-e2e: checked
	tests/e2e/run

# The direction of includes and imports that ARCHITECTURE.md draws, and
# the check's own test on trees that keep it and trees that do not.
test-layers:
	node tests/layers/check.mjs
	node --test tests/layers/check.test.mjs

# The fuzz targets briefly in the test run, for minutes with make fuzz.
test-fuzz: setup
	fuzz/run 10

fuzz: setup
	fuzz/run 300

bench: build
	@./scripts/setup bench
	@cmake --build $(BUILD) -j$(JOBS) --target norvane_bench encoding_bench listing_bench bare_webview clip_endpoint_bench export_bench cmark_gfm_reference search_bench readers_bench extract_bench convert_bench
	./$(BUILD)/norvane_bench
	./$(BUILD)/encoding_bench
	./$(BUILD)/listing_bench
	./$(BUILD)/search_bench
	npm run --silent bench:ui
	bench/startup/run
	bench/listing/run
	bench/export/run
	bench/editor/run
	bench/typing/run
	bench/switching/run
	bench/preview/run
	bench/memory/run
	bench/soak/run
	bench/clip-endpoint/run
	bench/quickopen/run
	bench/readers/run
	bench/extract/run
	bench/convert/run
