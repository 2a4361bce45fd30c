# Sourced by run.sh and test.sh: makes sure the Debian packages that the build needs
# are installed. As root it installs what is missing; as anyone else it prints the
# one command to run and stops.
vorbelix_setup() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "Vorbelix needs some Debian packages first. Run:"
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    echo "Installing ${missing[*]} ..."
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        { echo "apt-get could not install ${missing[*]}"; exit 1; }
}

VORBELIX_BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libcli11-dev libtomlplusplus-dev libspng-dev libmpfr-dev libgmp-dev)
VORBELIX_TEST_PACKAGES=(libgtest-dev libgmock-dev python3 python3-pil clang clang-format libclang-rt-14-dev xvfb openbox xdotool parallel slurm-wlm munge)
