# SPDX-License-Identifier: GPL-2.0-or-later
# tcgame: `make play` builds and runs the game, `make test` builds and runs every suite.
# Each target first installs the Debian packages of its role (tools/install-deps.sh ROLE).
BUILD ?= build
JOBS ?= $(shell nproc)
# CMake's generated Makefiles show their progress without gmake's Entering/Leaving directory lines.
MAKEFLAGS += --no-print-directory

# $(call configure,DIR,OPTIONS): configure the CMake build folder DIR (only errors are shown).
configure = cmake -S . -B $(1) $(2) >/dev/null
# The developers' builds: warnings are errors, the test suites are required.
DEV_OPTIONS = -DTCGAME_WERROR=ON -DTCGAME_TESTS=ON
# The programs a player runs (the test suites and the benchmark are not built for them).
PROGRAMS = tcgame tcgame-endless tcdata
# make install: where to (DESTDIR, when set, is put in front of it).
PREFIX ?= /usr/local
# make deb: a Release build with Debian's hardening flags and without the test suites (CPack
# builds every target of its folder before it packages); the programs in /usr/games, as Debian's
# policy for games asks.
DEB_BUILD = build-deb
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
DEB_OPTIONS = -DCMAKE_BUILD_TYPE=Release -DTCGAME_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games \
  "-DCMAKE_CXX_FLAGS=$(shell $(DEB_FLAGS) CXXFLAGS) $(shell $(DEB_FLAGS) CPPFLAGS)" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(shell $(DEB_FLAGS) LDFLAGS)"

ROLES = play test fuzz web package
.PHONY: deps $(ROLES:%=deps-%) programs build play test bench release fuzz fuzz-long asan web web-serve web-test web-bench \
  install deb clean

deps: deps-test
$(ROLES:%=deps-%):
	@./tools/install-deps.sh $(@:deps-%=%)

# The programs only, with no test tools needed.
programs: deps-play
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# Everything: programs, test suites and benchmark.
build: deps-test
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_OPTIONS))
	@cmake --build $(BUILD) -j $(JOBS)

play: programs
	./$(BUILD)/tcgame $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/tcgame-bench

# The build a distribution makes (GCC, Release: -O3, where the optimiser's warnings appear), as
# errors, with every suite run against it.
release: deps-test
	@$(call configure,build-release,-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ $(DEV_OPTIONS))
	@cmake --build build-release -j $(JOBS)
	cd build-release && ctest --output-on-failure -j $(JOBS)

fuzz: deps-fuzz
	@$(call configure,build-fuzz,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTCGAME_FUZZ=ON -DTCGAME_WERROR=ON -DTCGAME_TESTS=OFF)
	@cmake --build build-fuzz -j $(JOBS)
	./tools/run-fuzz.sh build-fuzz $(or $(FUZZ_SECONDS),60)

# A long campaign: HOURS of wall time on JOBS cores, each target up to 10 million executions.
fuzz-long: deps-fuzz
	@$(call configure,build-fuzz,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DTCGAME_FUZZ=ON -DTCGAME_WERROR=ON -DTCGAME_TESTS=OFF)
	@cmake --build build-fuzz -j $(JOBS)
	./tools/fuzz-long.sh build-fuzz $(or $(HOURS),1) $(JOBS)

asan: deps-test
	@$(call configure,build-asan,-DCMAKE_BUILD_TYPE=Debug -DTCGAME_SANITIZE=ON $(DEV_OPTIONS))
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

# The browser build: the page in build-web/ (emcc's optimizer runs under node with Debian's acorn);
# the free data set's C++ source comes from the native data kit.
WEB_DIR ?= build-web
WEB_PORT ?= 8070
export NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)

web: deps-web
	@$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	@cmake --build $(BUILD) -j $(JOBS) --target tcgame_dataset tcgame tcdata
	@$(call configure,build-emcc,-DCMAKE_BUILD_TYPE=Release -DTCGAME_WERROR=ON \
	  -DCMAKE_TOOLCHAIN_FILE=$$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake \
	  -DTCGAME_WEB_DIR=$(CURDIR)/$(WEB_DIR) -DTCGAME_DATASET_CPP=$(CURDIR)/$(BUILD)/data/dataset.cpp \
	  -DTCGAME_TCDATA=$(CURDIR)/$(BUILD)/kit/tcdata -DTCGAME_SHIPS=$(CURDIR)/$(BUILD)/data/dataset/ships.spr)
	@cmake --build build-emcc -j $(JOBS)
	@echo "The page is in $(WEB_DIR)/ (make web-serve serves it)"

web-serve: web
	@echo "Serving the game at http://localhost:$(WEB_PORT)/ (Ctrl+C stops)"
	@python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_DIR)

# The page test in headless Chromium, against the native build's pictures of the same retraces.
web-test: web
	@./web/test/run.sh $(WEB_DIR) $(BUILD)

# The page's CPU cost in headless Chromium: renderer and GPU process in play and on still screens.
web-bench: web
	@./web/test/run.sh --bench $(WEB_DIR)

# The programs, desktop entry, icons, metainfo, manual pages and documents under PREFIX: a
# Release build of its own (no test suites), its programs stripped, as a distribution installs them.
INSTALL_BUILD = build-install
install: deps-play
	@$(call configure,$(INSTALL_BUILD),-DCMAKE_BUILD_TYPE=Release -DTCGAME_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX))
	@cmake --build $(INSTALL_BUILD) -j $(JOBS) --target $(PROGRAMS) tcgame-desktop-files
	@cmake --install $(INSTALL_BUILD) --strip

# tcgame_VERSION_ARCH.deb in this directory, then lintian's report on it (errors fail).
deb: deps-package
	@$(call configure,$(DEB_BUILD),$(DEB_OPTIONS))
	@cmake --build $(DEB_BUILD) -j $(JOBS)
	@rm -f $(DEB_BUILD)/tcgame_*.deb tcgame_*.deb
	@cd $(DEB_BUILD) && cpack -G DEB | grep -v "^CPack: -"
	@cp $(DEB_BUILD)/tcgame_*.deb .
	lintian --fail-on error tcgame_*.deb

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-release build-emcc build-install $(WEB_DIR) $(DEB_BUILD)
