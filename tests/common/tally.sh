# The tally of a shell test: pass, fail with a reason, and finish, which
# prints the counts and fails when any check failed.
passed=0
failed=0

pass() { passed=$((passed + 1)); }

fail() {
  echo "FAIL: $1"
  failed=$((failed + 1))
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
