# tcgame: `make play` builds and runs the game, `make test` builds and runs every suite.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps build play test bench fuzz asan clean web web-serve web-test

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

asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTCGAME_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The browser build: build-web/ holds the page (emcc's optimizer runs under node with Debian's acorn).
WEB_DIR ?= build-web
WEB_PORT ?= 8070
export NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)

web: deps
	@command -v emcmake >/dev/null || { echo "make web needs emscripten: apt-get install -y emscripten nodejs npm"; exit 1; }
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target tcgame_dataset tcgame
	@emcmake cmake -S . -B build-emcc -DCMAKE_BUILD_TYPE=Release -DTCGAME_WEB_DIR=$(CURDIR)/$(WEB_DIR) \
	  -DTCGAME_DATASET_CPP=$(CURDIR)/$(BUILD)/data/dataset.cpp >/dev/null
	@cmake --build build-emcc -j $(JOBS)
	@echo "The page is in $(WEB_DIR)/ (make web-serve serves it)"

web-serve: web
	@echo "Serving the game at http://localhost:$(WEB_PORT)/ (Ctrl+C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR)

web-test: web
	@./web/test/run.sh $(WEB_DIR) $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-emcc $(WEB_DIR)
