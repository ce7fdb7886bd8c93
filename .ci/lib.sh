# shellcheck shell=bash
# Shared by .ci/run and the steps: source it, do not run it.

# need_packages PACKAGE...: installs those of the Debian packages named that are not installed
# yet, and nothing else. Recommended packages stay out: CI wants what it names and no desktop.
need_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' ok installed$' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q </dev/null || echo "apt-get update failed; trying the cached package lists"
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
}
