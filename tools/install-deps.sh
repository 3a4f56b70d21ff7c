#!/bin/sh
# Installs what a fresh Debian machine lacks to build and test ob_cmd and ob_report ("build", the default) or
# to build the fuzzers ("fuzz": clang 14 with its sanitizer and libFuzzer runtimes).
# As root it runs apt-get itself; otherwise it prints the one line to run.
what=${1:-build}
missing=""
optional=""
need() { # need <package> <test...>: the package is missing when the test fails
    package=$1
    shift
    "$@" >/dev/null 2>&1 || missing="$missing $package"
}
want() { # want <package> <test...>: installed as root; otherwise only named (a test skips without it)
    package=$1
    shift
    "$@" >/dev/null 2>&1 || optional="$optional $package"
}
case "$what" in
build)
    need cmake command -v cmake
    need ninja-build command -v ninja
    need g++ command -v g++
    need libgtest-dev test -f /usr/include/gtest/gtest.h
    need libbenchmark-dev test -f /usr/include/benchmark/benchmark.h
    need nlohmann-json3-dev test -f /usr/include/nlohmann/json.hpp
    # Noise event clips are Ogg Opus; the tests decode them again.
    need pkg-config command -v pkg-config
    need libopusenc-dev test -f /usr/include/opus/opusenc.h
    need libopusfile-dev test -f /usr/include/opus/opusfile.h
    # The rating's narrow-band spectra (FFTW, single precision).
    need libfftw3-dev test -f /usr/include/fftw3.h
    # The report's browser test opens the pages in headless Chromium.
    want chromium sh -c 'command -v chromium || command -v chromium-browser'
    # ... and reads the PDFs of ob_report -pdf back with pdftotext and pdftoppm.
    want poppler-utils sh -c 'command -v pdftotext && command -v pdftoppm'
    need python3-pandas /usr/bin/python3 -c "import pandas"
    ;;
fuzz)
    need clang-14 command -v clang++-14
    need libclang-rt-14-dev sh -c 'ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a'
    need libfuzzer-14-dev test -f /usr/lib/llvm-14/lib/libFuzzer.a
    ;;
*)
    echo "usage: install-deps.sh [build|fuzz]"
    exit 2
    ;;
esac
[ -z "$missing$optional" ] && exit 0
if [ "$(id -u)" = "0" ]; then
    echo "Installing:$missing$optional"
    (apt-get update -qq || true) && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=600 $missing $optional
elif [ -z "$missing" ]; then
    echo "Optional, for the report's browser test (skipped without it):"
    echo "    sudo apt-get install -y$optional"
else
    echo "Missing $what dependencies. Run:"
    echo "    sudo apt-get install -y$missing"
    exit 1
fi
