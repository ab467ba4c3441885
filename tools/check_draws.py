#!/usr/bin/env python3
"""Checks the draws of a Raffolo folder, written from docs/draw-algorithm.md alone.

    check_draws.py FOLDER [--database FILE] [--history FILE]

Prints one line per draw, "draw N: checks out" or "draw N: fails: <reason>",
then any problem of the log as a whole. Exit status: 0 every draw checks out
(draws sealed and waiting included), 1 a draw or the log fails, 2 the draws
cannot be checked. Python 3 standard library only.
"""

import argparse
import hashlib
import hmac
import os
import re
import sys

RECORD = 520
HISTORY_RECORD = 106
ZERO_CHAIN = b"0" * 64
ALGORITHM = "raffolo-draw-1 (HMAC-SHA-256 counter stream)"
SEALED_ALGORITHM = ("raffolo-sealed-1 (HMAC-SHA-256 counter stream keyed by the seed "
                    "and a public value)")
KINDS = ("sealed", "begin", "batch", "end", "completed", "absent", "replaced")


class CannotCheck(Exception):
    pass


class Fails(Exception):
    pass


# --- Sections 3 and 4: the stream and uniform(n) -------------------------------------------

class Stream:
    def __init__(self, key):
        self.key, self.counter, self.buffer = key, 0, b""

    def next64(self):
        while len(self.buffer) < 8:
            self.buffer += hmac.new(self.key, self.counter.to_bytes(8, "big"),
                                    hashlib.sha256).digest()
            self.counter += 1
        x, self.buffer = int.from_bytes(self.buffer[:8], "big"), self.buffer[8:]
        return x

    def uniform(self, n):
        limit = 2**64 - (2**64 % n)
        while True:
            x = self.next64()
            if x < limit:
                return 1 + x % n


# --- Section 1: the people and their result lines ------------------------------------------


def counted(number, noun):
    """'1 prize', '3 prizes'."""
    return "%d %s%s" % (number, noun, "" if number == 1 else "s")

def field(record, offset, width):
    return record[offset:offset + width]


def result_line(record):
    def trimmed(offset, width):
        return field(record, offset, width).strip(b" ")
    return (field(record, 0, 16) + b" " + trimmed(41, 25) + b" " + trimmed(16, 25) + b" "
            + trimmed(149, 25) + b", " + trimmed(174, 2) + b" " + trimmed(176, 10))


