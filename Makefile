# The front door: make run, make test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: setup ui configure build run test test-native test-ui test-e2e test-fuzz fuzz bench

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

# The tests drive norvane_checked, the program on the sanitized core that the
# native tests link, so the test run compiles the core once.
test: ui configure
	@cmake --build $(BUILD) -j$(JOBS) --target native_tests norvane_checked
	$(MAKE) --no-print-directory test-native test-ui test-e2e test-fuzz

test-native:
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

test-ui:
	npx vitest run

test-e2e:
	tests/e2e/run

# The fuzz targets briefly in the test run, for minutes with make fuzz.
test-fuzz:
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
