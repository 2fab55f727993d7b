#!/usr/bin/env bash
# Builds everything (installing what is missing first).
source "$(dirname "$0")/lib.sh"
build_all
