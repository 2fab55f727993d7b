# The two commands of the README: `make run` and `make test`. See scripts/ for what they do.
.PHONY: run test bench build clean

run:
	@scripts/run.sh

test:
	@scripts/test.sh

bench:
	@scripts/bench.sh $(BENCH)

build:
	@scripts/build.sh

clean:
	rm -rf build client/dist
