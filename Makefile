# The two set-up commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
PRESET := $(if $(CI),ci,default)

.PHONY: run test build deps bench asan tidy format-check clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	build/$(PRESET)/bin/quillmere

# In CI the cheap checks come first, so a formatting slip or a clang-tidy
# finding fails in seconds rather than after the tests.
test: $(if $(CI),format-check) build
ifneq ($(CI),)
	$(MAKE) tidy
endif
	ctest --preset $(PRESET) -j $(JOBS)
ifneq ($(CI),)
	$(MAKE) asan
endif

# Every source file as .clang-format has it; a file that differs fails.
format-check: deps
	@git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' | \
	  xargs clang-format --dry-run -Werror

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
