# The two commands of the README: `make run` and `make test`.
.PHONY: deps build run test format format-check

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset debug
	cmake --build --preset debug

run: deps
	@scripts/run.sh

test: deps
	@scripts/test.sh

format:
	git ls-files '*.cpp' '*.hpp' | xargs clang-format -i

format-check:
	@scripts/format-check.sh
