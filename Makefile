# The one entry point: `make run` and `make test` (see README).
SHELL := /bin/bash
.DEFAULT_GOAL := run
PORT ?= 3000
HOST_BUILD := host/build

.PHONY: setup run test service bench ui host lint unit e2e test-host clean

setup:
	@bash scripts/setup.sh

ui: setup
	npx vite build

# Builds the host with the UI embedded, then registers it for the current user (desktop entry, icon,
# tel:/callto: handler where the person has none).
host: setup ui
	@if [ -f host/CMakeLists.txt ]; then \
	  cmake -S host -B $(HOST_BUILD) -DCMAKE_BUILD_TYPE=Release -DVELMARO_UI_DIR=$(CURDIR)/dist >/dev/null && \
	  cmake --build $(HOST_BUILD) -j2 --target velmaro-desk && \
	  $(HOST_BUILD)/velmaro-desk --install; \
	fi

# Builds everything, starts the stand-in service and opens the application against it.
run: setup ui host
	@bash scripts/run.sh

# Every check: lint and formatting, type check, unit tests (UI, service, host), host integration, end to end.
test: setup lint unit test-host e2e

lint:
	npx prettier --check . --log-level warn
	npx eslint --max-warnings 0 .
	npx tsc -p tsconfig.json --noEmit
	npx tsc -p service/tsconfig.json --noEmit
	@if [ -f host/CMakeLists.txt ]; then bash scripts/check-cpp-format.sh; fi

unit:
	npx vitest run

test-host: setup
	@if [ -f host/CMakeLists.txt ]; then bash scripts/test-host.sh; fi

e2e: setup
	node e2e/run.mjs

# The stand-in service alone, in the foreground (DEMO=1 runs the arrivals simulator too).
service: setup
	node_modules/.bin/tsx service/src/main.ts --port $(PORT) $(if $(DEMO),--demo,)

bench: setup
	@bash bench/run.sh

clean:
	rm -rf dist dist-* $(HOST_BUILD) test-results playwright-report
