# Entry points: `make demo` builds vantor alone and runs the main job, `make test` builds and
# runs every test.
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test demo clean

all: build

deps:
	bash scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The demo runs vantor only: no test program is built for it.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target vantor
	bash scripts/demo $(BUILD)

clean:
	rm -rf $(BUILD)
