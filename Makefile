# The two set-up commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
PRESET := $(if $(CI),ci,default)

.PHONY: run test build deps bench asan tidy clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	build/$(PRESET)/bin/quillmere

test: build
	ctest --preset $(PRESET) -j $(JOBS)
ifneq ($(CI),)
	$(MAKE) tidy
	$(MAKE) asan
endif

# Tests once more, built with clang++ under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzzer and the leak canary.
asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# clang-tidy over src/ with the build's compile commands (.clang-tidy says
# which checks); any finding fails.
tidy: build
	@ls src/*/*.cpp | xargs -P $(JOBS) -n 4 clang-tidy -p build/$(PRESET) --quiet 2>/dev/null

# Speed is measured here, never asserted by a test.
# bench_pages prints the table of large-page figures first; the others follow.
bench: build
	@build/$(PRESET)/bin/bench_pages
	@for b in build/$(PRESET)/bin/bench_*; do [ -x "$$b" ] || continue; [ "$${b##*/}" = bench_pages ] && continue; \
	  echo "== $$b"; QT_QPA_PLATFORM=offscreen "$$b" || exit 1; done
	@echo "(What a user sees, measured from outside next to FeatherPad and KWrite: make bench-outside)"

# The real program driven in a private X server and measured from outside,
# side by side with FeatherPad and KWrite, which only this target installs.
# Options: make bench-outside OUTSIDE="--runs 5 --pages 20,line5"
bench-outside: build
	@scripts/install-bench-peers
	@build/$(PRESET)/bin/outside_bench $(OUTSIDE)

clean:
	rm -rf build
