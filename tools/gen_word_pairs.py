#!/usr/bin/env python3
"""Writes resources/res/CHN/CHINESE: the simplified/traditional word pairs that the program carries
for an empty word-pair list (read as ":/res/CHN/CHINESE").

Source: the OpenCC dictionaries of Debian's package libopencc-data (/usr/share/opencc), turned into
text with opencc_dict (package opencc). Run once by hand; the build does not run it:

    apt-get install opencc libopencc-data
    python3 tools/gen_word_pairs.py resources/res/CHN/CHINESE

The resource holds what a word-pair file (.chn) holds: the 16-byte file header (2005, 13, 200501, 1,
-1), then one prefixed content block: i32 n, then n bytes of a zlib stream (level 9) of the payload
(n is negative only when zlib does not make the payload smaller; this list always shrinks). Payload:
i32 count; per pair: u8 length, the simplified word, the traditional word (each `length` GBK bytes).

Conversion takes, at each position, the first pair in list order whose word matches, in either
direction. So the list is ordered by word length, longest first (a longer word is never shadowed by
a shorter one that begins it); among words of equal length the pair that OpenCC prefers for a word
comes before every other pair with that word, for each direction on its own. The conversion is
then a longest-match conversion, as OpenCC's own is.

Kept: OpenCC's first choice for every character (STCharacters for simplified to traditional,
TSCharacters for the reverse), then every word that this list would convert differently from OpenCC
(an OpenCC phrase, or the word of a pair read in the other direction) with OpenCC's conversion of it,
until every OpenCC phrase and character converts in both directions exactly as OpenCC converts it.
Both words of a pair are GBK double-byte characters, of equal length.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

OPENCC = "/usr/share/opencc"
HEADER = struct.pack("<HHIIi", 2005, 13, 200501, 1, -1)


def read_dict(folder, name):
    """OpenCC dictionary as a list of (key, [values]) in file order."""
    text_file = os.path.join(folder, name + ".txt")
    subprocess.run(["opencc_dict", "-i", os.path.join(OPENCC, name + ".ocd2"), "-o", text_file,
                    "-f", "ocd2", "-t", "text"], check=True)
    entries = []
    with open(text_file, encoding="utf-8") as f:
        for line in f:
            key, values = line.rstrip("\n").split("\t")
            entries.append((key, values.split(" ")))
    return entries


def gbk(word):
    """GBK bytes of a word made only of double-byte characters, else None."""
    try:
        data = word.encode("gbk")
    except UnicodeEncodeError:
        return None
    return data if len(data) == 2 * len(word) else None


def char_map(entries):
    """Character -> OpenCC's first choice that GBK can hold (a character maps to itself if none)."""
    result = {}
    for key, values in entries:
        if len(key) != 1 or gbk(key) is None:
            continue
        choice = next((v for v in values if len(v) == 1 and gbk(v) is not None), key)
        result[key] = choice
    return result


def phrase_pairs(entries):
    """(source, target) of the phrases whose first choice GBK holds with the same length."""
    result = []
    for key, values in entries:
        target = values[0]
        if len(key) < 2 or len(key) != len(target) or key == target:
            continue
        if gbk(key) is None or gbk(target) is None or len(gbk(key)) > 255:
            continue
        result.append((key, target))
    return result


class Converter:
    """The program's conversion (Chinese.cpp) over a pair list, for checking the result."""

    def __init__(self, pairs, direction):
        self.buckets = {}
        for index, (simplified, traditional) in enumerate(pairs):
            word, target = (simplified, traditional) if direction == 0 else (traditional, simplified)
            self.buckets.setdefault(word[0], []).append((word, target))

    def convert(self, text):
        out, i = [], 0
        while i < len(text):
            for word, target in self.buckets.get(text[i], ()):
                if text.startswith(word, i):
                    out.append(target)
                    i += len(word)
                    break
            else:
                out.append(text[i])
                i += 1
        return "".join(out)


