# Sourced by the benchmark scripts, run from the repository's top folder.
# synthetic_listing LINES SEED: prints the path of make_listing's listing of LINES lines from
# SEED, kept in build-bench/listings/ and made there (with the bench preset's make_listing,
# built if need be) the first time.
synthetic_listing() {
  local listing=$PWD/build-bench/listings/listing-$1-$2.dir
  if [ ! -s "$listing" ]; then
    [ -x build-bench/benchmarks/make_listing ] || cmake --workflow --preset bench >/dev/null
    mkdir -p build-bench/listings
    build-bench/benchmarks/make_listing "$1" "$2" >"$listing.part"
    mv "$listing.part" "$listing"
  fi
  echo "$listing"
}
