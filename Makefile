# make run: set up, build and start Korvanta.   make test: set up, build and run every test.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: run test build deps configure clean

run: build
	$(BUILD)/bin/korvanta

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja

deps:
	@tools/install-deps

clean:
	rm -rf $(BUILD)
