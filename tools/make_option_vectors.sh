#!/usr/bin/env bash
# Makes the encrypted-option test vectors in tests/platform/fixtures/ with the
# openssl command line only, independently of the game's code:
#   container = Base64( HMAC-SHA256(key, C) || C ),  C = AES-256-CTR(P)
# with the cipher key and counter block being the key text's first 32 / 16
# bytes completed with 0x00 bytes, and the HMAC keyed with the whole text.
set -euo pipefail
out=${1:-"$(dirname "$0")/../tests/platform/fixtures"}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
# The first n bytes of a key in hex, completed with 00 bytes.
fit() {
    local h
    h=$(hex "$1")
    while [ ${#h} -lt $(($2 * 2)) ]; do h="${h}00"; done
    printf '%s' "${h:0:$(($2 * 2))}"
}

cat > "$out/options_plain.xml" <<'XML'
<?xml version="1.0" ?>
<minigame_options>
    <section name="screen">
        <option key="height" value="768" />
        <option key="width" value="1024" />
    </section>
    <section name="sound">
        <option key="fx_volume" value="0.8" />
    </section>
</minigame_options>
XML

# name, key text
container() {
    local name=$1 key=$2
    openssl enc -aes-256-ctr -K "$(fit "$key" 32)" -iv "$(fit "$key" 16)" \
        -in "$out/options_plain.xml" -out "$work/cipher"
    openssl dgst -sha256 -mac HMAC -macopt "hexkey:$(hex "$key")" -binary "$work/cipher" > "$work/mac"
    cat "$work/mac" "$work/cipher" | base64 -w0 > "$out/$name"
}
container options_key5.enc "clave"
container options_key20.enc "veinte-bytes-de-clav"
container options_key40.enc "una clave de cuarenta bytes, sin relleno"

# The string cipher: AES-128-CTR, key completed to 16 bytes, counter block of 16 fill bytes.
printf '%s' "Hola, mundo" | openssl enc -aes-128-ctr -K "$(fit "clave" 16)" -iv "$(fit "" 16)" |
    od -An -v -tx1 | tr -d ' \n' > "$out/string_key5.hex"