class People:
    """The Omit bytes and result lines a draw is run over: a database's, or a
    roster's (section 6)."""
    def __init__(self, omit, lines):
        self.omit, self.lines = omit, lines

    @staticmethod
    def of_database(data):
        records = [data[i * RECORD:(i + 1) * RECORD] for i in range(len(data) // RECORD)]
        return People([r[519:520] for r in records], [result_line(r) for r in records])

    @staticmethod
    def of_roster(data):
        omit, lines, at = [], [], 0
        while at < len(data):
            size = int.from_bytes(data[at + 1:at + 5], "big")
            if at + 5 > len(data) or at + 5 + size > len(data):
                return None
            omit.append(data[at:at + 1])
            lines.append(data[at + 5:at + 5 + size])
            at += 5 + size
        return People(omit, lines)

    def digest(self):
        h = hashlib.sha256()
        for o, line in zip(self.omit, self.lines):
            h.update(o + len(line).to_bytes(4, "big") + line)
        return h.hexdigest()


# --- Section 5: the draw ---------------------------------------------------------------------

def draw(key, people, count, survey_after):
    """The record numbers accepted, in order, and whether the draw ran out."""
    omit, lines, total = people.omit, people.lines, len(people.lines)
    s = Stream(key)
    listed, accepted, candidates, misses = set(), [], None, 0
    while len(accepted) < count:
        if candidates is None and misses >= survey_after:
            candidates = [n for n in range(1, total + 1)
                          if omit[n - 1] != b"Y" and lines[n - 1] not in listed]
        if candidates is not None and not candidates:
            return accepted, True
        if candidates is not None:
            slot = s.uniform(len(candidates)) - 1
            n = candidates[slot]
        else:
            n = s.uniform(total)
        taken = omit[n - 1] != b"Y" and lines[n - 1] not in listed
        if taken:
            listed.add(lines[n - 1])
            accepted.append(n)
        if candidates is not None:
            candidates[slot] = candidates[-1]
            candidates.pop()
        misses = 0 if taken else misses + 1
    return accepted, False


# --- Section 11: the key of a draw sealed in advance -----------------------------------------

def public_value_form(typed, numbers):
    """The form of a public value (b"3.12.34./"), or None when it is not one."""
    if not re.fullmatch(r"[0-9 \t,;./-]*", typed):
        return None
    values = re.findall(r"[0-9]+", typed)
    if len(values) != numbers or any(len(v) > 18 for v in values):
        return None
    return ("".join(str(v) + "." for v in sorted(int(v) for v in values)) + "/").encode()


def public_value_rules(sealed):
    """The rules a seal states for its public value beyond how many numbers:
    (lowest, highest, all different), None where none is stated. A seal
    written before there were rules has none of them."""
    bounds = []
    for key in ("public-lowest", "public-highest"):
        text = sealed.get(key)
        if text is not None and not re.fullmatch(r"[0-9]{1,18}", text):
            raise Fails("its seal's %s %r is no number" % (key, text))
        bounds.append(None if text is None else int(text))
    different = sealed.get("public-all-different")
    if different not in (None, "yes"):
        raise Fails("its seal's public-all-different %r is not \"yes\"" % different)
    lowest, highest = bounds
    if lowest is not None and highest is not None and lowest > highest:
        raise Fails("its seal's public-lowest is above its public-highest")
    if (different == "yes" and lowest is not None and highest is not None
            and highest - lowest + 1 < number(sealed.get("public-numbers"), "public-numbers")):
        raise Fails("its seal asks for more different numbers than its range holds")
    return lowest, highest, different == "yes"


def broken_public_rule(form, rules):
    """The rule of its seal a public value in its form breaks, or None."""
    lowest, highest, all_different = rules
    values = [int(v) for v in form.decode().rstrip("/").split(".") if v]
    for v in values:
        if lowest is not None and v < lowest:
            return "%d is below the lowest number allowed, %d" % (v, lowest)
        if highest is not None and v > highest:
            return "%d is above the highest number allowed, %d" % (v, highest)
    if all_different and len(set(values)) != len(values):
        return "a number is there more than once, but the numbers must all be different"
    return None


def sealed_key(seed, form, digest_bytes, count):
    return hmac.new(seed, form + b"\0" + digest_bytes + count.to_bytes(8, "big"),
                    hashlib.sha256).digest()


# --- Section 7: the log ------------------------------------------------------------------------

def log_text(line):
    """A result line as a log writes it: backslashes and controls as \\xNN, then
    Windows-1252 to UTF-8 (the five bytes without a character become the
    control of the same number)."""
    out = []
    for byte in line:
        if byte < 0x20 or byte == 0x5C or byte == 0x7F:
            out.append("\\x%02x" % byte)
        elif byte in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
            out.append(chr(byte))
        else:
            out.append(bytes([byte]).decode("cp1252"))
    return "".join(out).encode("utf-8")


class Entry:
    def __init__(self, line_number, number, kind, lines, chain_line):
        self.line_number, self.number, self.kind = line_number, number, kind
        self.text = b"".join(l + b"\n" for l in lines)  # from `draw` to `draws-begun`
        self.chain_line = chain_line
        self.values, self.picks, self.stamps = {}, [], []
        self.prizes, self.reserves, self.awards = [], [], []  # of a prize draw (section 12)
        for l in lines[1:]:
            key, _, value = l.decode("utf-8", "replace").partition(" ")
            if key in ("pick", "reserve"):
                record, _, shown = l[len(key) + 1:].partition(b" ")
                (self.picks if key == "pick" else self.reserves).append((record, shown))
            elif key == "stamp":
                self.stamps.append(value)
            elif key == "award":
                self.awards.append(value)
            else:
                if key == "prize":
                    self.prizes.append(value)
                self.values.setdefault(key, value)

    def get(self, key):
        return self.values.get(key)


HEADER = re.compile(rb"draw ([1-9][0-9]*) (\S.*)")


def read_bytes(path):
    """The bytes of the file at `path`; None when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def read_log(data):
    """The log's entries and its problems (text that is not an entry, CR LF)."""
    problems = []
    raw = data.split(b"\n")
    if raw and raw[-1] == b"":
        raw.pop()
    if any(l.endswith(b"\r") for l in raw):
        problems.append("its line ends were changed (carriage returns before line feeds)")
    lines = [l[:-1] if l.endswith(b"\r") else l for l in raw]

    entries, current, start = [], None, 0
    stray = []

    def unfinished():
        if current is not None:
            stray.append((start, start + len(current) - 1))

    for i, line in enumerate(lines, 1):
        header = HEADER.fullmatch(line)
        if header:
            unfinished()
            current, start = [line], i
        elif current is None:
            if line != b"":
                stray.append((i, i))
        elif (line.startswith(b"chain ") and len(line) == 70
              and current[-1].startswith(b"draws-begun ")):
            head = HEADER.fullmatch(current[0])
            entries.append(Entry(start, int(head.group(1)), head.group(2).decode("utf-8", "replace"),
                                 current, line[6:]))
            current = None
        else:
            current.append(line)
    unfinished()
    for first, last in stray:
        where = "line %d" % first if first == last else "lines %d to %d" % (first, last)
        problems.append("text that is not an entry at " + where)
    return entries, problems


def chain_of(previous, entry):
    return hashlib.sha256(previous + b"\n" + entry.text).hexdigest().encode()


def fingerprint(chain):
    c = chain.decode("ascii", "replace")[:16]
    return " ".join(c[i:i + 4] for i in range(0, 16, 4))


# --- Section 8: checking -----------------------------------------------------------------------

def number(text, what):
    if text is None or not re.fullmatch(r"[0-9]{1,18}", text):
        raise Fails("%s is %s, not a whole number" % (what, "missing" if text is None else repr(text)))
    return int(text)


def hex_bytes(text, what, size=32):
    if text is None or not re.fullmatch(r"[0-9a-f]{%d}" % (2 * size), text):
        raise Fails("its %s is not %d hex digits" % (what, 2 * size))
    return bytes.fromhex(text)


def ranges(text):
    if text == "none":
        return []
    out = []
    for part in (text or "").split(" "):
        m = re.fullmatch(r"([0-9]{1,18})-([0-9]{1,18})", part)
        if not m or int(m.group(1)) < 1 or int(m.group(1)) > int(m.group(2)):
            raise Fails("its history-records %r cannot be read" % text)
        out.append((int(m.group(1)), int(m.group(2))))
    return out


def check_log_as_a_whole(entries):
    """Per draw number, a reason its entries fail (numbering, kinds, order,
    derived values), from the log alone."""
    failures, begun, kinds_seen = {}, 0, {}

    def fail(entry, why):
        failures.setdefault(entry.number, "its %s entry at line %d %s" % (entry.kind, entry.line_number, why))

    for e in entries:
        seen = kinds_seen.setdefault(e.number, [])
        if e.kind not in KINDS:
            fail(e, "is of no known kind")
        new = not seen
        expected = e.number if new else begun
        if new and (e.kind not in ("begin", "sealed") or e.number != begun + 1):
            fail(e, "starts draw %d, but the next draw is %d" % (e.number, begun + 1)
                 if e.number != begun + 1 else "comes before the draw's first entry")
        if e.get("draws-begun") != str(expected):
            fail(e, "gives draws-begun %s; it follows from the entries before: %d"
                 % (e.get("draws-begun"), expected))
        begun = max(begun, expected)
        order = {"sealed": 0, "begin": 1, "batch": 2, "completed": 2, "end": 3, "absent": 4,
                 "replaced": 5}.get(e.kind, 9)
        if seen:
            last = seen[-1]
            if order < last and not (order == 4 and last == 5) or (order == last and order not in (2, 4)):
                fail(e, "is out of order (after a %s entry)"
                     % ["sealed", "begin", "batch", "end", "absent", "replaced"][min(last, 5)])
        if e.kind in ("batch", "completed", "end") and 1 not in seen:
            fail(e, "comes before the draw's begin entry")
        if e.kind == "absent" and 3 not in seen:
            fail(e, "comes before the draw's end entry")
        if e.kind == "replaced" and (not seen or seen[-1] != 4):
            fail(e, "follows no absent entry of the draw")
        seen.append(order)
        if e.kind in ("sealed", "begin"):
            sealed = e.kind == "sealed" or 0 in seen[:-1]
            want = SEALED_ALGORITHM if sealed else ALGORITHM
            if e.get("algorithm") != want:
                fail(e, "gives the algorithm %r" % e.get("algorithm"))
            try:
                records = number(e.get("records"), "records")
                if number(e.get("survey-after"), "survey-after") != max(1024, records // 8):
                    fail(e, "gives survey-after %s; it follows from its %d records: %d"
                         % (e.get("survey-after"), records, max(1024, records // 8)))
                asked = number(e.get("asked"), "asked")
                if not 1 <= asked <= records:
                    fail(e, "asks for %d of %d records" % (asked, records))
                prizes = prize_list(e)
                if prizes is not None and sum(w for w, _ in prizes[0]) + prizes[1] != asked:
                    fail(e, "asks for %d people, but its prizes have %d winners and %d reserves"
                         % (asked, sum(w for w, _ in prizes[0]), prizes[1]))
            except Fails as why:
                fail(e, str(why))
    return failures


# --- Section 12: prize draws -------------------------------------------------------------------

def prize_list(entry):
    """([(winners, name)], reserves) of a begin or sealed entry, None when it
    states no prizes."""
    if not entry.prizes and entry.get("reserves") is None:
        return None
    prizes = []
    for text in entry.prizes:
        m = re.fullmatch(r"([0-9]{1,18}) (.+)", text)
        if not m or int(m.group(1)) < 1:
            raise Fails("its prize line %r is no number of winners and a name" % text)
        prizes.append((int(m.group(1)), m.group(2)))
    if not prizes:
        raise Fails("it has a reserves line but no prize")
    return prizes, number(entry.get("reserves"), "its reserves")


def check_awards(end, prizes):
    """The winners are the first people drawn and take the prizes in list
    order; reserves come only once every prize is drawn."""
    places = [p for p, (winners, _) in enumerate(prizes, 1) for _ in range(winners)]
    if len(end.picks) > len(places):
        raise Fails("it lists %d winners for %d places: record %s is a reserve made a winner"
                    % (len(end.picks), len(places), end.picks[len(places)][0].decode()))
    if len(end.picks) < len(places) and end.reserves:
        raise Fails("it lists reserves before every prize is drawn: record %s is a winner"
                    % end.reserves[0][0].decode())
    if len(end.awards) != len(end.picks):
        raise Fails("it lists %d award lines for %d winners" % (len(end.awards), len(end.picks)))
    for i, (award, (record, _)) in enumerate(zip(end.awards, end.picks)):
        if award != "%d %s" % (places[i], record.decode()):
            raise Fails("its award line %r should be \"%d %s\": winner %d takes prize %d (%r)"
                        % (award, places[i], record.decode(), i + 1, places[i],
                           prizes[places[i] - 1][1]))
    return places


def person(text, what):
    m = re.fullmatch(rb"([0-9]{1,18}) (.+)", (text or "").encode("utf-8"))
    if not m:
        raise Fails("its %s line cannot be read" % what)
    return int(m.group(1)), m.group(2)


def check_replacements(mine, end, prizes, places, accepted, asked, people):
    """Walks the absences in order; returns the replacements called, as
    (record, pick-date, replaced entry), and how many came from the stream."""
    holders = {p: [] for p in range(1, len(prizes) + 1)}
    for (record, line), p in zip(end.picks, places):
        holders[p].append((int(record), line))
    reserves = [(int(r), line) for r, line in end.reserves]
    marked, called, from_stream = set(), [], 0
    entries = [e for e in mine if e.kind in ("absent", "replaced")]
    for i, absent in enumerate(entries):
        if absent.kind != "absent":
            continue
        replaced = entries[i + 1] if i + 1 < len(entries) and entries[i + 1].kind == "replaced" else None
        where = "its absent entry at line %d" % absent.line_number
        if replaced is None:
            # Stopped before its outcome was logged: with another absence
            # after it, the program went on because it wrote nothing.
            if any(e.kind == "absent" for e in entries[i + 1:]):
                continue
            raise Fails(where + " has no replaced entry: the replacement never finished")
        p = number(absent.get("prize"), "its prize")
        who, instead = person(absent.get("absent"), "absent"), person(absent.get("replacement"), "replacement")
        if p not in holders or who not in holders[p]:
            raise Fails(where + " marks record %d absent, but %s" % (
                who[0], "they were marked absent before" if who[0] in marked
                else "they do not hold prize %d now" % p))
        taken = len(called) - from_stream
        if taken < len(reserves):
            nxt, source = reserves[taken], "reserve %d" % (taken + 1)
        elif asked + from_stream < len(accepted):
            n = accepted[asked + from_stream]
            nxt, source = (n, log_text(people.lines[n - 1])), "stream %d" % (asked + from_stream + 1)
        else:
            nxt, source = None, None
        if instead != nxt:
            raise Fails("the replacement for %r at line %d was %r, but the next in line was %s" % (
                who[1].decode("utf-8", "replace"), absent.line_number,
                instead[1].decode("utf-8", "replace"),
                "nobody" if nxt is None else "%r (from %s)" % (nxt[1].decode("utf-8", "replace"), source)))
        if absent.get("from") != source:
            raise Fails(where + " says from %s; the next in line comes from %s" % (absent.get("from"), source))
        outcome = replaced.get("outcome")
        if outcome == "failed":
            if replaced.get("history-records") != "none":
                raise Fails("its replaced entry at line %d failed but lists history records" % replaced.line_number)
            continue
        if outcome != "replaced":
            raise Fails("its replaced entry at line %d gives the outcome %r" % (replaced.line_number, outcome))
        holders[p][holders[p].index(who)] = instead
        marked.add(who[0])
        from_stream += source.startswith("stream")
        called.append((instead[0], absent.get("pick-date") or "", replaced))
    return called, from_stream


def roster_path(folder, digest):
    return os.path.join(folder, "roster-" + digest + ".bin")


def changed_since(now, then):
    def someone(n):
        return "%d %s" % (n, "person" if n == 1 else "people")
    if now > then:
        return "the database has changed since (%s added)" % someone(now - then)
    if now < then:
        return "the database has changed since (%s removed)" % someone(then - now)
    return "the database has changed since (records changed)"


def check_draw(folder, args, mine, previous_chains, history, failure, database_cache):
    """'checks out' or raises Fails / CannotCheck."""
    for e in mine:
        if chain_of(previous_chains[id(e)], e) != e.chain_line:
            raise Fails("the chain of its %s entry at line %d does not hold" % (e.kind, e.line_number))
    if failure:
        raise Fails(failure)
    sealed = next((e for e in mine if e.kind == "sealed"), None)
    begin = next((e for e in mine if e.kind == "begin"), None)
    end = next((e for e in mine if e.kind == "end"), None)
    if sealed is not None:
        public_value_rules(sealed)
    if sealed is not None and begin is None and end is None and len(mine) == 1:
        return "checks out (sealed, waiting for its public value; fingerprint %s)" % fingerprint(sealed.chain_line)
    if begin is None or end is None:
        raise Fails("it started and never finished")
    if sealed is not None:
        for key in ("algorithm", "database", "history", "records", "survey-after", "digest",
                    "asked", "commitment"):
            if begin.get(key) != sealed.get(key):
                raise Fails("its begin entry's %s is not the one sealed" % key)
        if (begin.prizes, begin.get("reserves")) != (sealed.prizes, sealed.get("reserves")):
            raise Fails("its begin entry's prizes are not the ones sealed")

    seed = hex_bytes(end.get("seed"), "seed")
    if hashlib.sha256(seed).hexdigest() != begin.get("commitment"):
        raise Fails("its seed is not the one committed to before the draw")

    # The database of this folder with the logged file's name.
    if args.database:
        path = args.database
    else:
        logged = begin.get("database") or ""
        path = os.path.join(folder, re.split(r"[/\\]", logged)[-1])
    if path not in database_cache and os.path.exists(path):
        try:
            with open(path, "rb") as f:
                database_cache[path] = People.of_database(f.read())
        except OSError as error:
            raise CannotCheck("the database %s cannot be read (%s)" % (path, error.strerror))
    people = database_cache.get(path)
    records = number(begin.get("records"), "records")
    digest = begin.get("digest") or ""
    since = None
    if people is None or len(people.lines) != records or people.digest() != digest:
        # The roster of the draw's digest, kept beside the log (section 6).
        kept = roster_path(folder, digest) if re.fullmatch(r"[0-9a-f]{64}", digest) else None
        gone = ("the database %s is not there" % path if people is None
                else "the database %s has changed since the draw" % path)
        if kept is None or not os.path.exists(kept):
            if people is None:
                raise CannotCheck(gone)
            raise Fails(gone)
        if kept not in database_cache:
            data = read_bytes(kept)
            if data is None:
                raise CannotCheck("the roster %s cannot be read" % kept)
            database_cache[kept] = (People.of_roster(data)
                                    if hashlib.sha256(data).hexdigest() == digest else None)
        roster = database_cache[kept]
        if roster is None:
            raise Fails("%s, and the roster %s kept with it does not hash to its name" % (gone, kept))
        if len(roster.lines) != records:
            raise Fails("the roster %s holds %d records, the draw %d" % (kept, len(roster.lines), records))
        since = ("the database is not there (%s)" % path if people is None
                 else changed_since(len(people.lines), records))
        people = roster

    asked = number(begin.get("asked"), "asked")
    survey_after = number(begin.get("survey-after"), "survey-after")
    key = seed
    if sealed is not None:
        form = public_value_form(begin.get("public-value") or "",
                                 number(sealed.get("public-numbers"), "public-numbers"))
        if form is None or form.decode() != begin.get("public-value"):
            raise Fails("its public value %r is not in its form" % begin.get("public-value"))
        broken = broken_public_rule(form, public_value_rules(sealed))
        if broken:
            raise Fails("its public value %r breaks a rule of its seal: %s"
                        % (begin.get("public-value"), broken))
        key = sealed_key(seed, form, bytes.fromhex(begin.get("digest")), asked)

    picks, outcome = end.picks, end.get("outcome")
    prizes = prize_list(begin)
    drawn = picks + (end.reserves if prizes is not None else [])
    if number(end.get("picked"), "picked") != len(picks):
        raise Fails("its end entry says %s picked and lists %d" % (end.get("picked"), len(picks)))
    if len(drawn) > asked:
        raise Fails("it lists more picks than asked")
    # Run the draw as far as the people listed, one more to confirm a ran-out.
    accepted, ran_out = draw(key, people, min(asked, len(drawn) + (outcome == "ran out")), survey_after)
    if [int(r) if r.isdigit() else -1 for r, _ in drawn] != accepted[:len(drawn)]:
        raise Fails("its picks are not the ones the seed draws (%s)" % " ".join(map(str, accepted)))
    for (record, shown) in drawn:
        if shown != log_text(people.lines[int(record) - 1]):
            raise Fails("the pick of record %s is not that record's result line" % record.decode())
    if outcome == "all picked" and len(drawn) != asked:
        raise Fails("it says all picked with %d of %d" % (len(drawn), asked))
    if outcome == "ran out" and not (ran_out and len(accepted) == len(drawn)):
        raise Fails("it says it ran out, but the draw does not run out there")
    if outcome not in ("all picked", "ran out", "stopped", "failed"):
        raise Fails("its outcome %r is unknown" % outcome)

    # A prize draw's awards, and each replacement the next in line: the draw
    # continued past what it asked for, as far as there are absences.
    absences = [e for e in mine if e.kind == "absent"]
    called, from_stream = [], 0
    if prizes is None and absences:
        raise Fails("its absent entry at line %d marks a winner absent, but it is no prize draw"
                    % absences[0].line_number)
    if prizes is not None:
        places = check_awards(end, prizes[0])
        if absences:
            accepted, _ = draw(key, people, asked + len(absences), survey_after)
        called, from_stream = check_replacements(mine, end, prizes[0], places, accepted, asked, people)

    # The history records it appended, and those of the replacements called.
    before = number(begin.get("history-before"), "history-before")
    logged = ranges(end.get("history-records"))
    named = sum(last - first + 1 for first, last in logged)
    if named != len(picks):
        raise Fails("its history-records name %d records for %d picks" % (named, len(picks)))
    numbers = [n for first, last in logged for n in range(first, last + 1)]
    check_appended(history, before, numbers, [int(r) for r, _ in picks], people,
                   begin.get("pick-date"), end.get("history-digest"))
    for record, date, replaced in called:
        numbers = [n for first, last in ranges(replaced.get("history-records"))
                   for n in range(first, last + 1)]
        if len(numbers) != 1:
            raise Fails("its replaced entry at line %d names %d history records, not 1"
                        % (replaced.line_number, len(numbers)))
        check_appended(history, before, numbers, [record], people, date,
                       replaced.get("history-digest"))
    prized = ""
    if prizes is not None:
        prized = "; %s, %s, %s each the next in line (%d from the stream)" % (
            counted(len(prizes[0]), "prize"), counted(len(end.reserves), "reserve"),
            counted(len(called), "replacement"), from_stream)
    if since is not None:
        return "checks out against the roster kept with it; %s (%d picked, %s%s; fingerprint %s)" % (
            since, len(picks), outcome, prized, fingerprint(mine[-1].chain_line))
    return "checks out (%d picked, %s%s; fingerprint %s)" % (
        len(picks), outcome, prized, fingerprint(mine[-1].chain_line))


def check_appended(history, before, numbers, records, people, pick_date, digest):
    """History records `numbers`, one per record of `records` in turn: each
    the pick of that person on `pick_date`, their bytes hashing to `digest`."""
    date = (pick_date or "").encode()
    h = hashlib.sha256()
    for n, record in zip(numbers, records):
        if n <= before or n * HISTORY_RECORD > len(history):
            raise Fails("history record %d is not where the draw appended it" % n)
        got = history[(n - 1) * HISTORY_RECORD:n * HISTORY_RECORD]
        # Compared with the picked record's result line; MI (3 bytes at 66)
        # is in no line, and only the history-digest binds it.
        line = people.lines[record - 1]
        made = (line[:16] + b" " + got[41:66].strip(b" ") + b" " + got[16:41].strip(b" ") + b" "
                + got[69:94].strip(b" ") + b", " + got[94:96].strip(b" ") + b" "
                + got[96:106].strip(b" "))
        if got[:10] != date.ljust(10, b" ")[:10] or got[10:16] != line[:6] or made != line:
            raise Fails("history record %d is not the pick of record %d" % (n, record))
        h.update(got)
    if h.hexdigest() != digest:
        raise Fails("its history-digest does not hold")


def history_appended(entries, finished, whole):
    """The numbers of the history's `whole` records that the log's draws appended."""
    appended = set()
    for e in entries:
        try:
            if e.kind in ("end", "replaced"):
                for first, last in ranges(e.get("history-records")):
                    appended.update(range(first, min(last, whole) + 1))
            elif e.kind == "batch" and e.number not in finished:
                start, count = int(e.get("history-from")), int(e.get("people"))
                appended.update(range(start, min(start + count - 1, whole) + 1))
        except (Fails, TypeError, ValueError):
            pass
    return appended


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the draws of a Raffolo folder.")
    parser.add_argument("folder", nargs="?", default=".")
    parser.add_argument("--database")
    parser.add_argument("--history")
    try:
        args = parser.parse_args(argv)
    except SystemExit:
        return 2
    folder = args.folder
    log_path = os.path.join(folder, "draws.log")
    history_path = args.history or os.path.join(folder, "history.dat")
    for named in (folder, args.database, args.history):
        if named and not os.path.exists(named):
            print("cannot check: %s does not exist" % named)
            return 2
    data = read_bytes(log_path)
    if data is None:
        print("cannot check: there is no draw log in %s" % folder)
        return 2
    entries, problems = read_log(data)
    if not entries:
        print("cannot check: the log %s holds no draw" % log_path)
        return 2
    history = read_bytes(history_path)

    previous, chains = ZERO_CHAIN, {}
    for e in entries:
        chains[id(e)] = previous
        previous = e.chain_line
    failures = check_log_as_a_whole(entries)
    draws = {}
    for e in entries:
        draws.setdefault(e.number, []).append(e)

    status, database_cache = 0, {}
    for n in sorted(draws):
        try:
            if history is None and any(e.kind == "end" for e in draws[n]):
                raise CannotCheck("the history %s cannot be read" % history_path)
            verdict = check_draw(folder, args, draws[n], chains, history or b"", failures.get(n),
                                 database_cache)
        except Fails as why:
            verdict, status = "fails: " + str(why), max(status, 1)
        except (ValueError, IndexError, KeyError, TypeError, UnicodeError) as why:
            verdict, status = "fails: its entries cannot be read (%s)" % why, max(status, 1)
        except CannotCheck as why:
            verdict, status = "cannot be checked: " + str(why), 2
        print("draw %d: %s" % (n, verdict))

    # Every history record after the first begin entry's history-before was
    # appended by a draw of the log.
    first_begin = next((e for e in entries if e.kind == "begin"), None)
    if first_begin is not None and history is not None and (first_begin.get("history-before") or "").isdigit():
        finished = {e.number for e in entries if e.kind == "end"}
        whole = len(history) // HISTORY_RECORD
        appended = history_appended(entries, finished, whole)
        for n in range(int(first_begin.get("history-before")) + 1, whole + 1):
            if n not in appended:
                problems.append("history record %d was appended by no draw of the log" % n)
                break
    for problem in problems:
        print("the log fails: " + problem)
        status = max(status, 1)
    print("read: %s, %s, %s" % (log_path, history_path,
                                ", ".join(sorted(database_cache)) or "no database or roster"))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
