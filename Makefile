# The front door: make run, make test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: setup configure build run test bench

setup:
	@./scripts/setup

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS) --target norvane

run: build
	./$(BUILD)/norvane $(FILE)

test: configure
	@cmake --build $(BUILD) -j$(JOBS) --target native_tests
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

bench: configure
	@cmake --build $(BUILD) -j$(JOBS) --target norvane_bench
	./$(BUILD)/norvane_bench
