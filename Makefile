# The commands of the README: `make run`, `make test`, `make install`. See scripts/ for what they do.
.PHONY: run test bench build install clean

# Where `make install` puts the desktop application (a folder the user can write, for self-update).
PREFIX ?= $(HOME)/.local/opt/norbela

run:
	@scripts/run.sh

test:
	@scripts/test.sh

bench:
	@scripts/bench.sh $(BENCH)

build:
	@scripts/build.sh

install:
	@scripts/install.sh "$(PREFIX)"

clean:
	rm -rf build client/dist
