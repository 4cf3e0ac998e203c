#!/usr/bin/env bash
# pg-test-server start when the port it chose is taken before the server binds it: it
# starts on another port and says so in one line of its own, not in pg_ctl's words.
# The port taken is the running test server's. Usage: pg_test_server_retry.sh TOOL
set -euo pipefail
tool=$1
[[ -n ${VELMORA_TEST_PG_PORT:-} ]] || { echo "no test server (VELMORA_TEST_PG_PORT is not set)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-retry.XXXXXX")
chmod 755 "$work"
# shellcheck disable=SC2317  # run by the trap
cleanup() { bash "$tool" stop "$work/server" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

rc=0
VELMORA_TEST_PG_TRY_PORT=$VELMORA_TEST_PG_PORT bash "$tool" start "$work/server" \
  >"$work/out" 2>"$work/err" || rc=$?
fail() { echo "FAIL: $*" >&2; echo "--- stdout" >&2; cat "$work/out" >&2; echo "--- stderr" >&2; cat "$work/err" >&2; exit 1; }
((rc == 0)) || fail "start exited $rc"
expected="pg-test-server: port $VELMORA_TEST_PG_PORT was taken meanwhile, retrying on another"
[[ $(cat "$work/err") == "$expected" ]] || fail "stderr is not the one retry line"
grep -q '^pg-test-server: PostgreSQL .* on 127.0.0.1:[0-9]*, ' "$work/out" || fail "no start line"
grep -q "on 127.0.0.1:$VELMORA_TEST_PG_PORT," "$work/out" && fail "started on the taken port"
echo "retried and started"
