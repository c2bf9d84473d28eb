# Sourced by test.sh and fuzz.sh: one configuration of the fuzz build (the first configure of a
# build directory is the one that holds), and what a target brings with it.
# FUZZ_SANITIZERS=0 builds the targets without the sanitizers, in build-fuzz-fast.
fuzz_dir() {
  if [ "${FUZZ_SANITIZERS:-1}" = 0 ]; then echo build-fuzz-fast; else echo build-fuzz; fi
}
fuzz_build() {
  local sanitizers=ON
  [ "${FUZZ_SANITIZERS:-1}" = 0 ] && sanitizers=OFF
  bash scripts/build.sh "$(fuzz_dir)" -DPV_FUZZ=ON -DPV_FUZZ_SANITIZERS=$sanitizers -DPV_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "$@"
}

# fuzz_extras BINARY: sets fuzz_dict to its dictionary option and fuzz_seeds to its seed folder,
# each an empty array when the target brings none.
fuzz_extras() {
  fuzz_dict=() fuzz_seeds=()
  [ -f "$1.dict" ] && fuzz_dict=(-dict="$1.dict")
  [ -d "$1.seeds" ] && fuzz_seeds=("$1.seeds")
  return 0
}
