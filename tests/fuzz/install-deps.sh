#!/bin/sh
# Installs what the fuzz build needs on a Debian machine: clang 14 with its sanitizer and
# libFuzzer runtimes. As root it runs apt-get itself; otherwise it prints the one line to run.
missing=""
command -v clang++-14 >/dev/null 2>&1 || missing="$missing clang-14"
ls /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    missing="$missing libclang-rt-14-dev"
[ -f /usr/lib/llvm-14/lib/libFuzzer.a ] || missing="$missing libfuzzer-14-dev"
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = "0" ]; then
    echo "Installing:$missing"
    (apt-get update -qq || true) && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
    echo "Missing fuzz build dependencies. Run:"
    echo "    sudo apt-get install -y$missing"
    exit 1
fi