def order_pairs(pairs, preferred_s2t, preferred_t2s):
    """Longest first; among equal lengths, each direction's preferred pair of a word first."""
    pairs = sorted(set(pairs), key=lambda p: (-len(p[0]), p))
    result = []
    start = 0
    while start < len(pairs):
        length = len(pairs[start][0])
        end = start
        while end < len(pairs) and len(pairs[end][0]) == length:
            end += 1
        group = pairs[start:end]
        before = {p: set() for p in group}  # pair -> pairs that must come before it
        by_s, by_t = {}, {}
        for p in group:
            by_s.setdefault(p[0], []).append(p)
            by_t.setdefault(p[1], []).append(p)
        for key, members in by_s.items():
            first = (key, preferred_s2t.get(key))
            if first in before:
                for p in members:
                    if p != first:
                        before[p].add(first)
        for key, members in by_t.items():
            first = (preferred_t2s.get(key), key)
            if first in before:
                for p in members:
                    if p != first:
                        before[p].add(first)
        placed = set()
        remaining = list(group)
        while remaining:
            ready = [p for p in remaining if before[p] <= placed]
            if not ready:
                sys.exit("pair order has a cycle: " + repr(remaining[:5]))
            for p in ready:
                result.append(p)
                placed.add(p)
            remaining = [p for p in remaining if p not in placed]
        start = end
    return result


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: gen_word_pairs.py OUTPUT")
    with tempfile.TemporaryDirectory() as folder:
        st_chars = char_map(read_dict(folder, "STCharacters"))
        ts_chars = char_map(read_dict(folder, "TSCharacters"))
        st_phrases = phrase_pairs(read_dict(folder, "STPhrases"))
        ts_phrases = phrase_pairs(read_dict(folder, "TSPhrases"))

    # OpenCC's own conversion of a word (longest match over all its GBK pairs), per direction.
    reference = [
        Converter(order_pairs(st_phrases + [(s, t) for s, t in st_chars.items() if s != t],
                              {}, {}), 0),
        Converter(order_pairs([(s, t) for t, s in ts_phrases] +
                              [(s, t) for t, s in ts_chars.items() if s != t], {}, {}), 1),
    ]
    openccs_words = [{s for s, _ in st_phrases} | set(st_chars),
                     {t for t, _ in ts_phrases} | set(ts_chars)]

    # Pairs as (simplified, traditional). Start from OpenCC's first choice per character; then,
    # until nothing changes, every word that the list converts differently from OpenCC (an OpenCC
    # phrase, or a word of a pair read in the other direction) gets its own pair, preferred for
    # that word. A word preferred unchanged gets a pair of two equal words.
    preferred = [{s: t for s, t in st_chars.items() if s != t},
                 {t: s for t, s in ts_chars.items() if s != t}]
    pairs = set(preferred[0].items()) | {(s, t) for t, s in preferred[1].items()}
    while True:
        ordered = order_pairs(pairs, preferred[0], preferred[1])
        added = set()
        for direction in (0, 1):
            converter = Converter(ordered, direction)
            words = openccs_words[direction] | {p[direction] for p in pairs}
            for word in sorted(words):
                expected = reference[direction].convert(word)
                if converter.convert(word) != expected:
                    preferred[direction][word] = expected
                    added.add((word, expected) if direction == 0 else (expected, word))
        if not added:
            break
        pairs |= added
    pairs = ordered

    s2t, t2s = Converter(pairs, 0), Converter(pairs, 1)
    phrases = sum(len(s) > 1 for s, _ in pairs)
    restored = sum(t2s.convert(t) == s for s, t in st_phrases)
    print(f"{len(pairs)} pairs: {len(pairs) - phrases} characters, {phrases} phrases; "
          f"{sum(s == t for s, t in pairs)} pairs of equal words", file=sys.stderr)
    print(f"OpenCC's phrases converted as OpenCC converts them: "
          f"{sum(s2t.convert(s) == t for s, t in st_phrases)} of {len(st_phrases)} "
          f"simplified, {sum(t2s.convert(t) == s for t, s in ts_phrases)} of {len(ts_phrases)} "
          f"traditional; {restored} simplified phrases restored from their traditional form",
          file=sys.stderr)

    payload = bytearray(struct.pack("<i", len(pairs)))
    for simplified, traditional in pairs:
        s, t = gbk(simplified), gbk(traditional)
        payload += bytes([len(s)]) + s + t
    block = zlib.compress(bytes(payload), 9)
    if len(block) >= len(payload):
        sys.exit("zlib did not shrink the payload; the scrambled form is not written here")
    with open(sys.argv[1], "wb") as f:
        f.write(HEADER + struct.pack("<i", len(block)) + block)
    print(f"{sys.argv[1]}: {len(payload)} payload bytes, {16 + 4 + len(block)} bytes written",
          file=sys.stderr)


if __name__ == "__main__":
    main()
