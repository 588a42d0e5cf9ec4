#!/usr/bin/env bash
# The release zip as a user and a maintainer meet it, unsigned and signed with
# a throwaway self-signed certificate: what it holds, that it is the same twice,
# that osslsigncode and Wine's WinVerifyTrust accept the signature and refuse a
# changed byte, and that removing the signature gives back the unsigned DLL.
# Usage: package.sh; PACKAGE, BUILD, SOURCE, WINE_RUN, VERIFY_TRUST and WORK
# come from CTest.
set -uo pipefail
rm -rf "$WORK"
mkdir -p "$WORK"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
time=1700000000
version=$(cat "$BUILD/version.txt")

package() { # OUT_DIR; the signing variables come from the caller
    "$PACKAGE" "$BUILD" "$1" "$time" >"$1.out" 2>"$1.err"
}

unpack() { # OUT_DIR: the zip's files into OUT_DIR/files
    mkdir -p "$1/files"
    unzip -q -o "$1/Tervik-$version.zip" -d "$1/files"
}

trust() { # FILE: WinVerifyTrust's answer
    "$WINE_RUN" "$VERIFY_TRUST" "$(realpath "$1" | sed 's|/|\\|g; s|^|Z:|')" | tr -d '\r'
}

# What any release zip holds, signed or not.
check_zip() { # OUT_DIR
    local dir=$1 files=$1/files
    local names
    names=$(unzip -Z1 "$dir/Tervik-$version.zip" | tr '\n' ' ')
    [ "$names" = "Tervik.dll Tervik.pdb INSTALL.txt SHA256SUMS " ] || fail "$dir: the zip holds $names"
    cmp -s "$files/Tervik.pdb" "$BUILD/Tervik.pdb" || fail "$dir: Tervik.pdb is not the build's"
    cmp -s "$files/INSTALL.txt" "$BUILD/INSTALL.txt" || fail "$dir: INSTALL.txt is not the build's"
    # CRLF on every line, for Notepad; the version the DLL was built as.
    [ "$(grep -vc $'\r$' "$files/INSTALL.txt")" -eq 0 ] || fail "$dir: INSTALL.txt has lines without CRLF"
    head -n 1 "$files/INSTALL.txt" | grep -Fxq "Tervik $version - TV3D exporter for Quarn"$'\r' ||
        fail "$dir: INSTALL.txt starts: $(head -n 1 "$files/INSTALL.txt")"
    for word in Get-AuthenticodeSignature Get-FileHash SHA256SUMS Tervik.pdb; do
        grep -Fq "$word" "$files/INSTALL.txt" || fail "$dir: INSTALL.txt never mentions $word"
    done
    (cd "$files" && sha256sum --quiet --strict -c SHA256SUMS) || fail "$dir: SHA256SUMS does not match"
    [ "$(cut -d' ' -f3 "$files/SHA256SUMS" | tr '\n' ' ')" = "Tervik.dll Tervik.pdb INSTALL.txt " ] ||
        fail "$dir: SHA256SUMS lists $(cut -d' ' -f3 "$files/SHA256SUMS" | tr '\n' ' ')"
    # The shipped DLL and PDB still turn addresses into lines.
    bash "$(dirname "$0")/symbols.sh" "$files" "$SOURCE" >"$dir.symbols" || fail "$dir: $(cat "$dir.symbols")"
}

# Unsigned: one line says so; the DLL is the build's.
unset TERVIK_SIGN_CERT TERVIK_SIGN_KEY TERVIK_SIGN_PASS
if package "$WORK/unsigned" && unpack "$WORK/unsigned"; then
    [ "$(wc -l <"$WORK/unsigned.out")" -eq 2 ] && grep -q "not signed" "$WORK/unsigned.out" ||
        fail "unsigned: printed $(cat "$WORK/unsigned.out")"
    check_zip "$WORK/unsigned"
    cmp -s "$WORK/unsigned/files/Tervik.dll" "$BUILD/Tervik.dll" || fail "unsigned: Tervik.dll is not the build's"
    [ "$(trust "$WORK/unsigned/files/Tervik.dll")" = 800B0100 ] || fail "unsigned: WinVerifyTrust did not say TRUST_E_NOSIGNATURE"
else
    fail "unsigned: package failed: $(cat "$WORK/unsigned.err")"
fi

