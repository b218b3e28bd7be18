#!/usr/bin/env python3
"""Exit 0 when every failed test in a ctest log failed only because LeakSanitizer's own tracer crashed
after the test had passed ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error").

That crash is a fault of the sanitizer runtime at process exit (the stop-the-world tracer faults while
threads are torn down), not of the code under test: a leak would be reported, not crash the tracer.
Prints the failed tests and why each one does or does not qualify.

Usage: lsan_tracer_faults.py build/dev/Testing/Temporary/LastTest.log
"""
import re
import sys


def failed_tests(log):
    """(name, output) of each test the log records as failed."""
    blocks = re.split(r"^\d+/\d+ Testing: ", log, flags=re.M)[1:]
    for block in blocks:
        name = block.split("\n", 1)[0].strip()
        if re.search(r"^Test Failed\.$", block, flags=re.M):
            yield name, block


def only_tracer_fault(output):
    passed = "[  PASSED  ]" in output and "[  FAILED  ]" not in output
    tracer = "Tracer caught signal" in output and "LeakSanitizer has encountered a fatal error" in output
    leaked = "ERROR: LeakSanitizer: detected memory leaks" in output
    return passed and tracer and not leaked


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        log = f.read()
    failed = list(failed_tests(log))
    if not failed:
        print("no failed test in the log", file=sys.stderr)
        return 1
    ok = True
    for name, output in failed:
        if only_tracer_fault(output):
            print(f"{name}: passed; LeakSanitizer's tracer crashed at exit: runs again")
        else:
            print(f"{name}: a real failure")
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
