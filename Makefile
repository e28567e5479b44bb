# tcgame: `make play` builds and runs the game, `make test` builds and runs every suite.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build play test bench fuzz fuzz-long asan clean

deps:
	@./tools/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	./$(BUILD)/tcgame $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/tcgame-bench

fuzz: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTCGAME_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	./tools/run-fuzz.sh build-fuzz $(or $(FUZZ_SECONDS),60)

# A long campaign: HOURS of wall time on JOBS cores, each target up to 10 million executions.
fuzz-long: deps
	@cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTCGAME_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	./tools/fuzz-long.sh build-fuzz $(or $(HOURS),1) $(JOBS)

asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTCGAME_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) build-asan build-fuzz