# Zip dates are local times: made where the clock is nine hours ahead, the zip is the same.
if TZ=JST-9 package "$WORK/elsewhere"; then
    cmp -s "$WORK/unsigned/Tervik-$version.zip" "$WORK/elsewhere/Tervik-$version.zip" ||
        fail "the zip made in another time zone differs"
else
    fail "elsewhere: package failed: $(cat "$WORK/elsewhere.err")"
fi

# A throwaway code-signing certificate whose key has a pass phrase.
ca=$WORK/ca
mkdir -p "$ca"
openssl req -x509 -newkey rsa:2048 -days 2 -subj "/CN=Tervik test signer" \
    -addext extendedKeyUsage=codeSigning -passout pass:throwaway \
    -keyout "$ca/key.pem" -out "$ca/cert.pem" 2>/dev/null || fail "openssl could not make a certificate"
export TERVIK_SIGN_CERT=$ca/cert.pem TERVIK_SIGN_KEY=$ca/key.pem TERVIK_SIGN_PASS=throwaway

for run in signed signed-again; do
    package "$WORK/$run" && unpack "$WORK/$run" || fail "$run: package failed: $(cat "$WORK/$run.err")"
done
cmp -s "$WORK/signed/Tervik-$version.zip" "$WORK/signed-again/Tervik-$version.zip" ||
    fail "two signed packagings of one build differ"
signed=$WORK/signed/files/Tervik.dll
if [ -f "$signed" ]; then
    grep -q "signed by .*Tervik test signer" "$WORK/signed.out" || fail "signed: printed $(cat "$WORK/signed.out")"
    check_zip "$WORK/signed"
    osslsigncode verify -in "$signed" -CAfile "$TERVIK_SIGN_CERT" >"$WORK/verify.txt" 2>&1 ||
        fail "osslsigncode does not verify the signed DLL: $(tail -n 3 "$WORK/verify.txt")"
    grep -q "Signing time: Nov 14 22:13:20 2023 GMT" "$WORK/verify.txt" || fail "signing time is not the given time"
    [ "$(trust "$signed")" = 00000000 ] || fail "WinVerifyTrust refuses the signed DLL: $(trust "$signed")"

    changed=$WORK/changed.dll
    cp "$signed" "$changed"
    printf '\xCC' | dd of="$changed" bs=1 seek=4096 conv=notrunc 2>/dev/null
    if osslsigncode verify -in "$changed" -CAfile "$TERVIK_SIGN_CERT" >/dev/null 2>&1; then
        fail "osslsigncode accepts a changed byte"
    fi
    [ "$(trust "$changed")" = 80096010 ] || fail "WinVerifyTrust did not say TRUST_E_BAD_DIGEST for a changed byte"

    osslsigncode remove-signature -in "$signed" -out "$WORK/removed.dll" >/dev/null
    cmp -s "$WORK/removed.dll" "$BUILD/Tervik.dll" || fail "removing the signature does not give the unsigned bytes"
fi

# A signature that cannot be made or does not verify leaves no zip.
refuse() { # CASE, WHY (the refusal's line), then the signing variables as NAME=VALUE
    local name=$1 why=$2
    shift 2
    # env takes a word with "=" for a setting, and the checkout's path may
    # hold one: the script is named to env through a shell.
    if env "$@" "$BASH" -c 'exec "$@"' refuse "$PACKAGE" "$BUILD" "$WORK/$name" "$time" >"$WORK/$name.out" 2>&1; then
        fail "$name: packaged"
    fi
    [ ! -e "$WORK/$name/Tervik-$version.zip" ] || fail "$name: left a zip"
    grep -qxF "package: $why" "$WORK/$name.out" || fail "$name: not refused for its reason: $(head -n 3 "$WORK/$name.out")"
}
openssl req -x509 -newkey rsa:2048 -days 2 -nodes -subj "/CN=Tervik web server" \
    -addext extendedKeyUsage=serverAuth -keyout "$ca/web-key.pem" -out "$ca/web-cert.pem" 2>/dev/null
refuse wrong-pass "signing Tervik.dll failed" TERVIK_SIGN_PASS=wrong
refuse key-missing "TERVIK_SIGN_CERT and TERVIK_SIGN_KEY go together" TERVIK_SIGN_KEY=
refuse not-for-code "the signed Tervik.dll does not verify:" \
    TERVIK_SIGN_CERT="$ca/web-cert.pem" TERVIK_SIGN_KEY="$ca/web-key.pem" TERVIK_SIGN_PASS=

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "release zip checked: unsigned, signed, changed, refused"
