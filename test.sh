#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh

install_missing "${QUORVANE_BUILD_PACKAGES[@]}" "${QUORVANE_TEST_PACKAGES[@]}"
# The round-trip tests open the produced documents in a real word processor.
command -v soffice >/dev/null 2>&1 || install_missing libreoffice-writer-nogui

jobs=$(nproc)
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/test --output-on-failure -j "$jobs"

# Root reads and writes past file rights, so the tests of unreadable files and read-only
# folders skip themselves under root. Run them again as an unprivileged user where one can.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    for t in build/test/tests/text/text_tests build/test/tests/bank/bank_tests \
             build/test/tests/settings/settings_tests build/test/tests/tools/tools_tests \
             build/test/tests/document/wordprocessor/wordprocessor_tests \
             build/test/tests/interchange/interchange_tests; do
        if "${as_nobody[@]}" test -x "$t"; then
            echo "== $(basename "$t") as an unprivileged user =="
            TMPDIR=/tmp "${as_nobody[@]}" "$t" --gtest_filter='*Unreadable*:*ReadOnly*' --gtest_brief=1
        else
            echo "note: $t is not reachable by an unprivileged user; its rights tests stay skipped"
        fi
    done
fi

# ---------------------------------------------------------------------------------------------
# Windows: the core, the exam maker and their tests cross-built with MinGW-w64 and run under Wine.
echo "== Windows build under Wine (build/windows) =="
scripts/windows-build.sh build/windows build/test

# ---------------------------------------------------------------------------------------------
# Sanitizer run: every test program again, built with AddressSanitizer, UndefinedBehaviorSanitizer
# and the standard library's own checks, at -O1 with assertions on. Any report (memory error,
# leak, undefined behaviour) ends that test with a failure. Leaks inside Qt and the system
# libraries it loads are suppressed by tests/lsan.supp; leaks in our own code never are.
echo "== Sanitizer build (build/asan) =="
cmake -S . -B build/asan -DQUORVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1 -D_GLIBCXX_ASSERTIONS" >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:print_stacktrace=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
QT_QPA_PLATFORM=offscreen ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The Debian package: built, checked, installed, used by an unprivileged user, removed.
echo "== Package test (build/package) =="
scripts/package-test.sh build/package
